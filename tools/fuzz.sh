#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them for a bounded time.
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is the name of tests/fuzz/TARGET.cpp (for example bmp_fuzzer). The
# corpus grows in fuzz-out/TARGET/corpus (seeded from tests/fuzz/seeds/TARGET
# and tests/fuzz/found/TARGET when those folders exist); crashes land in
# fuzz-out/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2 --target "$target"

out=fuzz-out/$target
mkdir -p "$out/corpus"
seeds=()
for folder in "tests/fuzz/seeds/$target" "tests/fuzz/found/$target"; do
  [ -d "$folder" ] && seeds+=("$folder")
done
# The programs print to standard output; keep the fuzzer's own report readable.
"build-fuzz/bin/$target" -max_total_time="$seconds" -artifact_prefix="$out/" \
  -print_final_stats=1 "$@" "$out/corpus" "${seeds[@]}" >"$out/stdout.log"
