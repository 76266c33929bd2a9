#!/usr/bin/env bash
# Compares classify with three Python pipelines on the first TRAIN training and
# TEST test pictures of Fashion-MNIST (Debian's dataset-fashion-mnist):
# time per stage, whole-run time, peak memory, accuracy (bench/compare_peers.py).
#   bench/compare.sh TRAIN TEST      e.g. bench/compare.sh 2000 500
# The set lands in build/bench-data/TRAIN_TEST, the models, predictions and
# logs in its run/ folder.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/compare.sh TRAIN TEST   (picture counts, e.g. 2000 500)" >&2; exit 2; }
[ $# -eq 2 ] || usage
[[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]] || usage
train=$1
test=$2

python=/usr/bin/python3
# The peers, the data set, GNU time, and Google Benchmark for the timer.
tools/install_packages.sh python3 time python3-numpy python3-sklearn python3-skimage \
  python3-opencv dataset-fashion-mnist libbenchmark-dev

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# The timer is built with the benchmarks, which need Google Benchmark.
if ! cmake --build build -j 2 --target classify evaluate fashion_mnist_to_bmp liblinear_timer \
    >build/compare-build.log 2>&1; then
  echo "the build failed (see build/compare-build.log); liblinear_timer needs the benchmarks" \
    "enabled, which need libbenchmark-dev" >&2
  exit 1
fi

data=build/bench-data/${train}_${test}
# A split is complete when its list exists, so a finished set is reused.
if [ ! -f "$data/train.txt" ] || [ ! -f "$data/test.txt" ]; then
  build/bin/fashion_mnist_to_bmp "$data" --train "$train" --test "$test"
fi
rm -rf "$data/run"
"$python" bench/compare_peers.py --data "$data" --bin build/bin \
  --timer build/bench/liblinear_timer.so --work "$data/run"
