#!/usr/bin/env bash
# Takes a screenshot of the demo's report page (build/demo/report.html, made
# by tools/demo.sh) with headless Chromium, into docs/report.png. Not part of
# the tests; installs Debian's chromium when it is missing.
#   tools/screenshot_report.sh [PAGE] [PNG]
set -euo pipefail
cd "$(dirname "$0")/.."
page=$(realpath "${1:-build/demo/report.html}")
png=${2:-docs/report.png}
[ -f "$page" ] || { echo "No report page at $page: run tools/demo.sh first." >&2; exit 1; }

tools/install_packages.sh chromium

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# A throwaway profile and no background traffic: the page is a local file.
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --screenshot="$(realpath -m "$png")" --window-size=1200,1600 \
  "file://$page"
echo "Screenshot of $page in $png"
