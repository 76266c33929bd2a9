#!/usr/bin/env bash
# The bash completion offers what each case expects, in a folder of a few
# files of each kind: options, label lists, any file, HTML pages, folders.
# Usage: completion_test.sh COMPLETION
set -euo pipefail
completion=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir pictures
touch train.txt 'test set.txt' model.bin page.html

# Each case: the words of the command line (the last is the one being
# completed, "=" a word of its own as bash splits it) | the completions
# expected, sorted and separated by ";".
cases=(
  'classify --da|--data_set'
  'classify -|--balance_classes;--cost;--data_set;--feature_set;--folds;--help;--model;--predict;--predicted_labels;--search_cost;--threads;--train;-c;-d;-h;-l;-m;-p;-t'
  'classify --feature_set |classic;extended'
  'features --feature_set=e|--feature_set=extended'
  'classify-mpi --feature_set c|classic'
  'classify-mpi --c|--cost'
  'classify --cost |'
  'classify -d |pictures;test set.txt;train.txt'
  'classify --data_set tr|train.txt'
  'classify --data_set =|pictures;test set.txt;train.txt'
  'classify --data_set = |pictures;test set.txt;train.txt'
  'classify --data_set=t|--data_set=test set.txt;--data_set=train.txt'
  'classify --model |model.bin;page.html;pictures;test set.txt;train.txt'
  'classify -t --p|--predict;--predicted_labels'
  'classify-mpi -l |pictures;test set.txt;train.txt'
  'evaluate --|--gt_labels;--help;--predicted_labels'
  'evaluate -g train.txt -p |pictures;test set.txt;train.txt'
  'features -o m|model.bin'
  'report -o |page.html;pictures'
  'report --names |pictures;test set.txt;train.txt'
  'report --|--gt_labels;--help;--names;--output;--predicted_labels;--sources'
  'report --sources |pictures;test set.txt;train.txt'
  'prepare -i |pictures'
  'prepare --output p|pictures'
  'prepare --size 2|20;21;22;23;24;25;26;27;28;29'
  'prepare --test_share |'
  'prepare --te|--test_share'
)

failed=0
for case in "${cases[@]}"; do
  line=${case%%|*} expected=${case#*|}
  read -r -a words <<<"$line"
  # A line that ends in a blank completes a new, empty word.
  [[ $line == *' ' ]] && words+=('')
  result=$(bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    _small_image_classifier "$1"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ";"' \
    _ "$completion" "${words[@]}")
  if [ "$result" != "$expected" ]; then
    echo "'$line': expected '$expected', got '$result'"
    failed=1
  fi
done
exit $failed
