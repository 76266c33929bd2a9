#!/usr/bin/python3
"""Runs classify and three Python pipelines on one data set folder (train.txt
and test.txt, as fashion_mnist_to_bmp writes them) and prints one table: time
per stage, whole-run wall time, CPU time, peak resident memory, accuracy.

  compare_peers.py --data DIR --bin BUILD/bin --timer liblinear_timer.so --work DIR

Every pipeline runs in processes of its own, so that the peak resident memory
is its own: classify as its three programs (train, predict, evaluate), each
Python pipeline as one child of this script. The Python pipelines all train
LIBLINEAR through scikit-learn's LinearSVC with classify's settings (L2-loss
dual solver, C = 0.01, eps 1e-4, no bias term):

  skimage-hog  skimage.io.imread (grey) + skimage.feature.hog
  opencv-hog   cv2.imread grey + cv2.HOGDescriptor((28,28),(8,8),(4,4),(4,4),9)
  raw-pixels   cv2.imread grey, the 784 bytes / 255

Both HOG peers describe a 28 x 28 picture with 1296 numbers (6 x 6 blocks of
2 x 2 cells of 4 x 4 pixels, 9 bins). Numeric libraries are held to one thread;
classify reads and describes on one thread while a second trains its rows or
predicts.

Needs Debian's python3-numpy, python3-sklearn, python3-skimage and
python3-opencv: run it with /usr/bin/python3.
"""

import argparse
import importlib.util
import json
import os
import re
import subprocess
import sys
import time

