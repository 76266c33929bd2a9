#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: in a plain
# build (build/) and in one with address and undefined-behaviour sanitizers
# (build-sanitize/); the tests of the code that runs on several threads (the
# extraction's stream, the classify workflows, the model loading, prepare's
# workers, the distributed solver's classes in lockstep) run a third time
# under the thread sanitizer (build-tsan/, whose test programs hold those
# tests alone: THREADED in tests/CMakeLists.txt). Then builds the fuzz
# targets with clang (build-fuzz/) and replays their seed corpora and every
# input a fuzzer has found, and checks the layout of the sources against
# .clang-format. Under CI (CI=true) warnings are errors. classify-mpi's tests
# (label mpi) run it under mpirun (Open MPI) with 1, 2 and 3 processes over
# TCP; under the sanitizers without leak checks, which Open MPI's own leaks
# would fail.
# After the plain build, tools/cluster_check.sh runs it as on a cluster: two
# network namespaces joined by a veth pair, an sshd in each; mpirun
# --hostfile, naming their two addresses, runs one process on each, the
# second through ssh; it trains and predicts, and has the second host's
# process killed. It needs root; elsewhere it is skipped with a message,
# never under CI. Then, under CI or as root, tools/package_check.sh checks
# the Debian packages of the plain build.
# The checks that mostly wait (classify-mpi's tests on mpirun's start and
# end, the cluster check on its hosts, the package check on apt) run in the
# background while the next build keeps the two processors busy: their
# output goes to a log in the build folder, shown when they end.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's wall time, printed as it ends and again at the end.
stage_times=()
stage_start=$SECONDS
stage_done() {
  stage_times+=("$(printf '%-22s %5d s' "$1" $((SECONDS - stage_start)))")
  echo "== $1: $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}
# One check at a time in the background: started with in_background NAME
# LOG COMMAND..., waited for with background_done, which shows its log and
# stops the run if it failed.
background_pid=
in_background() {
  background_name=$1 background_log=$2
  shift 2
  (
    started=$SECONDS
    status=0
    "$@" || status=$?
    echo "== $background_name: $((SECONDS - started)) s in the background"
    exit $status
  ) >"$background_log" 2>&1 &
  background_pid=$!
}
background_done() {
  local status=0
  wait "$background_pid" || status=$?
  background_pid=
  cat "$background_log"
  stage_times+=("$(printf '%-22s %s' "$background_name" \
    "($(tail -n 1 "$background_log" | sed 's/^== [^:]*: //'))")")
  [ $status -eq 0 ] || { echo "== $background_name failed"; exit $status; }
}

tools/install-deps.sh
stage_done "dependencies"
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWERROR=$werror
cmake --build build -j "$jobs"
stage_done "plain build"
# The Debian packages of the plain build: checked with lintian, installed,
# run and removed. They install system-wide, so only under CI or as root.
package_check=false
if [ "${CI:-}" = true ] || [ "$(id -u)" -eq 0 ]; then package_check=true; fi
plain_waiting_checks() {
  ctest --test-dir build --output-on-failure -j "$jobs" -L mpi && tools/cluster_check.sh build &&
    { [ $package_check = false ] || tools/package_check.sh build; }
}
# ctest lists each program's tests when it first meets the program: listed
# once here, so that the two ctests at once never both write the lists.
ctest --test-dir build -N >/dev/null
in_background "mpi, cluster, packages" build/waiting_checks.log plain_waiting_checks
ctest --test-dir build --output-on-failure -j "$jobs" -LE mpi
stage_done "plain tests"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=$werror
cmake --build build-sanitize -j "$jobs"
stage_done "sanitizer build"
background_done
# The packaging tests check what the plain build installs; the package is
# built from that build alone.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize -N >/dev/null
in_background "sanitizer mpi tests" build-sanitize/waiting_checks.log \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L mpi -LE packaging
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE 'packaging|mpi'
stage_done "sanitizer tests"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHREAD_SANITIZE=ON -DWERROR=$werror
# The longest first: they run two at a time.
threaded=(test_classify test_prepare test_classifier test_extraction test_distributed)
cmake --build build-tsan -j "$jobs" --target "${threaded[@]}"
stage_done "thread sanitizer build"
background_done
unset ASAN_OPTIONS UBSAN_OPTIONS
# Each to its log, shown when it fails.
printf '%s\n' "${threaded[@]}" | xargs -P "$jobs" -I '{}' bash -c \
  'TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/{} --gtest_brief=1 >build-tsan/{}.log 2>&1 ||
   { cat build-tsan/{}.log; exit 1; }'
tail -n 1 build-tsan/test_*.log
stage_done "thread sanitizer tests"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWERROR=$werror
# The fuzz targets alone, with the libraries they call.
fuzzers=()
for source in tests/fuzz/*_fuzzer.cpp; do fuzzers+=("$(basename "$source" .cpp)"); done
cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]}"
stage_done "fuzz build"
for source in tests/fuzz/*_fuzzer.cpp; do
  target=$(basename "$source" .cpp)
  inputs=()
  for folder in "tests/fuzz/seeds/$target" "tests/fuzz/found/$target"; do
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' file; do inputs+=("$file"); done \
      < <(find "$folder" -type f ! -name README.md -print0)
  done
  echo "== $target: replaying ${#inputs[@]} inputs"
  # The targets print what the programs print; only the verdict matters.
  [ ${#inputs[@]} -eq 0 ] || "build-fuzz/bin/$target" "${inputs[@]}" >/dev/null 2>build-fuzz/$target.log \
    || { cat "build-fuzz/$target.log"; exit 1; }
done

stage_done "fuzz replay"

echo "== clang-format"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror
stage_done "clang-format"

printf '%s\n' "== time of each stage:" "${stage_times[@]}"
