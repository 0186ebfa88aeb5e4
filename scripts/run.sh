#!/usr/bin/env bash
# The main job:  run.sh [FILE.dat] [--hartley | --power | --phase] [--fit]
# Builds the viewer, the Windows program, and runs it under wine with FILE
# (default examples/sines.dat) and the chosen transform (default the power
# spectrum).  With a display the viewer starts there, and the command ends
# when the viewer is closed, with the viewer's status.  With no display (no
# DISPLAY) one short session on a headless X server of its own opens the
# file, applies the transform, with --fit zooms out until the whole file
# fits the window, and writes a screenshot of the window next to the build,
# whose path it prints.  Every failure ends with one line saying
# what failed, and a non-zero status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
die() { echo "run: $*" >&2; exit 1; }
trap 'echo "run: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR

usage="usage: run.sh [FILE.dat] [--hartley | --power | --phase] [--fit]"
file='' transform='' fit=''
for arg in "$@"; do
  case "$arg" in
    --hartley | --power | --phase)
      [ -z "$transform" ] || die "one transform at most; $usage"
      transform=${arg#--} ;;
    --fit) fit=fit ;;
    -h | --help) echo "$usage"; exit 0 ;;
    -*) die "unknown option $arg; $usage" ;;
    *) [ -z "$file" ] || die "one file at most; $usage"; file=$arg ;;
  esac
done
[ -n "$file" ] || file=$root/examples/sines.dat
asked=$transform
[ -n "$transform" ] || transform=power
# A file that is missing or cannot be read still goes to the viewer, which
# answers it with its own box; only its folder must exist.
[ -d "$(dirname "$file")" ] || die "no such folder: $(dirname "$file")"
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
cd "$root"

# On Windows itself (a Git Bash or MSYS2 shell with CMake and a compiler on
# PATH) the viewer is built with the host's tools and started directly.
case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    cmake -S . -B build/host -DVELKOR_TESTS=OFF >/dev/null
    cmake --build build/host --config Release --target viewer >/dev/null
    exe=$(find "$root/build/host" -name viewer.exe | head -1)
    exec "$exe" "$file"
    ;;
esac

bash scripts/setup.sh || die "installing the packages the build needs failed (see above)"

# step NAME LOG COMMAND...: runs a build step with its output in LOG; on
# failure shows the end of LOG and says which step failed.
logs=$root/build/logs
mkdir -p "$logs"
step() {
  local name=$1 log=$logs/$2
  shift 2
  if ! "$@" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    die "$name failed; its full output is in $log"
  fi
}
jobs=$(bash scripts/jobs.sh)
echo "run: building the Windows programs (output in build/logs/)"
step "configuring the Windows build" run-configure.log cmake --preset windows
step "the Windows build" run-build.log cmake --build --preset windows -j "$jobs" --target viewer wininfo

bin=$root/build/windows/bin
export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ -f "$WINEPREFIX/.velkor-ready" ] || echo "run: setting up the wine prefix $WINEPREFIX (once, about a minute)"
cmake/wine-run.sh "$WINEPREFIX" --init || die "the wine prefix $WINEPREFIX could not be set up"

if [ -n "${DISPLAY:-}" ]; then
  xdotool getdisplaygeometry >/dev/null 2>&1 || die "DISPLAY is $DISPLAY but no X server answers there; unset DISPLAY for a headless run"
  echo "run: starting the viewer on $DISPLAY with $file${asked:+; choose the $asked transform from the Transform menu (Alt+A)}${fit:+; Ctrl+Minus zooms out until the whole file fits}"
  echo "run: this command ends when the viewer is closed; wine's messages go to build/logs/run-viewer.log"
  status=0
  (cd "$(dirname "$file")" && wine "$bin/viewer.exe" "$(winepath -w "$file" 2>/dev/null)") \
    >"$logs/run-viewer.log" 2>&1 || status=$?
  ((status != 0)) || { echo "run: the viewer was closed"; exit 0; }
  why=
  ((status != 255)) || why=", after one of its error boxes"
  echo "run: the viewer ended with status $status$why; wine's messages are in build/logs/run-viewer.log" >&2
  exit "$status"
fi

name=$(basename "$file" .dat)
shot=$root/build/windows/viewer-$name-$transform${fit:+-fit}.png
rm -f "$shot"
echo "run: opening $file with the $transform transform${fit:+, the whole file fitted to the window,} on a headless X server"
status=0
bash scripts/xvfb.sh bash viewer/win32/tests/session.sh "$bin" "$file" "$transform" "$shot" $fit || status=$?
case $status in
  0) echo "$shot" ;;
  3) exit 3 ;;
  *) die "the session with the viewer failed (status $status)" ;;
esac
