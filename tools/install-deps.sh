#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages.
set -euo pipefail
# liblinear-tools lets the tests check model files against LIBLINEAR's own
# programs; clang builds the fuzz targets; clang-format checks the layout of
# the sources; python3-pil (Pillow for /usr/bin/python3) and imagemagick
# write and read the BMP files that the BMP tests cross-check.
packages=(build-essential cmake liblinear-dev liblinear-tools libgtest-dev libbenchmark-dev
          clang clang-format zlib1g-dev python3-pil imagemagick)
# The demo's data set.
packages+=(dataset-fashion-mnist)
# The manual pages' tests (man, groff) and tools/package_check.sh: dpkg-dev
# for the package's Depends (dpkg-shlibdeps), lintian, and bash-completion to
# load the installed completion.
packages+=(man-db groff-base dpkg-dev lintian bash-completion)
# prepare's decoders (libspng, TurboJPEG, giflib, libtiff, libwebp); OpenCV
# writes pictures for its tests and the converter; its benchmark's peers.
packages+=(libspng-dev libturbojpeg0-dev libgif-dev libtiff-dev libwebp-dev libopencv-dev
           python3-opencv python3-numpy)
# Open MPI: classify-mpi and its tests under mpirun.
packages+=(openmpi-bin libopenmpi-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# env after sudo: sudo drops DEBIAN_FRONTEND from the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
