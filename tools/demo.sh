#!/usr/bin/env bash
# Installs the dependencies, builds both programs, makes the synthetic demo
# set and runs the whole cycle on it: train, predict, evaluate.
#   tools/demo.sh [IMAGES_PER_CLASS_TRAIN] [IMAGES_PER_CLASS_TEST]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target classify evaluate make_demo_set

bin=$(pwd)/build/bin
work=build/demo
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$bin/make_demo_set" set "${1:-100}" "${2:-50}"

# The predictions file lies in the working folder and the ground truth beside
# the listed pictures, so that the paths of the two lists pair up.
echo "== Training on set/train.txt"
"$bin/classify" --data_set set/train.txt --model model.txt --train
echo "== Predicting set/test.txt"
"$bin/classify" --data_set set/test.txt --model model.txt --predict --predicted_labels predictions.txt
echo "== Evaluating"
"$bin/evaluate" --gt_labels set/test.txt --predicted_labels predictions.txt
echo
echo "Model, predictions and pictures are in $work/"
