#!/usr/bin/env bash
# Debian's lintian finds no error in the package `cpack -G DEB` builds from
# the build tree; its warnings are listed.
#   lintian_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian is not installed (Debian's lintian; scripts/install-deps installs it)"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
package=$(ls "$scratch"/package/predsel_"$version"_*.deb) || fail "no package predsel_${version}_*.deb"
status=0
lintian --fail-on error --tag-display-limit 0 "$package" >"$scratch/lintian.log" 2>&1 || status=$?
grep -E '^[EW]: ' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors on $(basename "$package") (exit status $status)"
echo "lintian: no errors, $(grep -c '^W: ' "$scratch/lintian.log" || true) warnings on $(basename "$package")"
