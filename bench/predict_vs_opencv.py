#!/usr/bin/python3
"""Times a whole `classify --predict` process against OpenCV's reading and HOG
of the same pictures, in turns, and prints both medians and their ratio.

  predict_vs_opencv.py --list TEST.txt --model MODEL --bin BUILD/bin [--runs 7]

Each turn runs classify once (start, list, model file, reading, features,
prediction, predictions file: the wall time of the whole process) and then
the OpenCV loop once in this process, after its imports: cv2.imread (grey) +
cv2.HOGDescriptor((28,28),(8,8),(4,4),(4,4),9).compute over the list's
pictures, the loop alone timed. Alternating the two lets both see the same
load on a shared machine. Installs Debian's python3-opencv when it is
missing: run it with /usr/bin/python3.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def pictures(list_path):
    """The picture paths of a label list, relative to its folder."""
    folder = os.path.dirname(list_path)
    with open(list_path) as f:
        tokens = f.read().split()
    return [os.path.join(folder, tokens[i]) for i in range(0, len(tokens) - 1, 2)]


def opencv_loop(paths):
    import cv2

    hog = cv2.HOGDescriptor((28, 28), (8, 8), (4, 4), (4, 4), 9)
    start = time.perf_counter()
    for path in paths:
        picture = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
        if picture is None:
            sys.exit(f"{path}: OpenCV cannot read it")
        hog.compute(picture)
    return time.perf_counter() - start


def classify_predict(programs, list_path, model, predictions):
    start = time.perf_counter()
    subprocess.run([programs + "/classify", "-d", list_path, "-m", model, "-p", "-l", predictions],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def install_peers(*packages):
    """Installs the Debian packages named that are missing (for /usr/bin/python3)."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                          "install_packages.sh")
    subprocess.run([script, *packages], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True, help="label list of the test pictures")
    parser.add_argument("--model", required=True, help="a model file classify made")
    parser.add_argument("--bin", required=True, help="folder of the classify program")
    parser.add_argument("--runs", type=int, default=7, help="turns (default 7)")
    args = parser.parse_args()
    install_peers("python3-opencv", "python3-numpy")
    paths = pictures(args.list)
    opencv_loop(paths[:10])  # imports and first use outside the timing
    classify_times, opencv_times = [], []
    with tempfile.TemporaryDirectory() as work:
        predictions = os.path.join(work, "predictions.txt")
        for turn in range(args.runs):
            classify_times.append(classify_predict(args.bin, args.list, args.model, predictions))
            opencv_times.append(opencv_loop(paths))
            print(f"turn {turn + 1}: classify --predict {classify_times[-1]:.3f} s, "
                  f"OpenCV read + HOG {opencv_times[-1]:.3f} s")
    classify_median = statistics.median(classify_times)
    opencv_median = statistics.median(opencv_times)
    ratios = [c / o for c, o in zip(classify_times, opencv_times)]
    print(f"{len(paths)} pictures, {args.runs} turns; medians: classify --predict "
          f"{classify_median:.3f} s, OpenCV read + HOG {opencv_median:.3f} s; "
          f"ratio of the medians {classify_median / opencv_median:.2f} "
          f"(per turn {min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    main()
