#!/usr/bin/env bash
# Predicting one picture: classify --predict on a one-picture list against
# LIBLINEAR's own predict on the same model and the picture's exported line,
# both timed in this one run by hyperfine (-N: no shell between), with the
# ratio of their mean wall times. The model is trained on the first TRAIN
# training pictures of Fashion-MNIST (Debian's dataset-fashion-mnist): 10
# classes, 7616 features, about 1.7 MB of text.
#   bench/one_picture.sh [TRAIN] [RUNS]    e.g. bench/one_picture.sh 2000 200
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/one_picture.sh [TRAIN] [RUNS]" >&2; exit 2; }
[ $# -le 2 ] || usage
train=${1:-2000} runs=${2:-200}
[[ $train =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ ]] || usage

# The peers: LIBLINEAR's own programs, hyperfine, the data set.
tools/install_packages.sh liblinear-tools hyperfine dataset-fashion-mnist

# BIN: the programs of another build instead (they are not built then).
if [ -z "${BIN:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target classify features fashion_mnist_to_bmp >/dev/null
fi
bin=${BIN:-$(pwd)/build/bin}
data=build/bench-data/${train}_1
if [ ! -f "$data/test.txt" ]; then
  rm -rf "$data"
  "$bin/fashion_mnist_to_bmp" "$data" --train "$train" --test 1 >/dev/null
fi
run=$data/one-picture
mkdir -p "$run"
[ -f "$run/model.txt" ] || "$bin/classify" -d "$data/train.txt" -m "$run/model.txt" -t >/dev/null
"$bin/features" -d "$data/test.txt" -o "$run/test.svm" 2>/dev/null

hyperfine -N --warmup 10 --runs "$runs" --export-json "$run/times.json" \
  -n classify "$bin/classify -d $data/test.txt -m $run/model.txt -p -l $run/ours.txt" \
  -n liblinear-predict "liblinear-predict $run/test.svm $run/model.txt $run/theirs.txt"
cmp -s <(awk '{ print $NF }' "$run/ours.txt") "$run/theirs.txt" ||
  echo "note: the two predictions differ" >&2
python3 - "$run/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = results["classify"]["mean"], results["liblinear-predict"]["mean"]
print(f"classify {ours * 1000:.1f} ms, liblinear-predict {theirs * 1000:.1f} ms, "
      f"ratio {ours / theirs:.2f}")
PY
