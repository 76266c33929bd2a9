#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, without the
# packages they only recommend, with sudo when not run as root. Every script
# that needs packages names its own: tools/install-deps.sh those of the build
# and the tests, tools/demo.sh the data set, tools/package_check.sh lintian,
# each benchmark script its peers.
# Usage: tools/install_packages.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# env after sudo: sudo drops DEBIAN_FRONTEND from the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "${missing[@]}"
