#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: in a plain
# build (build/) and in one with address and undefined-behaviour sanitizers
# (build-sanitize/); the tests of the code that runs on several threads (the
# extraction's stream, the classify workflows, the model loading, prepare's
# workers, the distributed solver's classes in lockstep) run a third time
# under the thread sanitizer (build-tsan/). Then builds the fuzz targets
# with clang (build-fuzz/) and replays their seed corpora and every input a
# fuzzer has found, and checks the layout of the sources against
# .clang-format. Under CI (CI=true) warnings are errors. classify-mpi's tests
# run it under mpirun (Open MPI) with 1, 2 and 3 processes over TCP; under the
# sanitizers without leak checks, which Open MPI's own leaks would fail.
# After the plain build's tests, tools/cluster_check.sh runs it as on a
# cluster: two network namespaces joined by a veth pair, an sshd in each;
# mpirun --hostfile, naming their two addresses, runs one process on each,
# the second through ssh; it trains and predicts, and has the second host's
# process killed. It needs root; elsewhere it is skipped with a message,
# never under CI.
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
tools/install-deps.sh
stage_done "dependencies"
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWERROR=$werror
cmake --build build -j "$jobs"
stage_done "plain build"
ctest --test-dir build --output-on-failure -j "$jobs"
stage_done "plain tests"
tools/cluster_check.sh build
stage_done "cluster check"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=$werror
cmake --build build-sanitize -j "$jobs"
stage_done "sanitizer build"
# The packaging tests check what the plain build installs; the package is
# built from that build alone.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE packaging
stage_done "sanitizer tests"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHREAD_SANITIZE=ON -DWERROR=$werror
threaded=(test_extraction test_classifier test_classify test_prepare test_distributed)
cmake --build build-tsan -j "$jobs" --target "${threaded[@]}"
stage_done "thread sanitizer build"
for binary in "${threaded[@]}"; do
  TSAN_OPTIONS=halt_on_error=1 "build-tsan/bin/$binary" --gtest_brief=1
done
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

# The Debian package of the plain build: checked with lintian, installed,
# run and removed. It installs system-wide, so only under CI or as root.
if [ "${CI:-}" = true ] || [ "$(id -u)" -eq 0 ]; then
  tools/package_check.sh build
fi
stage_done "packages"
printf '%s\n' "== time of each stage:" "${stage_times[@]}"
