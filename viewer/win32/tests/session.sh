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
  # Wine leaves a box that comes up with the window unfocused: give it the
  # focus at once (ready would after 2 s, and say so).
  xq windowfocus "$box"
  ready "$box" || die "the viewer's box never got the focus"
  local sw sh
  read -r sw sh < <(xq getdisplaygeometry)
  settled_shot "$out" "$sw" "$sh" 0 0 || die "the screen did not settle with the box up"
  caption=$(wininfo | grep 'class="#32770"' | sed -n 's/^window .*title="\([^"]*\)".*/\1/p' | head -1)
  echo "session: the viewer answered $(basename "$file") with the box \"${caption:-?}\"; screenshot $out"
  xq key Return
  # The viewer either ends (a fatal box) or goes on with its window empty.
  # shellcheck disable=SC2317  # called through poll
  ended_or_ready() { app_ended || { has_focus "$main" && caption_active "$main"; }; }
  poll "$WAIT_LIMIT" "the viewer to end or take the focus back after its box" ended_or_ready ||
    die "the viewer neither ended nor took the focus back after its box"
  app_ended || xq key alt+F4
  app_wait_for || die "the viewer did not end after Alt+F4"
  APP_PID=
  exit 3
}

wine_reset_state
APP_OUT="$out.log" app_start "$BIN/viewer.exe" "$(winepath -w "$file" 2>/dev/null)"
main=$(win_wait '^Dat$') || die "the viewer's window did not appear (its output: $out.log)"

# The file on the command line is read once the window is up: the viewer
# answers with a box or with the picture of the file.
read -r cx cy cw ch < <(client_settled) || true
[ -n "${ch:-}" ] || die "the viewer's window has no settled client area"
box=
# shellcheck disable=SC2317  # called through poll
answered() {
  box=$(other_window '.' "$main") && return 0
  shot "$WORK/.answer.png" "$cw" "$ch" "$cx" "$cy" && [ -n "$(dark_rows "$WORK/.answer.png")" ]
}
poll "$WAIT_LIMIT" "the picture of the file or a box" answered ||
  die "the viewer showed neither the file nor a box (its output: $out.log)"
rm -f "$WORK/.answer.png"
[ -z "$box" ] || box_up "$box"
ready "$main" || die "the viewer's window got no focus"

xq key alt+a "${downs[@]}" Return
poll "$WAIT_LIMIT" "the Transform menu to close" no_popup || die "the Transform menu stayed open"
ready "$main" || die "the viewer's window did not get the focus back after the transform"

# The whole file fits once the scroll bar goes: at most 31 levels out, so
# 32 presses reach it (presses past it change nothing).  Should the bar stay
# (a key lost on the way), the presses are made once more, and the output
# says so.
if [ -n "$fit" ]; then
  for round in 1 2; do
    for ((i = 0; i < 32; i++)); do xq key ctrl+minus; done
    poll "$WAIT_LIMIT" "the scroll bar to go" bar_hidden && break
    ((round == 1)) || die "the whole file does not fit the window after 64 presses of Ctrl+Minus"
    echo "session: the scroll bar stayed after 32 presses of Ctrl+Minus; pressing them again" >&2
    ready "$main" || die "the viewer's window lost the focus while zooming out"
  done
fi
read -r l t r b < <(window_rect Dat) || true
[ -n "${b:-}" ] || die "the viewer's window is gone"
settled_shot "$out" $((r - l)) $((b - t)) "$l" "$t" || die "the viewer's picture did not settle"

xq key alt+F4
app_wait_for || die "the viewer did not end after Alt+F4"
APP_PID=
[ "$APP_RC" = 0 ] || die "the viewer ended with status $APP_RC"
