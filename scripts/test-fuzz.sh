#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for a bounded
# time over its committed seed corpus and what earlier runs in the same build
# folder found.  A crash, a sanitizer report, a leak or a broken invariant
# fails the run and leaves the input under build/fuzz/work/TARGET/artifacts.
#   scripts/test-fuzz.sh [SECONDS_PER_TARGET]     (default 30)
# A crashing input replays with:  build/fuzz/PATH/TARGET ARTIFACT
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD:-build/fuzz}
jobs=$(bash scripts/jobs.sh)

targets=(
  "velkor_fuzz_library transform/fuzz transform/fuzz/corpus"
  "viewer_fuzz_data_file viewer/fuzz viewer/fuzz/data_file_corpus"
  "viewer_fuzz_data_blocks viewer/fuzz viewer/fuzz/data_blocks_corpus"
  "viewer_fuzz_window viewer/fuzz viewer/fuzz/window_corpus"
)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target velkor_fuzz_library viewer_fuzz_data_file \
  viewer_fuzz_data_blocks viewer_fuzz_window

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

for t in "${targets[@]}"; do
  read -r name dir seeds <<<"$t"
  work=$build/work/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "-- $name for ${seconds}s"
  if ! "$build/$dir/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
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
