#!/usr/bin/env bash
# R CMD check of the source package, offline and without the LaTeX manual.
# Passes with no ERROR and no WARNING but the one R gives on
# -ffp-contract=off, which keeps the command's arithmetic (no fused
# multiply-add); the NOTEs and that WARNING are printed.
#   check_package.sh TARBALL WORKDIR
set -euo pipefail
tarball=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
status=0
# In a locale that is not UTF-8 the check of a UTF-8 package switches to
# en_US.UTF-8, and warns where that locale is not generated (a fresh
# Debian has none but C.UTF-8, which every glibc has built in).
LANG=C.UTF-8 LC_ALL=C.UTF-8 _R_CHECK_CRAN_INCOMING_=false _R_CHECK_FORCE_SUGGESTS_=false \
  MAKEFLAGS="-j${PREDSEL_R_JOBS:-8}" R CMD check --no-manual --no-build-vignettes "$tarball" >check.log 2>&1 || status=$?
log=predsel.Rcheck/00check.log
[ -f "$log" ] || { cat check.log; exit 1; }
grep -E '\.\.\. (WARNING|NOTE|ERROR)' -A4 "$log" || true
grep -E '^Status:' "$log"
[ $status -eq 0 ] || { cat check.log; exit 1; }
if grep -q '\.\.\. ERROR' "$log"; then exit 1; fi
warnings=$(grep -E '\.\.\. WARNING' "$log" | grep -v 'checking compilation flags in Makevars' || true)
[ -z "$warnings" ] || { echo "unexpected warnings: $warnings"; exit 1; }
if grep -A3 'checking compilation flags in Makevars ... WARNING' "$log" | grep -E "^  -" | grep -vq -- '-ffp-contract=off'; then
  echo "a non-portable flag besides -ffp-contract=off"; exit 1
fi
