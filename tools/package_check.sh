#!/usr/bin/env bash
# Builds the Debian packages from a build folder (small-image-classifier, and
# small-image-classifier-mpi where the build makes classify-mpi), checks each
# with lintian (an error or a warning fails), installs them with apt, runs
# each program's help (status 32), shows its manual page and loads its
# completion, trains and predicts with classify-mpi under mpirun, removes the
# packages and checks that none of their files is left. Installs
# system-wide: run as root or with sudo.
# Usage: tools/package_check.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# cpack's Depends: dpkg-shlibdeps (dpkg-dev) and file; lintian; bash-completion
# to load the installed completion.
tools/install_packages.sh dpkg-dev file lintian bash-completion
# The MPI program as root: its help without mpirun, and mpirun itself.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

echo "== packages"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
expected=(small-image-classifier)
[ ! -x "$build/bin/classify-mpi" ] || expected+=(small-image-classifier-mpi)
debs=()
for package in "${expected[@]}"; do
  found=("$build/${package}_"*.deb)
  [ -f "${found[0]}" ] || { echo "cpack made no package $package"; exit 1; }
  debs+=("${found[0]}")
done
made=("$build"/*.deb)
[ ${#made[@]} -eq ${#expected[@]} ] ||
  { echo "cpack made ${#made[@]} packages, not ${#expected[@]}: ${made[*]}"; exit 1; }
for deb in "${debs[@]}"; do
  echo "$(basename "$deb"):"
  dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends | sed 's/^/  /'
done
# Depends: the BLAS that LIBLINEAR (linked into the programs) calls, and
# prepare's C++ runtime; the MPI package also the programs' package of its
# very version, mpirun and Open MPI's library.
for needed in libblas3 libstdc++6; do
  dpkg-deb -f "${debs[0]}" Depends | grep -q "$needed" ||
    { echo "${expected[0]} does not depend on $needed"; exit 1; }
done
if dpkg-deb -f "${debs[0]}" Depends | grep -q 'mpi'; then
  echo "${expected[0]} depends on Open MPI"
  exit 1
fi
if [ ${#debs[@]} -eq 2 ]; then
  version=$(dpkg-deb -f "${debs[0]}" Version)
  depends=$(dpkg-deb -f "${debs[1]}" Depends)
  for needed in "${expected[0]} (= $version)" openmpi-bin libopenmpi3; do
    grep -qF "$needed" <<<"$depends" || { echo "${expected[1]} does not depend on $needed"; exit 1; }
  done
fi

echo "== lintian"
# A warning fails too, but for the one of every first upload: it closes no
# bug asking for the package, as these are not made for Debian's archive.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "${debs[@]}"

echo "== install"
# Copies left by an earlier run that stopped halfway would hide files that
# the removal leaves behind.
"${as_root[@]}" dpkg -r "${expected[@]}" >/dev/null 2>&1 || true
files=$(for deb in "${debs[@]}"; do
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'
done)
for file in $files; do
  [ ! -e "$file" ] || { echo "$file exists before the packages are installed"; exit 1; }
done
# Through apt, which brings what the packages depend on.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "${debs[@]}"

failed=0
programs=$(grep '^/usr/bin/' <<<"$files" | xargs -n 1 basename)
for program in $programs; do
  status=0
  "$program" --help >/dev/null || status=$?
  [ "$status" -eq 32 ] || { echo "$program --help: exit status $status, not 32"; failed=1; }
  MANWIDTH=80 man -P cat "$program" 2>&1 | grep -q "^NAME" ||
    { echo "man $program shows no page"; failed=1; }
  # bash-completion loads a program's completion when it is first completed
  # (and answers 124: "completion loaded, try again").
  bash -c 'source /usr/share/bash-completion/bash_completion; _completion_loader "$1"
           complete -p "$1"' _ "$program" 2>/dev/null | grep -q _small_image_classifier ||
    { echo "bash-completion finds no completion for $program"; failed=1; }
  echo "  $program: help, manual page and completion checked"
done

if [ ${#debs[@]} -eq 2 ]; then
  # Two processes over TCP, as classify-mpi's tests start it, on a small
  # synthetic set: a model, then a label for every test picture.
  [ -x "$build/bin/make_demo_set" ] || cmake --build "$build" --target make_demo_set >/dev/null
  work=$(mktemp -d)
  "$build/bin/make_demo_set" "$work/set" 6 2 >/dev/null
  mpirun=(mpirun --allow-run-as-root --oversubscribe --mca btl tcp,self -np 2 classify-mpi)
  if "${mpirun[@]}" -t -d "$work/set/train.txt" -m "$work/model.txt" >"$work/train.log" 2>&1 &&
    "${mpirun[@]}" -p -d "$work/set/test.txt" -m "$work/model.txt" -l "$work/predicted.txt" \
      >"$work/predict.log" 2>&1 &&
    [ "$(wc -l <"$work/predicted.txt")" -eq "$(wc -l <"$work/set/test.txt")" ]; then
    echo "  mpirun -np 2 classify-mpi: trained and predicted"
  else
    echo "mpirun -np 2 classify-mpi failed:"
    cat "$work"/*.log
    failed=1
  fi
  rm -rf "$work"
fi

echo "== remove"
"${as_root[@]}" dpkg -r "${expected[@]}"
for package in "${expected[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  case $status in
    "" | not-installed) ;;
    *) echo "$package is still known to dpkg as $status"; failed=1 ;;
  esac
done
for file in $files; do
  [ ! -e "$file" ] || { echo "left behind: $file"; failed=1; }
done
left=$(for deb in "${debs[@]}"; do
  dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); print $6 }'
done | grep 'small-image-classifier' || true)
for folder in $left; do
  [ ! -e "$folder" ] || { echo "left behind: $folder"; failed=1; }
done
[ $failed -eq 0 ] && echo "== package check passed"
exit $failed
