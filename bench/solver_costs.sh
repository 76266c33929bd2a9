#!/usr/bin/env bash
# classify-mpi's trust-region Newton solver on 2 processes against classify's
# training (LIBLINEAR's train()) at several costs, both in this one run, on the
# first TRAIN training pictures of Fashion-MNIST (Debian's
# dataset-fashion-mnist), each class's cost balanced (--balance_classes): the
# objective each model reaches, computed from the model file and the
# pictures' features alone (model_objective), their gap, classify-mpi's
# Newton iterations and CG steps, and the wall and CPU (user + system)
# seconds of each.
#   bench/solver_costs.sh TRAIN [ROUNDS [COSTS...]]
#   e.g. bench/solver_costs.sh 2000 3 0.001 0.01 1 8 64   (the default costs)
# Each round runs the two at every cost one after the other, taking turns at
# who goes first; the times are medians over the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/solver_costs.sh TRAIN [ROUNDS [COSTS...]]" >&2; exit 2; }
[ $# -ge 1 ] || usage
[[ $1 =~ ^[1-9][0-9]*$ ]] || usage
train=$1
rounds=${2:-1}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage
shift $(($# >= 2 ? 2 : 1))
costs=("$@")
[ ${#costs[@]} -gt 0 ] || costs=(0.001 0.01 1 8 64)

tools/install_packages.sh time dataset-fashion-mnist

# BIN: the programs of another build instead (they are not built then).
if [ -z "${BIN:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target classify classify-mpi fashion_mnist_to_bmp \
    model_objective >/dev/null
fi
bin=${BIN:-$(pwd)/build/bin}
data=build/bench-data/${train}_500
if [ ! -f "$data/train.txt" ]; then
  rm -rf "$data"
  "$bin/fashion_mnist_to_bmp" "$data" --train "$train" --test 500 >/dev/null
fi
run=$data/solver-costs
mkdir -p "$run"

# shellcheck disable=SC2054 # tcp,self is one word: the list of Open MPI's transports
mpirun=(mpirun --oversubscribe --mca btl tcp,self)
[ "$(id -u)" -ne 0 ] || mpirun+=(--allow-run-as-root)

# Usage: timed LOG COMMAND...; appends "wall cpu" seconds to LOG.times.
timed() {
  local log=$1
  shift
  /usr/bin/time -o "$log.time" -f '%e %U %S' "$@" >"$log" 2>"$log.err"
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$log.time" >>"$log.times"
}
objective() {
  "$bin/model_objective" "$data/train.txt" "$1" "$2" --balance_classes | sed -n 's/^objective //p'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

rm -f "$run"/*.times
for ((round = 1; round <= rounds; round++)); do
  for c in "${costs[@]}"; do
    ours() {
      timed "$run/classify-$c.log" "$bin/classify" -t -d "$data/train.txt" \
        -m "$run/classify-$c.model" --cost "$c" --balance_classes
    }
    mpi() {
      timed "$run/mpi-$c.log" "${mpirun[@]}" -np 2 "$bin/classify-mpi" -t -d "$data/train.txt" \
        -m "$run/mpi-$c.model" --cost "$c" --balance_classes
    }
    if ((round % 2)); then ours; mpi; else mpi; ours; fi
  done
  echo "round $round of $rounds done" >&2
done

echo
echo "Fashion-MNIST, $train training pictures, --balance_classes, $(nproc) processors," \
  "$rounds round(s); classify-mpi on 2 processes"
printf '%-8s %14s %14s %10s %8s %9s %20s %20s %7s\n' C "classify obj." "mpi obj." gap \
  Newton "CG steps" "classify s (cpu)" "mpi s (cpu)" ratio
for c in "${costs[@]}"; do
  theirs=$(objective "$run/classify-$c.model" "$c")
  ours=$(objective "$run/mpi-$c.model" "$c")
  summary=$(grep '^Trained ' "$run/mpi-$c.log")
  newton=$(sed -n 's/.* \([0-9]*\) Newton iterations.*/\1/p' <<<"$summary")
  cg=$(sed -n 's/.* \([0-9]*\) CG steps.*/\1/p' <<<"$summary")
  cw=$(cut -d' ' -f1 "$run/classify-$c.log.times" | median)
  cc=$(cut -d' ' -f2 "$run/classify-$c.log.times" | median)
  mw=$(cut -d' ' -f1 "$run/mpi-$c.log.times" | median)
  mc=$(cut -d' ' -f2 "$run/mpi-$c.log.times" | median)
  printf '%-8s %14s %14s %9s%% %8s %9s %20s %20s %7s\n' "$c" "$theirs" "$ours" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%+.4f", 100 * (a - b) / b }')" \
    "$newton" "$cg" "$cw ($cc)" "$mw ($mc)" "$(awk -v a="$mw" -v b="$cw" 'BEGIN { printf "%.2f", a / b }')"
done
