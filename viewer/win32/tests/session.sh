#!/usr/bin/env bash
# session.sh - one short session with the viewer on a headless X server, for
# the run command:  session.sh BIN FILE TRANSFORM SHOT.png [fit]
# Starts BIN/viewer.exe with FILE (a path on this machine) on its command
# line, chooses TRANSFORM (hartley, power or phase) from the Transform menu,
# with "fit" zooms out (Ctrl+Minus) until the whole file fits the window,
# writes a screenshot of the window to SHOT.png and closes the viewer.
# When the viewer answers the file with one of its message boxes, the
# screenshot shows the box over the window, the box's caption is printed and
# the status is 3.  Every other failure prints one line and gives status 1.
# Needs DISPLAY and an initialised WINEPREFIX whose server is not running
# on another display; it ends the prefix's server when it ends.
set -euo pipefail
[ $# = 4 ] || { [ $# = 5 ] && [ "$5" = fit ]; } ||
  { echo "usage: session.sh BIN FILE TRANSFORM SHOT.png [fit]" >&2; exit 2; }
BIN=$(cd "$1" && pwd) file=$2 transform=$3 out=$4 fit=${5:-}
WORK=$(dirname "$out")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e-lib.sh"
die() { echo "session: $*" >&2; exit 1; }
trap 'echo "session: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
# The prefix's server and desktop belong to this X server: end them with it,
# so that the next wine, on another display, starts its own.
trap 'if [ -n "${APP_PID:-}" ]; then kill "$APP_PID" 2>/dev/null || true; fi; wineserver -k 2>/dev/null || true' EXIT

case "$transform" in
  hartley) downs=() ;;
  power) downs=(Down) ;;
  phase) downs=(Down Down) ;;
  *) die "no such transform: $transform (hartley, power or phase)" ;;
esac

# window_rect CLASS: L T R B of the visible top-level window of that class.
window_rect() {
  wininfo | awk -v c="class=\"$1\"" '/^window /{for(i=1;i<=NF;i++)if($i==c)f=1}
    f{for(i=1;i<=NF;i++)if($i=="rect"){print $(i+1), $(i+2), $(i+3), $(i+4); exit}}'
}

# A box the viewer put up over MAIN: its screenshot and caption, status 3.
box_up() {
  local box=$1 caption
  sleep 0.5
  shot "$out"
  caption=$(wininfo | grep 'class="#32770"' | sed -n 's/^window .*title="\([^"]*\)".*/\1/p' | head -1)
  echo "session: the viewer answered $(basename "$file") with the box \"${caption:-?}\"; screenshot $out"
  xq windowfocus "$box"
  xq key Return
  sleep 1
  kill -0 "$APP_PID" 2>/dev/null && { xq key alt+F4; app_wait_for 10 || true; }
  exit 3
}

wine_reset_state
APP_OUT="$out.log" app_start "$BIN/viewer.exe" "$(winepath -w "$file" 2>/dev/null)"
main=$(win_wait '^Dat$' 60) || true
[ -n "$main" ] || die "the viewer's window did not appear within 60 s (its output: $out.log)"

# The file on the command line is read once the window is up; a box may
# take a moment to come.
box=$(other_wait '.' "$main" 2) && box_up "$box"
focus_wait "$main" || die "the viewer's window got no focus"

xq key alt+a "${downs[@]}" Return
focus_wait "$main" || die "the viewer's window did not get the focus back after the transform"

# The whole file fits once the scroll bar goes: at most 31 levels out, so
# 32 presses reach it (presses past it change nothing); a press lost on
# the way is made up by a further round.
WS_HSCROLL=$((0x00100000))
bar_shown() { (( $(wininfo | awk '/^style/{print $2}') & WS_HSCROLL )); }
if [ -n "$fit" ]; then
  for _ in 1 2 3; do
    for ((i = 0; i < 32; i++)); do xq key ctrl+minus; done
    for ((i = 0; i < 50; i++)); do bar_shown || break; sleep 0.1; done
    bar_shown || break
  done
  bar_shown && die "the whole file does not fit the window after $((32 * 3)) presses of Ctrl+Minus"
fi
sleep 0.5
read -r l t r b < <(window_rect Dat) || true
[ -n "${b:-}" ] || die "the viewer's window is gone"
shot "$out" $((r - l)) $((b - t)) "$l" "$t"

xq key alt+F4
app_wait_for 20 || die "the viewer did not end after Alt+F4"
APP_PID=
[ "$APP_RC" = 0 ] || die "the viewer ended with status $APP_RC"
