#!/usr/bin/env bash
# The branch-and-bound ranking by Wilks' lambda, engine level (bound_driver):
# the breast cancer data (P = 30, G = 2, the ten best of every size) and
# synthetic data from gen_grouped_csv (P = 40, G = 3, N = 600 and P = 60,
# G = 4, N = 800, the ten best of sizes 1..10), on one thread and on every
# core.  For each case: the median time of five searches in one process
# (reading the file and forming W and T not included), the peak resident
# memory, the subsets whose ratio was estimated and the time per such
# subset.  A case that runs past its time limit says so.  Expects BIN
# (bench/run exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

cores=$(nproc)
"$BIN/gen_grouped_csv" 40 3 600 >"$work/p40.csv"
"$BIN/gen_grouped_csv" 60 4 800 >"$work/p60.csv"

printf '%-7s %-30s %8s %12s %12s %12s %14s\n' program case threads "median ms" "peak RSS KB" visited "ns per visit"
run_case() {
  local name=$1 file=$2 best=$3 max=$4 limit=$5 threads
  for threads in 1 "$cores"; do
    if timeout "$limit" /usr/bin/time -f %M -o "$work/.rss" \
      "$BIN/bound_driver" "$file" "$6" "$best" "$max" "$threads" 5 >"$work/out"; then
      awk -v name="$name" -v t="$threads" -v kb="$(tail -n 1 "$work/.rss")" '
        /^nodes/ { visited = $4 }
        /^median/ { ms = $2 * 1000 }
        END { printf "%-7s %-30s %8d %12.1f %12d %12d %14.1f\n", "bound", name, t, ms, kb, visited, ms * 1e6 / visited }
      ' "$work/out"
    else
      printf '%-7s %-30s %8d %12s\n' bound "$name" "$threads" "over ${limit}"
    fi
  done
}
run_case "wdbc P=30 G=2 best 10, all" examples/data/wdbc.csv 10 0 60s diagnosis
run_case "P=40 G=3 N=600 best 10, 1..10" "$work/p40.csv" 10 10 300s group
run_case "P=60 G=4 N=800 best 10, 1..10" "$work/p60.csv" 10 10 600s group