GNU_TIME = "/usr/bin/time"
SINGLE_THREAD = {"OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "MKL_NUM_THREADS": "1"}
PEERS = ("skimage-hog", "opencv-hog", "raw-pixels")
LINEAR_SVC = dict(C=0.01, loss="squared_hinge", dual=True, tol=1e-4, fit_intercept=False)


# ---------------------------------------------------------------- one peer


def read_list(path):
    """The (picture path, label) pairs of a label list, names relative to its folder."""
    folder = os.path.dirname(path)
    with open(path) as f:
        tokens = f.read().split()
    if len(tokens) % 2:
        sys.exit(f"{path}: a name without its label at the end")
    return [(os.path.join(folder, tokens[i]), int(tokens[i + 1])) for i in range(0, len(tokens), 2)]


def run_peer(name, data):
    """One Python pipeline; prints its stage times and accuracy as JSON."""
    import warnings

    import numpy as np
    from sklearn.exceptions import ConvergenceWarning
    from sklearn.svm import LinearSVC

    if name == "skimage-hog":
        import skimage.feature
        import skimage.io

        def read(path):
            return skimage.io.imread(path, as_gray=True)

        def describe(picture):
            return skimage.feature.hog(picture, orientations=9, pixels_per_cell=(4, 4),
                                       cells_per_block=(2, 2), block_norm="L2-Hys")
    else:
        import cv2

        cv2.setNumThreads(1)

        def read(path):
            picture = cv2.imread(path, cv2.IMREAD_GRAYSCALE)
            if picture is None:
                sys.exit(f"{path}: OpenCV cannot read it")
            return picture

        if name == "opencv-hog":
            hog = cv2.HOGDescriptor((28, 28), (8, 8), (4, 4), (4, 4), 9)

            def describe(picture):
                return hog.compute(picture).ravel()
        else:

            def describe(picture):
                return picture.ravel().astype(np.float32) / 255.0

    times = {}
    arrays = {}
    for split in ("train", "test"):
        entries = read_list(os.path.join(data, split + ".txt"))
        start = time.perf_counter()
        pictures = [read(path) for path, _ in entries]
        times["read_" + split] = time.perf_counter() - start
        start = time.perf_counter()
        features = np.stack([describe(p) for p in pictures])
        times["features_" + split] = time.perf_counter() - start
        arrays[split] = (features, np.array([label for _, label in entries]))

    classifier = LinearSVC(random_state=0, **LINEAR_SVC)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", ConvergenceWarning)
        start = time.perf_counter()
        classifier.fit(*arrays["train"])
        times["train"] = time.perf_counter() - start
    converged = not any(issubclass(w.category, ConvergenceWarning) for w in caught)
    start = time.perf_counter()
    predicted = classifier.predict(arrays["test"][0])
    times["predict"] = time.perf_counter() - start
    accuracy = float(np.mean(predicted == arrays["test"][1]))
    print(json.dumps(dict(times, accuracy=accuracy, converged=converged,
                          features=int(arrays["train"][0].shape[1]))))


# ---------------------------------------------------------------- the driver


def measured(command, log, env=None, cwd=None):
    """Runs command under GNU time with stdout and stderr into log files;
    returns wall time, CPU time, peak RSS in bytes and the log texts. Stops on
    failure. GNU time, not this script, forks the program: a child's peak RSS
    counts the memory of the process it was forked from, and this one holds
    Python."""
    usage_file = log + ".time"
    with open(log + ".out", "w") as out, open(log + ".err", "w") as err:
        start = time.perf_counter()
        status = subprocess.run([GNU_TIME, "-f", "%U %S %M", "-o", usage_file] + command,
                                stdout=out, stderr=err, env=env, cwd=cwd).returncode
        wall = time.perf_counter() - start
    with open(log + ".out") as f:
        out_text = f.read()
    with open(log + ".err") as f:
        err_text = f.read()
    if status != 0:
        sys.exit(f"{' '.join(command)} failed with status {status}; "
                 f"see {log}.out and {log}.err\n{err_text[-2000:]}")
    with open(usage_file) as f:
        user, system, max_kib = f.read().split()[-3:]
    return dict(wall=wall, cpu=float(user) + float(system), rss=int(max_kib) * 1024,
                out=out_text, err=err_text)


def timer_line(stderr, function):
    """Wall seconds, calls and CPU seconds (train() only, else None) inside function."""
    found = re.search(rf"^liblinear {function}\(\): ([0-9.]+) s in (\d+) calls(?:, CPU ([0-9.]+) s)?$",
                      stderr, re.M)
    if not found:
        sys.exit(f"the LIBLINEAR timer printed no line for {function}(): is it preloaded?")
    cpu = float(found.group(3)) if found.group(3) else None
    return float(found.group(1)), int(found.group(2)), cpu


def run_classify(args):
    programs = os.path.abspath(args.bin)
    data = os.path.abspath(args.data)
    work = os.path.abspath(args.work)
    timed = dict(os.environ, LD_PRELOAD=os.path.abspath(args.timer))
    # The predictions file lies in the working folder and the ground truth
    # beside the pictures, so that evaluate pairs their paths.
    train = measured([programs + "/classify", "-d", data + "/train.txt", "-m", "model.txt", "-t"],
                     work + "/classify-train", env=timed, cwd=work)
    predict = measured([programs + "/classify", "-d", data + "/test.txt", "-m", "model.txt", "-p",
                        "-l", "predictions.txt"], work + "/classify-predict", env=timed, cwd=work)
    evaluate = measured([programs + "/evaluate", "-g", data + "/test.txt", "-p", "predictions.txt"],
                        work + "/evaluate", cwd=work)
    inside_train, _, inside_train_cpu = timer_line(train["err"], "train")
    inside_predict, predict_calls, _ = timer_line(predict["err"], "predict")
    problem = re.search(r"problem bytes: (\d+)", train["err"])
    precision = re.search(r"Precision: ([0-9.eE+-]+)", evaluate["out"])
    if not problem or not precision:
        sys.exit("classify or evaluate printed less than expected; see " + work)
    return dict(train=train, predict=predict, evaluate=evaluate, inside_train=inside_train,
                inside_train_cpu=inside_train_cpu,
                inside_predict=inside_predict, predict_calls=predict_calls,
                problem_bytes=int(problem.group(1)), accuracy=float(precision.group(1)))


def run_peers(args):
    results = {}
    env = dict(os.environ, **SINGLE_THREAD)
    env.pop("LD_PRELOAD", None)
    for name in PEERS:
        run = measured([sys.executable, os.path.abspath(__file__), "--peer", name, "--data",
                        os.path.abspath(args.data)], os.path.join(args.work, name), env=env)
        run.update(json.loads(run["out"].strip().splitlines()[-1]))
        results[name] = run
    return results


def mib(n):
    return n / 2**20


def print_report(toolkit, peers):
    tr, pr, ev = toolkit["train"], toolkit["predict"], toolkit["evaluate"]
    outside = (tr["wall"] - toolkit["inside_train"]) + (pr["wall"] - toolkit["inside_predict"])
    print("| pipeline | read s | features s | train s | predict s | whole run s | CPU s "
          "| peak RSS MiB | accuracy |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    print(f"| classify (train, predict, evaluate) | (in features) | {outside:.2f} "
          f"| {toolkit['inside_train']:.2f} | {toolkit['inside_predict']:.3f} "
          f"| {tr['wall'] + pr['wall'] + ev['wall']:.2f} | {tr['cpu'] + pr['cpu'] + ev['cpu']:.2f} "
          f"| {mib(max(tr['rss'], pr['rss'], ev['rss'])):.0f} | {toolkit['accuracy']:.4f} |")
    for name, p in peers.items():
        note = "" if p["converged"] else " (LinearSVC: not converged)"
        print(f"| {name}{note} | {p['read_train'] + p['read_test']:.2f} "
              f"| {p['features_train'] + p['features_test']:.2f} | {p['train']:.2f} "
              f"| {p['predict']:.3f} | {p['wall']:.2f} | {p['cpu']:.2f} | {mib(p['rss']):.0f} "
              f"| {p['accuracy']:.4f} |")
    print()
    print("classify's row: train and predict are the time inside LIBLINEAR's train() and "
          "predict() (preloaded timer); features is everything else in the two classify "
          "processes (start, reading, features, model file, predictions file).")
    print()
    print("| classify process | wall s | CPU s | peak RSS MiB | inside LIBLINEAR s |")
    print("|---|---:|---:|---:|---:|")
    print(f"| --train | {tr['wall']:.2f} | {tr['cpu']:.2f} | {mib(tr['rss']):.0f} "
          f"| {toolkit['inside_train']:.2f} (train; CPU {toolkit['inside_train_cpu']:.2f}) |")
    print(f"| --predict | {pr['wall']:.2f} | {pr['cpu']:.2f} | {mib(pr['rss']):.0f} "
          f"| {toolkit['inside_predict']:.3f} (predict, {toolkit['predict_calls']} calls) |")
    print(f"| evaluate | {ev['wall']:.2f} | {ev['cpu']:.2f} | {mib(ev['rss']):.0f} | |")
    print()
    share = (tr["wall"] - toolkit["inside_train"]) / tr["wall"]
    cpu_share = (tr["cpu"] - toolkit["inside_train_cpu"]) / tr["cpu"]
    print(f"- classify --train: {100 * share:.1f} % of its wall time ({100 * cpu_share:.1f} % of "
          f"its CPU time) is spent outside LIBLINEAR's train(); train wall / time inside train() "
          f"= {tr['wall']:.2f} / {toolkit['inside_train']:.2f} = "
          f"{tr['wall'] / toolkit['inside_train']:.2f} (CPU: {tr['cpu']:.2f} / "
          f"{toolkit['inside_train_cpu']:.2f} = {tr['cpu'] / toolkit['inside_train_cpu']:.2f})")
    cv = peers.get("opencv-hog")
    if cv:
        cv_test = cv["read_test"] + cv["features_test"]
        print(f"- classify --predict whole process / OpenCV read + HOG of the test pictures = "
              f"{pr['wall']:.2f} / {cv_test:.3f} = {pr['wall'] / cv_test:.1f}")
    print(f"- classify --train peak RSS / LIBLINEAR problem size = {mib(tr['rss']):.0f} MiB / "
          f"{mib(toolkit['problem_bytes']):.0f} MiB = {tr['rss'] / toolkit['problem_bytes']:.2f} "
          f"(problem bytes: {toolkit['problem_bytes']})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", required=True, help="folder holding train.txt and test.txt")
    parser.add_argument("--bin", help="folder of the built classify and evaluate")
    parser.add_argument("--timer", help="the built liblinear_timer.so")
    parser.add_argument("--work", help="folder for models, predictions and logs")
    parser.add_argument("--peer", choices=PEERS, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.peer:
        run_peer(args.peer, args.data)
        return
    if not (args.bin and args.timer and args.work):
        parser.error("--bin, --timer and --work are needed")
    for path in (args.data + "/train.txt", args.data + "/test.txt", args.bin + "/classify",
                 args.bin + "/evaluate", args.timer):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing")
    # Looked up, not imported: this process stays small.
    missing = [package for module, package in (("numpy", "python3-numpy"),
                                               ("sklearn", "python3-sklearn"),
                                               ("skimage", "python3-skimage"),
                                               ("cv2", "python3-opencv"))
               if importlib.util.find_spec(module) is None]
    if not os.access(GNU_TIME, os.X_OK):
        missing.append("time")
    if missing:
        sys.exit(f"{sys.executable} lacks {', '.join(missing)}: tools/install_packages.sh "
                 f"{' '.join(missing)} (bench/compare.sh does) and run this with /usr/bin/python3")
    os.makedirs(args.work, exist_ok=True)
    toolkit = run_classify(args)
    peers = run_peers(args)
    print_report(toolkit, peers)


if __name__ == "__main__":
    main()
