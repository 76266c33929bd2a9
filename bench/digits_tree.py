#!/usr/bin/env python3
"""Writes the 1 797 handwritten digits that scikit-learn carries (Debian's
python3-sklearn; 8 x 8 pictures, 17 grey levels) as a picture tree for
prepare: OUT/<digit>/<n>.png, 32 x 32, dark strokes on white. A data set the
feature sets were not chosen on, in other hands and at another scale.
  bench/digits_tree.py OUT
"""
import os
import sys

import numpy as np
from PIL import Image
from sklearn.datasets import load_digits


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench/digits_tree.py OUT")
    out = sys.argv[1]
    digits = load_digits()
    for n, (picture, digit) in enumerate(zip(digits.images, digits.target)):
        folder = os.path.join(out, str(digit))
        os.makedirs(folder, exist_ok=True)
        grey = (255 - picture * 255 / 16).astype(np.uint8)
        Image.fromarray(grey, "L").resize((32, 32), Image.BILINEAR).save(
            os.path.join(folder, f"{n:04d}.png"))
    print(f"{len(digits.images)} pictures in {out}")


if __name__ == "__main__":
    main()
