#!/usr/bin/env bash
# hitrankr: p = 8, 10, 12, 14 predictors with N = 200 and 1000 subjects (two
# equal groups, no forced variables, equal priors).  For each case: the
# median wall time of seven whole runs (console redirected), the peak
# resident memory, the time per subset and per subject evaluated (one
# subject's leave-one-out score in one subset).  Expects BIN (bench/run
# exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

printf '%-9s %-16s %12s %12s %16s %16s\n' program case "median ms" "peak RSS KB" "us per subset" "ns per subject"
for p in 8 10 12 14; do
  for n in 200 1000; do
    (cd "$work" && "$BIN/gen_hitrankr" "$p" "$n")
    measure "$work" "$runs" true "'$BIN/hitrankr' <HITBENCH.ANS"
    median=$MEDIAN_US peak=$PEAK_KB
    subsets=$(((1 << p) - 1))
    awk -v p="$p" -v n="$n" -v us="$median" -v kb="$peak" -v s="$subsets" \
      'BEGIN { printf "%-9s %-16s %12.2f %12d %16.2f %16.2f\n", "hitrankr", "p=" p " N=" n, us / 1000, kb, us / s, us * 1000 / (s * n) }'
  done
done
