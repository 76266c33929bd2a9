#!/usr/bin/env bash
# The classic and the extended feature set through the programs, one after
# the other in this one run, on the first TRAIN training and TEST test
# pictures of Fashion-MNIST (Debian's dataset-fashion-mnist): for each set,
# a plain training at the default cost (wall seconds, peak memory), the cost
# search (the chosen C, its cross-validated precision, wall seconds, peak
# memory), the test precision of each model, and a prediction of the test
# list (wall seconds). With SEARCH_ONLY=1 the searches alone; SETS=extended (or
# classic) only that set. With VARIANTS=1 also the table of the variants the
# extended set was chosen from (build/bin/bench_feature_variants). Given a
# folder instead (prepare's output: train.txt and test.txt), the same on its
# lists.
#   bench/feature_sets.sh TRAIN TEST     e.g. bench/feature_sets.sh 10000 2000
#   bench/feature_sets.sh FOLDER         e.g. bench/feature_sets.sh set
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/feature_sets.sh TRAIN TEST | FOLDER" >&2; exit 2; }
if [ $# -eq 1 ] && [ -f "$1/train.txt" ] && [ -f "$1/test.txt" ]; then
  data=$1
else
  [ $# -eq 2 ] || usage
  [[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]] || usage
  train=$1 test=$2
  data=build/bench-data/${train}_${test}
fi

tools/install_packages.sh time dataset-fashion-mnist

# BIN: the programs of another build instead (they are not built then).
if [ -z "${BIN:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target classify evaluate fashion_mnist_to_bmp \
    bench_feature_variants >/dev/null
fi
bin=${BIN:-$(pwd)/build/bin}
if [ ! -f "$data/test.txt" ]; then
  rm -rf "$data"
  "$bin/fashion_mnist_to_bmp" "$data" --train "$train" --test "$test" >/dev/null
fi
run=$data/feature-sets
mkdir -p "$run"

# Usage: timed NAME COMMAND...; prints "seconds peak_kb" of the command, its
# output in $run/NAME.log.
timed() {
  local name=$1
  shift
  /usr/bin/time -o "$run/$name.time" -f '%e %M' "$@" >"$run/$name.log" 2>"$run/$name.err"
  cat "$run/$name.time"
}
# Usage: tested MODEL; the test precision of the model, and the prediction's
# wall seconds in $run/MODEL.predict.time.
tested() {
  # In the data set's folder, so that the predictions' paths pair with its list.
  (cd "$data" && /usr/bin/time -o "feature-sets/$1.predict.time" -f '%e' \
    "$bin/classify" -d test.txt -m "feature-sets/$1.model" -p -l "feature-sets-$1.predictions" \
    >/dev/null 2>&1 &&
    "$bin/evaluate" -g test.txt -p "feature-sets-$1.predictions" | sed 's/Precision: //')
}

echo "$data: $(wc -l <"$data/train.txt") training / $(wc -l <"$data/test.txt") test pictures," \
  "$(nproc) processors"
printf '%-9s %-8s %12s %10s %10s %10s %10s %10s\n' set training C CV test "train s" "peak MB" \
  "predict s"
for set in ${SETS:-classic extended}; do
  if [ "${SEARCH_ONLY:-}" != 1 ]; then
    read -r seconds kb < <(timed "$set-plain" "$bin/classify" -t -d "$data/train.txt" \
      -m "$run/$set-plain.model" --feature_set "$set")
    precision=$(tested "$set-plain")
    printf '%-9s %-8s %12s %10s %10s %10s %10d %10s\n' "$set" plain 0.01 - "$precision" \
      "$seconds" $((kb / 1024)) "$(cat "$run/$set-plain.predict.time")"
  fi
  read -r seconds kb < <(timed "$set-search" "$bin/classify" -t -d "$data/train.txt" \
    -m "$run/$set-search.model" --feature_set "$set" --search_cost)
  chosen=$(sed -n 's/^Chosen: C = \([^ ]*\) .*/\1/p' "$run/$set-search.log")
  cv=$(sed -n 's/^Chosen: .*mean precision \([0-9.]*\),.*/\1/p' "$run/$set-search.log")
  precision=$(tested "$set-search")
  printf '%-9s %-8s %12s %10s %10s %10s %10d %10s\n' "$set" search "$chosen" "$cv" "$precision" \
    "$seconds" $((kb / 1024)) "$(cat "$run/$set-search.predict.time")"
done

if [ "${VARIANTS:-}" = 1 ]; then
  echo
  "$bin/bench_feature_variants" "$data/train.txt" "$data/test.txt" "$(nproc)" 2>"$run/variants.err" |
    grep -v -e '^optimization' -e '^Objective' -e '^nSV' -e '^\.'
fi
