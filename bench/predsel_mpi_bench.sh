#!/usr/bin/env bash
# predsel hitrate shared among processes by mpirun: every subset of p = 18
# predictors, N = 1000 subjects (gen_predsel, fixed seed), one thread per
# process.  One process alone (the build without MPI) against mpirun -n 2
# and -n 4 of the MPI build, and beside them one process on four threads,
# what four cores of the machine give at the time; for each, the median wall time of five whole
# runs (mpirun's start included) and the fastest, the peak resident memory
# of the largest process, the speed-up of the median over one process's,
# and whether the report is the same bytes.  The cases take turns run by run, so that a change in the
# machine's load falls on each of them alike.  Needs the MPI build:
# MPI_BIN, which bench/run exports when build/bench-mpi exists
# (bench/run --mpi builds it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
if [ -z "${MPI_BIN:-}" ]; then
  echo "predsel on several processes: skipped, no MPI build (bench/run --mpi builds one)"
  exit 0
fi
runs=5
# OpenMPI refuses to start processes as root unless told.
if [ "$(id -u)" -eq 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
p=18 n=1000
"$BIN/gen_predsel" "$p" 2 "$n" "$work/HITBENCH.csv"
search="hitrate HITBENCH.csv --group group --threads 1 --quiet"
labels=("1 process" "mpirun -n 2" "mpirun -n 4" "1 process, 4 threads")
commands=("'$BIN/predsel' $search" "mpirun -q -n 2 '$MPI_BIN/predsel' $search"
  "mpirun -q -n 4 '$MPI_BIN/predsel' $search" "'$BIN/predsel' ${search/--threads 1/--threads 4}")

# The report of each case, against the one process's.
same=()
for c in "${!commands[@]}"; do
  (cd "$work" && bash -c "${commands[$c]}" >"report$c.txt" 2>/dev/null)
  if cmp -s "$work/report0.txt" "$work/report$c.txt"; then same+=(yes); else same+=(no); fi
done

declare -A times peak
for ((r = 0; r < runs; r++)); do
  for c in "${!commands[@]}"; do
    measure "$work" 1 true "${commands[$c]} 2>/dev/null"
    times[$c]="${times[$c]:-} $MEDIAN_US"
    ((PEAK_KB > ${peak[$c]:-0})) && peak[$c]=$PEAK_KB
  done
done

printf '%-9s %-32s %10s %10s %12s %9s %5s\n' program case "median ms" "fastest ms" "peak RSS KB" speed-up same
for c in "${!commands[@]}"; do
  median=$(printf '%s\n' ${times[$c]} | sort -n | sed -n "$((runs / 2 + 1))p")
  fastest=$(printf '%s\n' ${times[$c]} | sort -n | head -n 1)
  [ "$c" -eq 0 ] && alone=$median
  awk -v c="p=$p N=$n, ${labels[$c]}" -v us="$median" -v best="$fastest" -v kb="${peak[$c]}" -v alone="$alone" \
    -v same="${same[$c]}" \
    'BEGIN { printf "%-9s %-32s %10.0f %10.0f %12d %9.2f %5s\n", "predsel", c, us / 1000, best / 1000, kb, alone / us, same }'
done
