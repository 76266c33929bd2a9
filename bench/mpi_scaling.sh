#!/usr/bin/env bash
# classify-mpi against classify on Fashion-MNIST: 10 000 training and 2 000
# test pictures, the processes on this machine talking over TCP only.
#   bench/mpi_scaling.sh [REPEATS]      (REPEATS: timed runs of each, default 3)
# For classify --train and for classify-mpi with 1, 2 and 3 processes:
# - the objective of the model (model_objective, computed from the model file
#   and the pictures' features) and its ratio to classify's;
# - the precision of the model on the test pictures (evaluate);
# - wall and CPU time of the training, each run, and the best of them;
# - the peak memory of each process (/usr/bin/time -v), against LIBLINEAR's
#   problem for the same pictures;
# - the bytes each process sent (Open MPI's own monitoring), the number of
#   Newton iterations, CG steps and sums across the processes.
# The machine's other load changes the times: run it on a quiet machine, and
# compare the CPU times too.
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-3}
# The data set, and GNU time for the peak memory.
tools/install_packages.sh dataset-fashion-mnist time

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target classify classify-mpi evaluate features \
  model_objective fashion_mnist_to_bmp >/dev/null
bin=$(pwd)/build/bin
work=build/bench-mpi
mkdir -p "$work"
cd "$work"

if [ "$(wc -l 2>/dev/null <fashion/train.txt || echo 0)" -ne 10000 ] ||
  [ "$(wc -l 2>/dev/null <fashion/test.txt || echo 0)" -ne 2000 ]; then
  rm -rf fashion
  "$bin/fashion_mnist_to_bmp" fashion --train 10000 --test 2000 >/dev/null
fi

mpirun=(mpirun --oversubscribe --mca btl tcp,self)
[ "$(id -u)" -ne 0 ] || mpirun+=(--allow-run-as-root)

# Arithmetic on decimals: calc EXPRESSION [DIGITS].
calc() {
  awk "BEGIN { printf \"%.${2:-3}f\", $1 }"
}

# Seconds of wall time of a command, to the millisecond: seconds_of OUTPUT COMMAND...
# (the command's standard output goes to OUTPUT).
seconds_of() {
  local output=$1 start end
  shift
  start=$(date +%s%N)
  "$@" >"$output"
  end=$(date +%s%N)
  calc "($end - $start) / 1e9"
}

# The value after "name:" in a /usr/bin/time -v report.
time_field() {
  sed -n "s/^[[:space:]]*$2: //p" "$1"
}

cpu_seconds() {
  calc "$(time_field "$1" 'User time (seconds)') + $(time_field "$1" 'System time (seconds)')" 2
}

precision() {
  "$bin/classify" -p -d fashion/test.txt -m "$1" -l "$1.predictions" >/dev/null
  "$bin/evaluate" -g fashion/test.txt -p "$1.predictions" | sed -n 's/^Precision: //p'
}

objective() {
  "$bin/model_objective" fashion/train.txt "$1" | sed -n 's/^objective //p'
}

echo "== LIBLINEAR's problem for classify --train"
nonzeros=$("$bin/features" -d fashion/train.txt 2>/dev/null | awk '{ n += NF - 1 } END { print n }')
# A node (16 bytes) per non-zero and per row end, a label and a row pointer.
problem_mb=$(calc "($nonzeros * 16 + 10000 * (16 + 16)) / 1048576" 1)
echo "$nonzeros non-zeros: $problem_mb MB; the target per process of 2:" \
  "$(calc "0.6 * $problem_mb / 2 + 40" 1) MB"

echo "== classify --train"
best=""
for run in $(seq "$repeats"); do
  wall=$(seconds_of classify.out /usr/bin/time -v -o classify.time "$bin/classify" -t \
    -d fashion/train.txt -m classify.model)
  echo "run $run: wall $wall s, CPU $(cpu_seconds classify.time) s," \
    "peak $(($(time_field classify.time 'Maximum resident set size (kbytes)') / 1024)) MB"
  if [ -z "$best" ] || [ "$(calc "$wall < $best" 0)" -eq 1 ]; then best=$wall; fi
done
classify_wall=$best
reference=$(objective classify.model)
echo "best wall $classify_wall s; objective $reference; precision $(precision classify.model)"

# The median of numbers, one an argument.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A best_wall median_wall
for processes in 1 2 3; do
  echo "== classify-mpi, $processes process(es)"
  best=""
  walls=()
  for run in $(seq "$repeats"); do
    rm -rf "prof$processes" && mkdir "prof$processes"
    # Each process under /usr/bin/time, which writes its report per rank.
    wall=$(seconds_of "mpi$processes.out" "${mpirun[@]}" --mca pml_monitoring_enable 2 \
      --mca pml_monitoring_enable_output 3 --mca pml_monitoring_filename "prof$processes/sent" \
      -np "$processes" sh -c 'exec /usr/bin/time -v -o "$0.$OMPI_COMM_WORLD_RANK" "$@"' \
      "mpi$processes.time" "$bin/classify-mpi" -t -d fashion/train.txt -m "mpi$processes.model")
    cpu=0
    peaks=()
    for rank in $(seq 0 $((processes - 1))); do
      cpu=$(calc "$cpu + $(cpu_seconds "mpi$processes.time.$rank")" 2)
      peaks+=("$(($(time_field "mpi$processes.time.$rank" 'Maximum resident set size (kbytes)') / 1024))")
    done
    echo "run $run: wall $wall s, CPU $cpu s (all processes), peak MB per process: ${peaks[*]}"
    walls+=("$wall")
    if [ -z "$best" ] || [ "$(calc "$wall < $best" 0)" -eq 1 ]; then best=$wall; fi
  done
  best_wall[$processes]=$best
  median_wall[$processes]=$(median "${walls[@]}")
  value=$(objective "mpi$processes.model")
  echo "best wall $best s; objective $value, ratio $(calc "$value / $reference" 6);" \
    "precision $(precision "mpi$processes.model")"
  summary=$(grep '^Trained' "mpi$processes.out")
  echo "$summary"
  counts=$(echo "$summary" |
    sed -n 's/.* \([0-9]*\) Newton iterations, \([0-9]*\) CG steps, \([0-9]*\) sums in \([0-9]*\) rounds.*/\1 \2 \3 \4/p')
  read -r newton cg sums rounds <<<"$counts"
  for rank in $(seq 0 $((processes - 1))); do
    sent=$(awk '$1 == "C" { sum += $4 } END { print sum + 0 }' "prof$processes/sent.$rank.prof")
    echo "process $rank sent $sent bytes: $((sent / sums)) per sum of a class," \
      "$((sent / rounds)) per round across the processes ($rounds)," \
      "$((sent / newton)) per Newton iteration (with its CG steps)"
  done
done

echo "== speed-up of training (best wall times; median wall times)"
echo "2 processes against 1: $(calc "${best_wall[1]} / ${best_wall[2]}" 2) x as fast;" \
  "$(calc "${median_wall[1]} / ${median_wall[2]}" 2) x"
echo "3 processes against 1: $(calc "${best_wall[1]} / ${best_wall[3]}" 2) x as fast;" \
  "$(calc "${median_wall[1]} / ${median_wall[3]}" 2) x"
echo "1 and 2 processes against classify --train: $(calc "${best_wall[1]} / $classify_wall" 2) x," \
  "$(calc "${best_wall[2]} / $classify_wall" 2) x its time"
