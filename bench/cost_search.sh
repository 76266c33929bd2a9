#!/usr/bin/env bash
# classify's choice of the cost by cross-validation against LIBLINEAR's own
# search (train -C -s 2 -v 5) on the features export of the same list, both in
# this one run, on the first TRAIN training and TEST test pictures of
# Fashion-MNIST (Debian's dataset-fashion-mnist): wall time (classify's
# reading of the pictures included) and their ratio, the chosen C, the
# cross-validated precision, the test precision of each final model, and the
# peak memory of the search against a plain training.
#   bench/cost_search.sh TRAIN TEST [ROUNDS]    e.g. bench/cost_search.sh 2000 500 3
# Each round runs the two searches one after the other, taking turns at who
# goes first; the figures are medians over the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/cost_search.sh TRAIN TEST [ROUNDS]" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
[[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]] || usage
train=$1 test=$2 rounds=${3:-1}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage

# The peers: LIBLINEAR's own programs, GNU time, the data set.
tools/install_packages.sh liblinear-tools time dataset-fashion-mnist

# BIN: the programs of another build instead (they are not built then).
if [ -z "${BIN:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target classify evaluate features fashion_mnist_to_bmp \
    >/dev/null
fi
bin=${BIN:-$(pwd)/build/bin}
data=build/bench-data/${train}_${test}
if [ ! -f "$data/test.txt" ]; then
  rm -rf "$data"
  "$bin/fashion_mnist_to_bmp" "$data" --train "$train" --test "$test" >/dev/null
fi
run=$data/cost-search
mkdir -p "$run"
"$bin/features" -d "$data/train.txt" -o "$run/train.svm" 2>/dev/null
"$bin/features" -d "$data/test.txt" -o "$run/test.svm" 2>/dev/null

# Usage: timed LOG COMMAND...; appends "seconds peak_kb" to LOG.times.
timed() {
  local log=$1
  shift
  /usr/bin/time -o "$log.time" -f '%e %M' "$@" >"$log" 2>"$log.err"
  cat "$log.time" >>"$log.times"
}
rm -f "$run"/*.times
for ((round = 1; round <= rounds; round++)); do
  ours() {
    timed "$run/ours.log" "$bin/classify" -d "$data/train.txt" -m "$run/ours.model" -t \
      --search_cost
  }
  theirs() { timed "$run/theirs.log" liblinear-train -C -s 2 -v 5 "$run/train.svm"; }
  if ((round % 2)); then ours; theirs; else theirs; ours; fi
  echo "round $round of $rounds done" >&2
done
timed "$run/plain.log" "$bin/classify" -d "$data/train.txt" -m "$run/plain.model" -t

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours_s=$(cut -d' ' -f1 "$run/ours.log.times" | median)
theirs_s=$(cut -d' ' -f1 "$run/theirs.log.times" | median)
ours_kb=$(cut -d' ' -f2 "$run/ours.log.times" | median)
plain_kb=$(cut -d' ' -f2 "$run/plain.log.times" | median)

ours_c=$(sed -n 's/^Chosen: C = \([^ ]*\) .*/\1/p' "$run/ours.log")
ours_cv=$(sed -n 's/^Chosen: .*mean precision \([0-9.]*\),.*/\1/p' "$run/ours.log")
theirs_c=$(sed -n 's/^Best C = \([^ ]*\) .*/\1/p' "$run/theirs.log")
theirs_cv=$(sed -n 's/.*CV accuracy = \([0-9.]*\)%.*/\1/p' "$run/theirs.log")

# The final models on the test pictures: classify's (solver 1 at its C) and
# LIBLINEAR's (solver 2 at its C, as its search trains).
# (In the data set's folder, so that the predictions' paths pair with its list.)
ours_test=$(cd "$data" && "$bin/classify" -d test.txt -m cost-search/ours.model -p \
  -l cost-search-ours.predictions >/dev/null &&
  "$bin/evaluate" -g test.txt -p cost-search-ours.predictions | sed 's/Precision: //')
liblinear-train -q -s 2 -c "$theirs_c" "$run/train.svm" "$run/theirs.model"
theirs_test=$(liblinear-predict "$run/test.svm" "$run/theirs.model" "$run/theirs.predictions" |
  sed -n 's/Accuracy = \([0-9.]*\)%.*/\1/p')

echo
echo "Fashion-MNIST, $train training / $test test pictures, $(nproc) processors, $rounds round(s)"
printf '%-34s %14s %16s\n' "" "classify" "LIBLINEAR -C"
printf '%-34s %14s %16s\n' "search, wall seconds (median)" "$ours_s" "$theirs_s"
printf '%-34s %14s %16s\n' "chosen C" "$ours_c" "$theirs_c"
printf '%-34s %14s %16s\n' "cross-validated precision" "$ours_cv" "$(awk -v p="$theirs_cv" 'BEGIN { print p / 100 }')"
printf '%-34s %14s %16s\n' "test precision of the final model" "$ours_test" "$(awk -v p="$theirs_test" 'BEGIN { print p / 100 }')"
echo
awk -v a="$ours_s" -v b="$theirs_s" 'BEGIN { printf "wall time ratio (classify / LIBLINEAR): %.3f\n", a / b }'
awk -v a="$ours_kb" -v b="$plain_kb" 'BEGIN { printf "peak memory of the search / of a plain training: %d / %d KB = %.2f\n", a, b, a / b }'
awk -v a="$ours_c" -v b="$theirs_c" 'BEGIN { r = a / b; if (r < 1) r = 1 / r; printf "the two choices differ by a factor of %.2f\n", r }'
