#!/usr/bin/python3
"""Times prepare against a plain Pillow loop and a plain OpenCV loop that do
the same work, all in one run, and prints the ratios.

  prepare_vs_loops.py --bin BUILD/bin --work DIR [--repeat 3] [--side 32]

The work, per picture: decode, turn upright by its EXIF orientation, cut the
centred square, shrink it to side x side by area averaging, write a 24-bit
BMP file and a list line. The loops are what a user would write first: one
picture after another on one thread (Pillow: Image.open, exif_transpose,
convert("RGB"), crop, resize with Image.BOX, save as BMP; OpenCV: cv2.imread,
which applies the orientation itself, a slice, cv2.resize with INTER_AREA,
cv2.imwrite). prepare runs as it ships, one picture per core. Each side runs
as a process of its own and is timed as a whole (start-up included), the
three taking turns in every repetition; the table shows the median wall time.

Corpora, made in --work on the first run and kept:
  fashion-png   Fashion-MNIST's first 10 000 training and 2 000 test pictures
                as 64 x 64 PNG files in class folders (fashion_mnist_to_bmp
                --tree png --side 64, from Debian's dataset-fashion-mnist)
  fashion-jpg   the same as JPEG files
  photos        twenty 4000 x 3000 JPEG photographs made of gradients and
                noise, every fourth with an EXIF orientation of 6 or 8

Installs Debian's python3-pil, python3-opencv, python3-numpy and
dataset-fashion-mnist when they are missing: run it with /usr/bin/python3.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

CORPORA = ("fashion-png", "fashion-jpg", "photos")
SIDES = ("prepare", "pillow", "opencv")


def class_files(root):
    """(class name, path) of every file in a class folder, in byte order."""
    files = []
    for name in sorted(os.listdir(root)):
        folder = os.path.join(root, name)
        if name.startswith(".") or not os.path.isdir(folder):
            continue
        for directory, subfolders, names in os.walk(folder):
            subfolders.sort()
            for file_name in sorted(names):
                if not file_name.startswith("."):
                    files.append((name, os.path.join(directory, file_name)))
    return files


def all_files(root):
    """class_files of ROOT, or of ROOT/train then ROOT/test when it is split."""
    if sorted(os.listdir(root)) == ["test", "train"]:
        return class_files(os.path.join(root, "train")) + class_files(os.path.join(root, "test"))
    return class_files(root)


def loop_pillow(root, out, side):
    from PIL import Image, ImageOps

    run_loop(root, out, side, lambda path, target: pillow_one(Image, ImageOps, path, target, side))


def pillow_one(Image, ImageOps, path, target, side):
    with Image.open(path) as picture:
        picture = ImageOps.exif_transpose(picture).convert("RGB")
        width, height = picture.size
        square = min(width, height)
        left, top = (width - square) // 2, (height - square) // 2
        picture = picture.crop((left, top, left + square, top + square))
        picture.resize((side, side), Image.BOX).save(target, "BMP")


def loop_opencv(root, out, side):
    import cv2

    cv2.setNumThreads(1)

    def one(path, target):
        picture = cv2.imread(path, cv2.IMREAD_COLOR)
        height, width = picture.shape[:2]
        square = min(width, height)
        left, top = (width - square) // 2, (height - square) // 2
        picture = picture[top : top + square, left : left + square]
        cv2.imwrite(target, cv2.resize(picture, (side, side), interpolation=cv2.INTER_AREA))

    run_loop(root, out, side, one)


def run_loop(root, out, side, one):
    classes = {}
    lines = []
    for number, (name, path) in enumerate(all_files(root)):
        label = classes.setdefault(name, len(classes))
        target = "%06d.bmp" % number
        one(path, os.path.join(out, target))
        lines.append("%s %d\n" % (target, label))
    with open(os.path.join(out, "all.txt"), "w") as listing:
        listing.writelines(lines)


def make_photos(folder, progressive=False):
    """The twenty photographs, in several scans when progressive (the same pixels)."""
    import numpy as np
    from PIL import Image

    random = np.random.default_rng(2013)
    os.makedirs(os.path.join(folder, "a"))
    os.makedirs(os.path.join(folder, "b"))
    y, x = np.mgrid[0:3000, 0:4000]
    for number in range(20):
        base = np.stack([(x * (number + 1)) % 256, (y * 2 + number * 30) % 256, (x + y) // 28 % 256], -1)
        noise = random.integers(0, 60, size=(3000, 4000, 3))
        picture = Image.fromarray(((base * 3 + noise * 4) // 4 % 256).astype("uint8"))
        exif = Image.Exif()
        if number % 4 == 0:
            exif[0x0112] = 6 if number % 8 == 0 else 8
        picture.save(os.path.join(folder, "ab"[number % 2], "%02d.jpg" % number), quality=90, exif=exif,
                     progressive=progressive)


def make_corpora(work, bin_folder):
    for corpus, kind in (("fashion-png", "png"), ("fashion-jpg", "jpg")):
        folder = os.path.join(work, corpus)
        if not os.path.isdir(folder):
            subprocess.run([os.path.join(bin_folder, "fashion_mnist_to_bmp"), folder, "--train", "10000",
                            "--test", "2000", "--tree", kind, "--side", "64"], check=True)
    photos = os.path.join(work, "photos")
    if not os.path.isdir(photos):
        make_photos(photos + ".making")
        os.rename(photos + ".making", photos)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def install_peers(*packages):
    """Installs the Debian packages named that are missing (for /usr/bin/python3)."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                          "install_packages.sh")
    subprocess.run([script, *packages], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder of the built programs")
    parser.add_argument("--work", required=True, help="folder for the corpora and outputs")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--side", type=int, default=32)
    parser.add_argument("--loop", choices=("pillow", "opencv"), help=argparse.SUPPRESS)
    parser.add_argument("--root", help=argparse.SUPPRESS)
    parser.add_argument("--out", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.loop:
        (loop_pillow if args.loop == "pillow" else loop_opencv)(args.root, args.out, args.side)
        return

    install_peers("python3-pil", "python3-opencv", "python3-numpy", "dataset-fashion-mnist")
    os.makedirs(args.work, exist_ok=True)
    make_corpora(args.work, args.bin)
    print("cores: %d, side %d, median of %d runs" % (os.cpu_count(), args.side, args.repeat))
    print("%-12s %7s %10s %10s %10s %14s %14s" % ("corpus", "files", "prepare s", "Pillow s", "OpenCV s",
                                                  "prepare/Pillow", "prepare/OpenCV"))
    for corpus in CORPORA:
        root = os.path.join(args.work, corpus)
        files = len(all_files(root))
        times = {side: [] for side in SIDES}
        for _ in range(args.repeat):
            for side in SIDES:
                out = os.path.join(args.work, "out-" + side)
                shutil.rmtree(out, ignore_errors=True)
                if side == "prepare":
                    command = [os.path.join(args.bin, "prepare"), "-i", root, "-o", out, "-s", str(args.side)]
                else:
                    os.makedirs(out)
                    command = [sys.executable, os.path.abspath(__file__), "--bin", ".", "--work", ".", "--loop", side,
                               "--root", root, "--out", out, "--side", str(args.side)]
                times[side].append(timed(command))
        median = {side: statistics.median(times[side]) for side in SIDES}
        print("%-12s %7d %10.2f %10.2f %10.2f %14.2f %14.2f" % (
            corpus, files, median["prepare"], median["pillow"], median["opencv"],
            median["prepare"] / median["pillow"], median["prepare"] / median["opencv"]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
