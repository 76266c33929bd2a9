#!/usr/bin/python3
"""Times prepare against Pillow in a pool of worker processes on 12-megapixel
photographs, baseline and progressive JPEG, in one run, and prints the ratios.

  prepare_vs_pillow_pool.py --bin BUILD/bin --work DIR [--before OTHER/prepare]
                            [--repeat 3] [--side 32]

The work, per picture, is that of prepare_vs_loops.py. The peer is what one
writes to use every core with Pillow: a multiprocessing.Pool of as many
processes as prepare has workers (the processors this process may run on),
each picture opened with Image.draft("RGB", (side, side)) so that libjpeg
decodes it at a reduced scale as prepare does, then exif_transpose,
convert("RGB"), the centred square cut, resize with Image.BOX, save as BMP;
the list file written at the end. With --before, a second build of prepare
is timed in the same turns (a build before a change). Each is a process of
its own timed as a whole (start-up included), all taking turns in every
repetition; the table shows the median wall and CPU times (user + system,
the pool's processes included): on a machine that other work shares, the
CPU time tells the work done, the wall time what the free cores made of it.

Corpora, made in --work on the first run and kept:
  photos              prepare_vs_loops.py's twenty 4000 x 3000 JPEG
                      photographs (quality 90, every fourth with an EXIF
                      orientation of 6 or 8)
  photos-progressive  the same pixels as progressive JPEG files (Pillow's
                      progressive=True: libjpeg's default scans)

Installs Debian's python3-pil and python3-numpy when they are missing: run it
with /usr/bin/python3.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import prepare_vs_loops  # noqa: E402

CORPORA = ("photos", "photos-progressive")


def pillow_one(task):
    from PIL import Image, ImageOps

    path, target, side = task
    with Image.open(path) as picture:
        picture.draft("RGB", (side, side))
        picture = ImageOps.exif_transpose(picture).convert("RGB")
        width, height = picture.size
        square = min(width, height)
        left, top = (width - square) // 2, (height - square) // 2
        picture = picture.crop((left, top, left + square, top + square))
        picture.resize((side, side), Image.BOX).save(target, "BMP")


def pool_pillow(root, out, side, workers):
    import multiprocessing

    classes = {}
    lines = []
    tasks = []
    for number, (name, path) in enumerate(prepare_vs_loops.all_files(root)):
        label = classes.setdefault(name, len(classes))
        target = "%06d.bmp" % number
        tasks.append((path, os.path.join(out, target), side))
        lines.append("%s %d\n" % (target, label))
    with multiprocessing.Pool(workers) as pool:
        for _ in pool.imap_unordered(pillow_one, tasks):
            pass
    with open(os.path.join(out, "all.txt"), "w") as listing:
        listing.writelines(lines)


def timed(command):
    """Wall and CPU seconds (user + system, its waited-for children included) of a run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command)
    return wall, usage.ru_utime + usage.ru_stime


def make_corpora(work):
    for corpus, progressive in (("photos", False), ("photos-progressive", True)):
        folder = os.path.join(work, corpus)
        if not os.path.isdir(folder):
            prepare_vs_loops.make_photos(folder + ".making", progressive=progressive)
            os.rename(folder + ".making", folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder of the built programs")
    parser.add_argument("--work", required=True, help="folder for the corpora and outputs")
    parser.add_argument("--before", help="another build's prepare, timed in the same turns")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--side", type=int, default=32)
    parser.add_argument("--pool", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--root", help=argparse.SUPPRESS)
    parser.add_argument("--out", help=argparse.SUPPRESS)
    args = parser.parse_args()
    workers = len(os.sched_getaffinity(0))
    if args.pool:
        pool_pillow(args.root, args.out, args.side, workers)
        return

    prepare_vs_loops.install_peers("python3-pil", "python3-numpy")
    os.makedirs(args.work, exist_ok=True)
    make_corpora(args.work)
    sides = {"prepare": os.path.join(args.bin, "prepare")}
    if args.before:
        sides = {"before": os.path.abspath(args.before), **sides}
    print("workers: %d, side %d, median of %d runs; wall seconds, then CPU seconds" % (
        workers, args.side, args.repeat))
    heading = "%-20s %6s %5s" % ("corpus", "files", "")
    for side in sides:
        heading += " %10s" % side
    heading += " %12s" % "Pillow pool"
    for side in sides:
        heading += " %15s" % (side + "/Pillow")
    print(heading)
    for corpus in CORPORA:
        root = os.path.join(args.work, corpus)
        times = {side: [] for side in (*sides, "pillow")}
        for _ in range(args.repeat):
            for side in times:
                out = os.path.join(args.work, "out-" + side)
                shutil.rmtree(out, ignore_errors=True)
                if side == "pillow":
                    os.makedirs(out)
                    command = [sys.executable, os.path.abspath(__file__), "--bin", ".", "--work", ".", "--pool",
                               "--root", root, "--out", out, "--side", str(args.side)]
                else:
                    command = [sides[side], "-i", root, "-o", out, "-s", str(args.side)]
                times[side].append(timed(command))
        files = len(prepare_vs_loops.all_files(root))
        for kind, measure in (("wall", 0), ("CPU", 1)):
            median = {side: statistics.median(run[measure] for run in times[side]) for side in times}
            line = "%-20s %6d %5s" % (corpus, files, kind)
            for side in sides:
                line += " %10.2f" % median[side]
            line += " %12.2f" % median["pillow"]
            for side in sides:
                line += " %15.2f" % (median[side] / median["pillow"])
            print(line)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
