#!/usr/bin/env bash
# The speed-up of classify-mpi's training from 1 to 2 processes, measured in
# pairs: 1 process, then 2, then 1 again ..., so that a machine whose speed
# drifts weighs on both alike. Fashion-MNIST, 10 000 training pictures, the
# processes on this machine talking over TCP only.
#   bench/mpi_speedup.sh [PAIRS]      (default 8)
# Prints each pair's wall times and their ratio, then the medians. Uses the
# data set of bench/mpi_scaling.sh (made if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-8}
tools/install_packages.sh dataset-fashion-mnist

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target classify-mpi fashion_mnist_to_bmp >/dev/null
bin=$(pwd)/build/bin
work=build/bench-mpi
mkdir -p "$work"
cd "$work"
if [ "$(wc -l 2>/dev/null <fashion/train.txt || echo 0)" -ne 10000 ]; then
  rm -rf fashion
  "$bin/fashion_mnist_to_bmp" fashion --train 10000 --test 2000 >/dev/null
fi

mpirun=(mpirun --oversubscribe --mca btl tcp,self)
[ "$(id -u)" -ne 0 ] || mpirun+=(--allow-run-as-root)

# Wall seconds of a training with the given number of processes.
train_seconds() {
  local start end
  start=$(date +%s%N)
  "${mpirun[@]}" -np "$1" "$bin/classify-mpi" -t -d fashion/train.txt -m "speedup$1.model" \
    >/dev/null
  end=$(date +%s%N)
  awk "BEGIN { printf \"%.3f\", ($end - $start) / 1e9 }"
}

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

train_seconds 1 >/dev/null  # warm-up: the pictures into the page cache
ones=() twos=() ratios=()
for pair in $(seq "$pairs"); do
  one=$(train_seconds 1)
  two=$(train_seconds 2)
  ratio=$(awk "BEGIN { printf \"%.2f\", $one / $two }")
  echo "pair $pair: 1 process $one s, 2 processes $two s, speed-up $ratio"
  ones+=("$one") twos+=("$two") ratios+=("$ratio")
done
sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
echo "medians: 1 process $(median "${ones[@]}") s, 2 processes $(median "${twos[@]}") s;" \
  "speed-up pair by pair: median $(median "${ratios[@]}"), lowest $(echo "$sorted" | head -1)," \
  "highest $(echo "$sorted" | tail -1)"
