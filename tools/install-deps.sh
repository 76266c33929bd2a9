#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, and
# nothing else: the demo's data set, the package check's lintian and the
# benchmarks' peers are installed by those scripts themselves.
set -euo pipefail
# liblinear-tools lets the tests check model files against LIBLINEAR's own
# programs; clang builds the fuzz targets; clang-format checks the layout of
# the sources; python3-pil (Pillow for /usr/bin/python3) and imagemagick
# write and read the BMP files that the BMP tests cross-check.
packages=(build-essential cmake pkgconf liblinear-dev liblinear-tools libgtest-dev clang
          clang-format zlib1g-dev python3-pil imagemagick)
# The manual pages' tests: man and groff.
packages+=(man-db groff-base)
# prepare's decoders, whose encoders also write the tests' pictures: libspng,
# TurboJPEG (and libjpeg's interface of the same library, which libtiff-dev
# brings anyway), giflib, libtiff, libwebp.
packages+=(libspng-dev libturbojpeg0-dev libjpeg-dev libgif-dev libtiff-dev libwebp-dev)
# Open MPI: classify-mpi and its tests under mpirun.
packages+=(openmpi-bin libopenmpi-dev)
# classify-mpi on two hosts of network namespaces (tools/cluster_check.sh):
# ip for the namespaces and the veth pair, an sshd on each host.
packages+=(iproute2 openssh-server)
"$(dirname "$0")/install_packages.sh" "${packages[@]}"
