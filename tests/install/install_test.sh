#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR installs exactly the programs, one
# compressed manual page per page in docs/man, the manual (README.md,
# docs/*.md and its pictures), the examples, laid out as in the tree, the
# copyright file and the changelog (and the Python module, when it is built:
# PREDSEL_INSTALLED_MODULE names its files), and nothing else; the installed programs
# answer --version and run their examples from the installed data.  Under
# another prefix, the manual pages name that prefix's documentation folder.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM...
set -euo pipefail
shopt -s nullglob
source "$(dirname "$0")/installed_programs.sh"
fail() { echo "$*" >&2; exit 1; }
build=$1 source=$2 version=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null

{
  for program in "$@"; do echo "usr/bin/$program"; done
  (cd "$source/docs/man" && for page in *.1; do echo "usr/share/man/man1/$page.gz"; done)
  echo usr/share/doc/predsel/README.md
  echo usr/share/doc/predsel/copyright
  echo usr/share/doc/predsel/changelog.gz
  (cd "$source/docs" && for page in *.md; do echo "usr/share/doc/predsel/docs/$page"; done)
  (cd "$source" && find examples docs/images -type f | sed 's|^|usr/share/doc/predsel/|')
  for file in ${PREDSEL_INSTALLED_MODULE:-}; do echo "usr/$file"; done
} | LC_ALL=C sort > "$scratch/expected"
(cd "$scratch/root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) > "$scratch/installed"

if ! diff -u "$scratch/expected" "$scratch/installed"; then
  echo "the installed files (+) differ from the expected ones (-)" >&2
  exit 1
fi
for program in "$@"; do
  [ -x "$scratch/root/usr/bin/$program" ] || { echo "usr/bin/$program is not executable" >&2; exit 1; }
done
# The manual is installed as it is in the tree, the manual pages compressed
# (and under /usr naming /usr/share/doc/predsel, as in the tree).
(cd "$source" && for file in README.md docs/*.md; do
  cmp -s "$file" "$scratch/root/usr/share/doc/predsel/$file" || fail "usr/share/doc/predsel/$file differs from $file"
done
for page in docs/man/*.1; do
  target=usr/share/man/man1/${page##*/}.gz
  gzip -t "$scratch/root/$target" || fail "$target is not compressed"
  zcat "$scratch/root/$target" | cmp -s "$page" - || fail "$target differs from $page"
done)
echo "installed $(wc -l < "$scratch/installed") files as expected"

# Under a prefix of one's own, each manual page names the documentation
# folder there: FILES, the examples and SEE ALSO.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for page in "$source"/docs/man/*.1; do
  name=$(basename "$page")
  text=$(zcat "$prefix/share/man/man1/$name.gz")
  if grep -q /usr/share/doc/predsel <<<"$text"; then fail "$name under $prefix still names /usr/share/doc/predsel"; fi
  files=$(sed -n '/^\.SH FILES/,/^\.SH /p' <<<"$text")
  seeAlso=$(sed -n '/^\.SH "\{0,1\}SEE ALSO/,$p' <<<"$text")
  grep -qF "$prefix/share/doc/predsel" <<<"$seeAlso" || fail "$name: SEE ALSO does not name $prefix/share/doc/predsel"
  if [ "$name" = predsel.1 ]; then
    grep -qF "$prefix/share/doc/predsel/examples/data" <<<"$files" ||
      fail "predsel.1: FILES does not name $prefix/share/doc/predsel/examples/data"
  fi
  MANWIDTH=200 man -l "$prefix/share/man/man1/$name.gz" 2>/dev/null | grep -qF "$prefix/share/doc/predsel" ||
    fail "$name: the formatted page does not name $prefix/share/doc/predsel"
done
echo "under $prefix the manual pages name $prefix/share/doc/predsel"
check_versions "$scratch/root/usr/bin" "$version" "$@"
run_examples "$scratch/root/usr/bin" "$scratch/root/usr/share/doc/predsel/examples" "$scratch"
