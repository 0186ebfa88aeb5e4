#!/usr/bin/env bash
# Builds and runs every test of the project, installing what is missing first.
# Each stage's output (build progress included) goes to build/logs/STAGE.log;
# the terminal gets one line per stage, the end of the log of a stage that
# fails, and a last line saying whether everything passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
trap 'echo "test: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
bash scripts/setup.sh || { echo "test: installing the packages the tests need failed (see above)" >&2; exit 1; }
jobs=$(bash scripts/jobs.sh)
export JOBS=$jobs
# Every build of the tests treats a compiler warning as an error; the stage
# scripts pass this on to CMake (VELKOR_WERROR, cmake/flags.cmake).
export VELKOR_WERROR=ON
logs=$root/build/logs
mkdir -p "$logs"
passed=()
started=$SECONDS

# stage NAME WHAT COMMAND...: runs one stage with its output in
# build/logs/NAME.log; prints what it checked, or the end of the log and
# stops at the first failure.
stage() {
  local name=$1 what=$2 log=$logs/$1.log t=$SECONDS
  shift 2
  printf '%-9s %s ... ' "$name" "$what"
  if "$@" >"$log" 2>&1 </dev/null; then
    echo "passed ($((SECONDS - t)) s)$(summary "$log")"
    passed+=("$name")
  else
    echo "FAILED ($((SECONDS - t)) s)"
    tail -n 60 "$log" | sed 's/^/  | /'
    echo "test: FAILED in the $name stage; its full output is in $log" \
      "(passed before it: ${passed[*]:-none})" >&2
    exit 1
  fi
}
# summary LOG: the counts the stage's own tools printed, on one line.
summary() {
  local s
  s=$(grep -hoE '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+|e2e: all [0-9]+ passed|fuzz: all [0-9]+ targets passed|shellcheck: [0-9]+ scripts, no findings' "$1" |
    sed 's/^e2e: //; s/^shellcheck: //; s/ tests failed out of / failed of /' | paste -sd ';' | sed 's/;/; /g')
  [ -z "$s" ] || echo ": $s"
}

# The project's shell scripts, the sourced ones included, by shellcheck
# (with .shellcheckrc).
shell_stage() {
  local files=(scripts/*.sh viewer/win32/tests/*.sh cmake/*.sh .ci/run)
  shellcheck --version | sed -n 's/^version: /shellcheck /p'
  shellcheck "${files[@]}"
  echo "shellcheck: ${#files[@]} scripts, no findings"
}

# The benchmarks are built too (not run), so that a change that breaks one
# is seen here and not at the next measurement.
native_stage() {
  cmake --preset native -DVELKOR_WERROR="$VELKOR_WERROR" -DVELKOR_BENCH=ON
  cmake --build --preset native -j "$jobs"
  ctest --preset native -j "$jobs"
}

stage shell "shellcheck over the scripts" shell_stage
stage native "native build and unit tests" native_stage
stage sanitize "the native tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  bash scripts/test-sanitize.sh
stage fuzz "fuzzing the library, the data file reader and the message handler, 30 s each" \
  bash scripts/test-fuzz.sh 30
stage windows "the Windows build, its unit tests and the viewer's end-to-end tests under wine" \
  bash scripts/test-windows.sh
stage package "the Windows zip and installer, unpacked, installed under wine and checked" bash scripts/test-package.sh

echo "test: all ${#passed[@]} stages passed (${passed[*]}) in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s; logs in build/logs/"
