#!/usr/bin/env bash
# Every program has a manual page, and every page in docs/man formats without
# a single warning, has the sections a reader looks for, and names the
# project's version.
#   man_pages_test.sh SOURCE_DIR VERSION PROGRAM...
set -uo pipefail
source=$1 version=$2
shift 2
failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8 MANWIDTH=80

for program in "$@"; do
  [ -f "$source/docs/man/$program.1" ] || fail "$program has no manual page docs/man/$program.1"
done

for page in "$source"/docs/man/*.1; do
  name=$(basename "$page" .1)
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name.1: warnings while formatting:"$'\n'"$warnings"
  [ -n "$(man -l "$page" 2>/dev/null)" ] || fail "$name.1: formats to nothing"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qE "^\.SH \"?$section\"?$" "$page" || fail "$name.1: no section $section"
  done
  grep -qE '^\.SH "?(OPTIONS|DIALOGUE)"?$' "$page" || fail "$name.1: neither OPTIONS nor DIALOGUE"
  upper=$(echo "$name" | tr '[:lower:]' '[:upper:]')
  grep -qE "^\.TH $upper 1 .*\"predsel $version\"" "$page" || fail "$name.1: .TH does not name $upper, section 1, predsel $version"
  stale=$(grep -oE '\(predsel\) [0-9][0-9.]*' "$page" | grep -vxF "(predsel) $version")
  [ -z "$stale" ] || fail "$name.1: another version than $version: $stale"
done

[ "$failures" -eq 0 ] && echo "manual pages formatted without a warning"
exit $((failures > 0))
