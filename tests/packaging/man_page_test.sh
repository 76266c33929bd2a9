#!/usr/bin/env bash
# A manual page renders without a single warning, through man as a reader
# meets it and through groff with every warning switched on.
# Usage: man_page_test.sh PAGE
set -euo pipefail
page=$1
export LC_ALL=C.UTF-8 MANWIDTH=80
warnings=$( {
  man --warnings -l "$page" >/dev/null
  groff -man -ww -z "$page"
} 2>&1)
if [ -n "$warnings" ]; then
  printf '%s: warnings:\n%s\n' "$page" "$warnings"
  exit 1
fi
