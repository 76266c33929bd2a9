#!/usr/bin/env bash
# cmake --install into an empty prefix gives every program, its manual page
# and its completion, the README with the documents it links to, and nothing
# else: no tools, no tests, no libraries.
# Usage: install_test.sh BUILD_FOLDER PACKAGE_NAME PROGRAM...
set -euo pipefail
build=$1 package=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() {
  echo "$*"
  failed=1
}
expected_bin=$(printf '%s ' "$@" | xargs -n 1 | sort | xargs)
found_bin=$(find "$prefix/bin" -mindepth 1 -printf '%f\n' | sort | xargs)
[ "$expected_bin" = "$found_bin" ] || fail "bin/ holds '$found_bin', not '$expected_bin'"
for program in "$@"; do
  page=$prefix/share/man/man1/$program.1.gz
  if ! gzip -t "$page" 2>/dev/null; then
    fail "no gzipped manual page $page"
  elif [ "$(MANPATH=$prefix/share/man man -w "$program")" != "$page" ]; then
    fail "man does not find the page of $program in $prefix/share/man"
  fi
  completion=$prefix/share/bash-completion/completions/$program
  bash -c 'source "$1" && complete -p "$2"' _ "$completion" "$program" >/dev/null 2>&1 ||
    fail "$completion does not register a completion for $program"
done
doc=$prefix/share/doc/$package
for file in README.md copyright changelog.Debian.gz; do
  [ -f "$doc/$file" ] || fail "no $doc/$file"
done
# The README's links into the source tree land in the installed documents.
while IFS= read -r link; do
  [ -e "$doc/$link" ] || fail "the README links to $link, not installed beside it"
done < <(grep -oE '\]\([^)#:]+\)' "$doc/README.md" | sed -E 's/^\]\((.*)\)$/\1/' | sort -u)
unexpected=$(find "$prefix" -mindepth 1 -maxdepth 2 -printf '%P\n' | sort |
  grep -vxE '(bin|bin/.*|share|share/man|share/bash-completion|share/doc)' || true)
[ -z "$unexpected" ] || fail "installed beyond bin/ and share/{man,bash-completion,doc}: $unexpected"
exit $failed
