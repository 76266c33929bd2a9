#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it with lintian (an
# error fails), installs it with dpkg, runs each program's help (status 32),
# shows its manual page and loads its completion, removes the package and
# checks that none of its files is left. Installs system-wide: run as root or
# with sudo.
# Usage: tools/package_check.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# cpack's Depends: dpkg-shlibdeps (dpkg-dev) and file; lintian; bash-completion
# to load the installed completion.
tools/install_packages.sh dpkg-dev file lintian bash-completion
# The MPI program's help, run as root without mpirun.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

echo "== package"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "cpack made ${#debs[@]} packages, not one"; exit 1; }
deb=${debs[0]}
package=$(dpkg-deb -f "$deb" Package)
echo "$(basename "$deb"):"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends | sed 's/^/  /'
# Depends comes from the libraries the programs link, LIBLINEAR among them.
dpkg-deb -f "$deb" Depends | grep -q 'liblinear' ||
  { echo "the package does not depend on LIBLINEAR's library"; exit 1; }

echo "== lintian"
lintian --fail-on error "$deb"

echo "== install"
# A copy left by an earlier run that stopped halfway would hide files that
# the removal leaves behind.
"${as_root[@]}" dpkg -r "$package" >/dev/null 2>&1 || true
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
for file in $files; do
  [ ! -e "$file" ] || { echo "$file exists before the package is installed"; exit 1; }
done
"${as_root[@]}" dpkg -i "$deb"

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

echo "== remove"
"${as_root[@]}" dpkg -r "$package"
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
case $status in
  "" | not-installed) ;;
  *) echo "$package is still known to dpkg as $status"; failed=1 ;;
esac
for file in $files; do
  [ ! -e "$file" ] || { echo "left behind: $file"; failed=1; }
done
left=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); print $6 }' | grep "$package" || true)
for folder in $left; do
  [ ! -e "$folder" ] || { echo "left behind: $folder"; failed=1; }
done
[ $failed -eq 0 ] && echo "== package check passed"
exit $failed
