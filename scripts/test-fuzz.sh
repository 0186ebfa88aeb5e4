#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for a bounded
# time over its committed seed corpus and what earlier runs in the same build
# folder found.  A crash, a sanitizer report, a leak or a broken invariant
# fails the run and leaves the input under build/fuzz/work/TARGET/artifacts.
#   scripts/test-fuzz.sh [SECONDS_PER_TARGET]     (default 30)
# With VELKOR_WERROR=ON (as the test command runs it) a warning is an error.
# A crashing input replays with:  PROGRAM ARTIFACT (the programs are listed in
# build/fuzz/fuzz_targets.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD:-build/fuzz}
jobs=$(bash scripts/jobs.sh)

cmake --preset fuzz -B "$build" -DVELKOR_WERROR="${VELKOR_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" --target velkor_fuzz_targets
# The one list of the fuzz targets, written by the build: name, program and
# seed corpus on each line, separated by tabs.
mapfile -t targets <"$build/fuzz_targets.txt"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

for t in "${targets[@]}"; do
  IFS=$'\t' read -r name program seeds <<<"$t"
  work=$build/work/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "-- $name for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$seeds" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "test-fuzz: $name failed; its input is in $work/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/log")
  echo "-- $name passed: ${runs:-?} inputs, peak RSS ${rss:-?} MB"
done
echo "fuzz: all ${#targets[@]} targets passed, ${seconds} s each"
