#!/usr/bin/env bash
# The Windows stage of the tests: cross-builds the windows preset with
# mingw-w64, runs the unit tests as Windows programs under wine, then the
# end-to-end tests of viewer.exe under wine on a headless X server.  Builds
# the native helpers that compute known pictures, read the cursor and drop
# files (configuring the native build first if there is none).
#   test-windows.sh [TEST...]
# With names of end-to-end tests (viewer/win32/tests/e2e.sh lists them),
# runs only those after the build.  Each end-to-end test's log is
# build/windows/e2e/TEST/log.
#   WINDOWS_BUILD  the Windows build folder (build/windows)
#   NATIVE_BUILD   the native build folder (build/native)
#   VELKOR_WERROR  ON: compiler warnings are errors (the test command's way)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(bash scripts/jobs.sh)
build=${WINDOWS_BUILD:-build/windows}
native=${NATIVE_BUILD:-build/native}

echo "== windows build"
cmake --preset windows -B "$build" -DVELKOR_WERROR="${VELKOR_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"
# Run alone on a fresh clone, there is no native build yet: configure one.
[ -f "$native/CMakeCache.txt" ] || cmake --preset native -B "$native" -DVELKOR_WERROR="${VELKOR_WERROR:-OFF}" >/dev/null
cmake --build "$native" -j "$jobs" --target plot_rows plot_check xcursor xdrop

export WINEPREFIX="$PWD/$build/wineprefix"
echo "== wine prefix $WINEPREFIX"
cmake/wine-run.sh "$WINEPREFIX" --init

# One headless X server for both steps (xvfb.sh also turns address
# randomization off for wine); the prefix's server is kept running between
# the many short wine runs and stopped at the end.
export BUILD="$build" NATIVE="$native" JOBS="$jobs"
# shellcheck disable=SC2016  # expanded by the inner shell
bash scripts/xvfb.sh bash -c '
  set -euo pipefail
  export WINEDEBUG=-all
  wineserver -p 2>/dev/null || true
  trap "wineserver -k 2>/dev/null || true" EXIT
  # The first program with windows starts the desktop and the services, which
  # takes longer than ctest allows for listing a test program'"'"'s tests.
  wine "$BUILD/bin/wininfo.exe" >/dev/null 2>&1 || true
  if [ $# = 0 ]; then
    echo "== windows unit tests under wine"
    ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure
  fi
  echo "== end-to-end tests of viewer.exe under wine"
  bash viewer/win32/tests/e2e.sh "$BUILD/bin" "$NATIVE/viewer/win32" "$BUILD/e2e" "$@"
' e2e "$@"
