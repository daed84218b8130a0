#!/usr/bin/env bash
# `cpack -G DEB` builds the package predsel from the build tree, with its
# shared-library dependencies declared (libcsv among them, for predsel);
# unpacked into a scratch root, every program answers --version and runs
# its example from the installed data.
#   package_test.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
source "$(dirname "$0")/installed_programs.sh"
build=$1 version=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
package=$(ls "$scratch"/package/predsel_"$version"_*.deb) || fail "no package predsel_${version}_*.deb"

[ "$(dpkg-deb -f "$package" Package)" = predsel ] || fail "wrong package name"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb -f "$package" Depends)
# Built with the Python module, the package ships it and depends on the
# interpreter it was built for.
if [ -n "${PREDSEL_INSTALLED_MODULE:-}" ]; then
  contents=$(dpkg-deb -c "$package")
  for file in $PREDSEL_INSTALLED_MODULE; do
    grep -q "\./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
  done
  echo "$depends" | grep -q 'python3-numpy' || fail "the package does not depend on python3-numpy"
fi
# PLplot's library is linked; its cairo driver, which draws the PNG
# pictures, is a module it loads, so the package names it itself.
for library in libc6 libcsv libplplot plplot-driver-cairo; do
  case $depends in *"$library"*) ;; *) fail "Depends does not name $library: '$depends'" ;; esac
done

root="$scratch/root"
dpkg -x "$package" "$root"
bin="$root/usr/bin"
examples="$root/usr/share/doc/predsel/examples"

# Debian's files beside the manual: the copyright file in the
# machine-readable format, the changelog of this version and the manual
# pages, compressed.
doc="$root/usr/share/doc/predsel"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "usr/share/doc/predsel/copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no licence"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^predsel ($version) " || fail "the changelog is not of $version"
for program in "$@"; do
  gzip -t "$root/usr/share/man/man1/$program.1.gz" || fail "usr/share/man/man1/$program.1.gz is not compressed"
done
echo "the package holds its copyright file, its changelog and compressed manual pages"

check_versions "$bin" "$version" "$@"
run_examples "$bin" "$examples" "$scratch"

# The installed predsel draws both kinds of picture.
mkdir "$scratch/pictures"
(cd "$scratch/pictures" && "$bin/predsel" allsubsets "$examples/data/iris.csv" --group species --quiet \
  --plot iris.png -o report.txt && "$bin/predsel" allsubsets "$examples/data/iris.csv" --group species --quiet \
  --plot iris.svg -o report2.txt) || fail "predsel --plot failed"
[ "$(head -c 8 "$scratch/pictures/iris.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "predsel --plot iris.png wrote no PNG"
grep -q '<svg' "$scratch/pictures/iris.svg" || fail "predsel --plot iris.svg wrote no SVG"
echo "predsel draws SVG and PNG pictures"
