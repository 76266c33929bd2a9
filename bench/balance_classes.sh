#!/usr/bin/env bash
# What --balance_classes does for a rare class: the first TRAIN training
# pictures of Fashion-MNIST with one class cut to a tenth (every tenth of its
# pictures kept), trained with and without the weights, both tested on the
# first TEST test pictures (all classes as they come): the rare class's recall
# and the overall precision.
#   bench/balance_classes.sh TRAIN TEST [CLASS [COST]]   e.g. bench/balance_classes.sh 10000 2000 0
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/balance_classes.sh TRAIN TEST [CLASS [COST]]" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 4 ] || usage
[[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]] || usage
train=$1 test=$2 rare=${3:-0} cost=${4:-0.01}
[[ $rare =~ ^[0-9]$ ]] || usage

dpkg-query -W -f='${Status}' dataset-fashion-mnist 2>/dev/null | grep -q "install ok installed" || {
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y dataset-fashion-mnist
}
# BIN: the programs of another build instead (they are not built then).
if [ -z "${BIN:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target classify evaluate fashion_mnist_to_bmp >/dev/null
fi
bin=${BIN:-$(pwd)/build/bin}
data=build/bench-data/${train}_${test}
if [ ! -f "$data/test.txt" ]; then
  rm -rf "$data"
  "$bin/fashion_mnist_to_bmp" "$data" --train "$train" --test "$test" >/dev/null
fi
cd "$data"
awk -v rare="$rare" '$2 != rare || (++seen[rare] % 10) == 1' train.txt >unbalanced.txt
echo "class $rare: $(awk -v r="$rare" '$2 == r' unbalanced.txt | wc -l) of" \
  "$(awk -v r="$rare" '$2 == r' train.txt | wc -l) training pictures kept;" \
  "$(wc -l <unbalanced.txt) in all; C = $cost"
printf '%-18s %12s %20s\n' "" "precision" "recall of class $rare"
for weights in plain balanced; do
  options=()
  [ "$weights" = balanced ] && options=(--balance_classes)
  "$bin/classify" -d unbalanced.txt -m "unbalanced-$weights.model" -t -c "$cost" "${options[@]}" \
    >/dev/null
  "$bin/classify" -d test.txt -m "unbalanced-$weights.model" -p \
    -l "unbalanced-$weights.predictions" >/dev/null
  precision=$("$bin/evaluate" -g test.txt -p "unbalanced-$weights.predictions" | sed 's/Precision: //')
  # Recall: of the test pictures of the class, the share predicted as it.
  recall=$(awk -v r="$rare" 'NR == FNR { truth[$1] = $2; next }
                             truth[$1] == r { n++; if ($2 == r) hit++ }
                             END { printf "%.4f", hit / n }' test.txt "unbalanced-$weights.predictions")
  printf '%-18s %12s %20s\n' "$weights" "$precision" "$recall"
done
