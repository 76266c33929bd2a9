#!/usr/bin/env bash
# Peak resident memory and time of one train run on a synthetic set of
# 28 x 28 pictures (default 10 000 pictures, 10 classes).
#   tools/measure_train.sh [COUNT] [CLASSES]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
classes=${2:-10}
tools/install_packages.sh time
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j 2 --target classify make_synthetic_set >/dev/null
work=build/measure
mkdir -p "$work"
rm -rf "$work/set"
build/bin/make_synthetic_set "$work/set" "$count" "$classes"
/usr/bin/time -v build/bin/classify -d "$work/set/list.txt" -m "$work/model.txt" -t \
  > "$work/train.out" 2> "$work/time.txt"
grep -E "Maximum resident|Elapsed|User time|System time" "$work/time.txt"
