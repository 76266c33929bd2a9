#!/usr/bin/env bash
# The whole cycle on a Fashion-MNIST subset: installs what is needed, builds
# the programs, converts the first 10 000 training and 2 000 test pictures,
# trains, predicts, evaluates and writes the report page. A second run
# reuses the build and the converted pictures.
#   tools/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/install_packages.sh dataset-fashion-mnist

train_count=10000
test_count=2000
work=build/demo

# Configured once; cmake --build then rebuilds only what changed.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target classify evaluate report fashion_mnist_to_bmp >/dev/null
bin=$(pwd)/build/bin
mkdir -p "$work"
cd "$work"

timings=()
# Runs the command after the step's name and keeps how long it took.
timed() {
  local name=$1
  shift
  local start milliseconds
  start=$(date +%s%N)
  "$@"
  milliseconds=$((($(date +%s%N) - start) / 1000000))
  timings+=("$(printf '%-9s %4d.%d s' "$name" $((milliseconds / 1000)) $((milliseconds % 1000 / 100)))")
}

# A split is complete when its list names as many pictures as asked and they
# are all there (the converter writes the list last).
split_complete() {
  [ -f "fashion/$1.txt" ] && [ "$(wc -l <"fashion/$1.txt")" -eq "$2" ] &&
    [ "$(find "fashion/$1" -name '*.bmp' | wc -l)" -eq "$2" ]
}

if split_complete train "$train_count" && split_complete test "$test_count"; then
  echo "== Fashion-MNIST subset already converted in $work/fashion/"
else
  echo "== Converting the first $train_count training and $test_count test pictures"
  rm -rf fashion
  timed convert "$bin/fashion_mnist_to_bmp" fashion --train "$train_count" --test "$test_count"
fi

cat >names.txt <<'NAMES'
0 T-shirt/top
1 Trouser
2 Pullover
3 Dress
4 Coat
5 Sandal
6 Shirt
7 Sneaker
8 Bag
9 Ankle boot
NAMES

# The predictions file lies in the working folder and the ground truth beside
# the listed pictures, so that the paths of the two lists pair up.
echo "== Training on fashion/train.txt (LIBLINEAR's progress in $work/train.log)"
timed train "$bin/classify" --data_set fashion/train.txt --model model.txt --train >train.log
echo "== Predicting fashion/test.txt"
timed predict "$bin/classify" --data_set fashion/test.txt --model model.txt --predict \
  --predicted_labels predictions.txt
echo "== Evaluating"
timed evaluate "$bin/evaluate" --gt_labels fashion/test.txt --predicted_labels predictions.txt \
  >evaluate.txt
echo "== Writing the report page"
timed report "$bin/report" --gt_labels fashion/test.txt --predicted_labels predictions.txt \
  --names names.txt --output report.html >/dev/null

echo
cat evaluate.txt
echo
echo "Time of each step:"
printf '  %s\n' "${timings[@]}"
echo
echo "The ten classes (label and name, as in names.txt):"
sed 's/^/  /' names.txt
echo
echo "Files, in $work/:"
echo "  fashion/train.txt, fashion/test.txt  the data set lists (pictures in fashion/train/, fashion/test/)"
echo "  model.txt                            the model file"
echo "  predictions.txt                      the predicted label of every test picture"
echo "  report.html                          the report page (open it in a browser)"
echo "  train.log                            LIBLINEAR's progress lines"
