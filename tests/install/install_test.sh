#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR installs exactly the programs, one
# manual page per page in docs/man, the manual (README.md, docs/*.md and
# its pictures) and
# the examples, laid out as in the tree, and nothing else; the installed
# programs answer --version and run their examples from the installed data.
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
  (cd "$source/docs/man" && for page in *.1; do echo "usr/share/man/man1/$page"; done)
  echo usr/share/doc/predsel/README.md
  (cd "$source/docs" && for page in *.md; do echo "usr/share/doc/predsel/docs/$page"; done)
  (cd "$source" && find examples docs/images -type f | sed 's|^|usr/share/doc/predsel/|')
} | LC_ALL=C sort > "$scratch/expected"
(cd "$scratch/root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) > "$scratch/installed"

if ! diff -u "$scratch/expected" "$scratch/installed"; then
  echo "the installed files (+) differ from the expected ones (-)" >&2
  exit 1
fi
for program in "$@"; do
  [ -x "$scratch/root/usr/bin/$program" ] || { echo "usr/bin/$program is not executable" >&2; exit 1; }
done
# The manual is installed as it is in the tree.
(cd "$source" && for file in README.md docs/*.md docs/man/*.1; do
  target=usr/share/doc/predsel/$file
  case $file in docs/man/*) target=usr/share/man/man1/${file##*/} ;; esac
  cmp -s "$file" "$scratch/root/$target" || { echo "$target differs from $file" >&2; exit 1; }
done)
echo "installed $(wc -l < "$scratch/installed") files as expected"
check_versions "$scratch/root/usr/bin" "$version" "$@"
run_examples "$scratch/root/usr/bin" "$scratch/root/usr/share/doc/predsel/examples" "$scratch"
