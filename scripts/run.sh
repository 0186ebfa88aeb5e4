#!/usr/bin/env bash
# The main job: builds everything and starts the viewer, the Windows program,
# under wine, in examples/ so that its open dialog starts among the example
# data files.  On a machine with no display it runs the viewer on a headless
# X server instead: one short session opens examples/sines.dat, chooses the
# power spectrum and writes a screenshot, whose path it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# On Windows itself (a Git Bash or MSYS2 shell with CMake and a compiler on
# PATH) the viewer is built with the host's tools and started directly.
case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    cmake -S . -B build/host -DVELKOR_TESTS=OFF >/dev/null
    cmake --build build/host --config Release --target viewer >/dev/null
    exe=$(find "$root/build/host" -name viewer.exe | head -1)
    cd examples
    exec "$exe"
    ;;
esac

bash scripts/setup.sh
jobs=$(nproc)
((jobs <= 8)) || jobs=8

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" >/dev/null

bin=$root/build/windows/bin
export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cmake/wine-run.sh "$WINEPREFIX" --init

if [ -n "${DISPLAY:-}" ]; then
  cd examples
  exec wine "$bin/viewer.exe"
fi

shot=$root/build/windows/viewer-power-spectrum.png
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  bash viewer/win32/tests/session.sh "$bin" examples sines.dat "$shot"
echo "$shot"
