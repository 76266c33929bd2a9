#!/usr/bin/env bash
# The options of a program as its help lists them, as its manual page lists
# them and as its completion offers them are the same: each name, and whether
# it takes a value. classify's help lists its first options only; an option
# that the page or the completion names beyond the help counts when the
# program takes it as they say: alone, one that takes a value is refused for
# the missing value (status 2), a switch is not unknown (status 1).
# Usage: options_in_step_test.sh PROGRAM_BINARY PAGE COMPLETION PROGRAM_NAME
set -euo pipefail
binary=$1 page=$2 completion=$3 name=$4

# Help lines of option names read "-d <value>, --data_set <value> [required]".
status=0
help=$("$binary" --help) || status=$?
if [ "$status" -ne 32 ]; then
  echo "$binary --help: exit status $status, not 32"
  exit 1
fi
from_help=$(grep -E '^-[-]?[A-Za-z]' <<<"$help" | tr ',' '\n' | sed -E 's/\[required\]//' |
  awk 'NF { print $1, (NF > 1 ? "value" : "switch") }' | sort)

# The page's option list: the tag line after each .TP of the OPTIONS section,
# such as '.BR \-d ", " \-\-data_set " \fIlist\fR"'; a value is in italics.
from_page=$(awk '/^\.SH /{ in_options = ($2 == "OPTIONS") } in_options && tag { print; tag = 0 }
                 in_options && /^\.TP/ { tag = 1 }' "$page" |
  sed -e 's/\\-/-/g' | while IFS= read -r line; do
    kind=switch
    [[ $line == *'\fI'* ]] && kind=value
    grep -oE '(^|[ "])--?[A-Za-z0-9_-]+' <<<"${line#.* }" | tr -d ' "' |
      while read -r option; do echo "$option $kind"; done
  done | sort)

from_completion=$(bash -c 'source "$1"; _small_image_classifier_options "$2"' _ "$completion" "$name" |
  awk '{ print $1, (NF > 1 ? "value" : "switch") }' | sort)

# Usage: taken_as OPTION KIND; true when the program takes the option so.
taken_as() {
  local probe=0
  "$binary" "$1" >/dev/null 2>&1 || probe=$?
  if [ "$2" = value ]; then [ "$probe" -eq 2 ]; else [ "$probe" -ne 1 ] && [ "$probe" -ne 2 ]; fi
}
beyond_help=$(comm -13 <(echo "$from_help") <(sort -u <(echo "$from_page") <(echo "$from_completion")))
while read -r option kind; do
  [ -n "$option" ] || continue
  if taken_as "$option" "$kind"; then
    from_help=$(printf '%s\n%s %s\n' "$from_help" "$option" "$kind" | sort)
  fi
done <<<"$beyond_help"

if [ -z "$from_help" ]; then
  echo "no options found in the help of $binary"
  exit 1
fi
failed=0
# Usage: compare_with_help SOURCE OPTIONS
compare_with_help() {
  if [ "$from_help" != "$2" ]; then
    echo "$name: the $1 does not list the options of the help (< help, > $1):"
    diff <(echo "$from_help") <(echo "$2") || true
    failed=1
  fi
}
compare_with_help page "$from_page"
compare_with_help completion "$from_completion"
exit $failed
