#!/usr/bin/env bash
# session.sh - one short session with the viewer on a headless X server, for
# the run command:  session.sh BIN EXAMPLES EXAMPLE.dat SHOT.png
# Starts BIN/viewer.exe in EXAMPLES (its open dialog starts there), opens the
# example by its bare name, chooses the power spectrum, writes a screenshot of
# the window to SHOT.png and closes the viewer.  Needs DISPLAY and an
# initialised WINEPREFIX.
set -euo pipefail
[ $# = 4 ] || { echo "usage: session.sh BIN EXAMPLES EXAMPLE.dat SHOT.png" >&2; exit 2; }
BIN=$(cd "$1" && pwd) WORK=$(cd "$2" && pwd) example=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e-lib.sh"
die() { echo "session: $*" >&2; exit 1; }
trap '[ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null; true' EXIT

wine_reset_state
APP_OUT="$out.log" app_start "$BIN/viewer.exe"
main=$(win_wait '^Dat$' 30)
[ -n "$main" ] || die "the viewer's window did not appear"
focus_wait "$main" || die "the viewer's window got no focus"

dialog=$(open_dialog) || die "the open dialog did not appear"
focus_wait "$dialog" || die "the open dialog got no focus"
xq type "$example"
xq key Return
win_gone '^Select file to open$' 10 || die "the dialog did not take $example from its starting folder"
focus_wait "$main" || die "the viewer's window did not get the focus back"

# Transform > the second item, the power spectrum.
xq key alt+a Down Return
focus_wait "$main" || die "the viewer's window did not get the focus back"
sleep 0.5
read -r l t r b < <(wininfo | awk '/^window .* class="Dat"/{for(i=1;i<=NF;i++)if($i=="rect")print $(i+1), $(i+2), $(i+3), $(i+4); exit}')
[ -n "${b:-}" ] || die "the viewer's window is gone"
shot "$out" $((r - l)) $((b - t)) "$l" "$t"

xq key alt+F4
app_wait
APP_PID=
[ "$APP_RC" = 0 ] || die "the viewer ended with status $APP_RC"
