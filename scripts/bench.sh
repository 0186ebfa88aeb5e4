#!/usr/bin/env bash
# Builds the benchmarks and runs them; each program prints, after its own
# run, a table of ratios taken from the medians of that run.  Extra
# arguments go to every benchmark program (for example
# --benchmark_repetitions=9).  The full output of each program is kept in
# build/bench/PROGRAM.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/bench
cmake --preset native -B "$build" -DVELKOR_BENCH=ON >/dev/null
programs=(fht_bench fht_kernel_bench load_bench paint_bench)
[ -f bench/fht_any_bench.cpp ] && programs+=(fht_any_bench)
cmake --build "$build" -j "$(bash scripts/jobs.sh)" --target "${programs[@]}" >/dev/null

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
common=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1)
for program in "${programs[@]}"; do
  echo
  echo "== $program"
  "$build/bench/$program" "${common[@]}" "$@" >"$build/$program.log" 2>&1
  if grep -q '^-- ratios$' "$build/$program.log"; then
    sed -n '/^-- ratios$/,$p' "$build/$program.log" | tail -n +2
  elif grep -q '^pair ' "$build/$program.log"; then
    # Its own table after the run, which begins with a header row.
    sed -n '/^pair /,$p' "$build/$program.log"
  else
    cat "$build/$program.log"
  fi
done
