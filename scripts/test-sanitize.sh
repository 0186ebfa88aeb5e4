#!/usr/bin/env bash
# The whole native test suite again, built with AddressSanitizer (with its
# leak checker) and UndefinedBehaviorSanitizer (the sanitize preset): any
# report ends the test that made it with a failure.
#   scripts/test-sanitize.sh [BUILD_DIR]     (default build/sanitize)
# With VELKOR_WERROR=ON (as the test command runs it) a warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/sanitize}
jobs=$(bash scripts/jobs.sh)

# Every report is fatal and fails its process, leaks included.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=23:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=23
export LSAN_OPTIONS=exitcode=23

cmake --preset sanitize -B "$build" -DVELKOR_WERROR="${VELKOR_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
