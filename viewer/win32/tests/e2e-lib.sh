# e2e-lib.sh - helpers for driving the viewer under wine on a headless X
# server, sourced by e2e.sh.  Needs WINEPREFIX (absolute), DISPLAY, BIN (the
# folder with viewer.exe, Velkor.dll and the helpers) and WORK (a scratch
# folder for this test).
: "${WINEPREFIX:?set WINEPREFIX to an absolute path}"
: "${BIN:?set BIN to the folder of the Windows programs}"
: "${WORK:?set WORK to a scratch folder}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# English locale: the Russian texts must read right without a Russian one.
export LC_ALL=C.UTF-8
CONVERT=/usr/bin/convert          # /usr/local/bin/convert may be another program
WININFO="$BIN/wininfo.exe"

xq() { xdotool "$@" 2>/dev/null; }    # drops xdotool's focus noise on stderr

# The open dialog remembers its last folder per program; start each test
# from a clean slate.
wine_reset_state() {
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32' /f >/dev/null 2>&1 || true
}

# app_start PROGRAM [ARG...]: starts it in WORK in the background, bounded by
# a timeout, its output going to APP_OUT (WORK/app.out).
app_start() {
  local out=${APP_OUT:-$WORK/app.out}
  (cd "$WORK" && exec timeout -k 5 "${APP_TIMEOUT:-60}" wine "$@" >"$out" 2>&1) &
  APP_PID=$!
}
app_wait() { APP_RC=0; wait "$APP_PID" || APP_RC=$?; }   # 124: killed by the timeout
# app_wait_for SECONDS: like app_wait, but gives up (status 1) if the program
# is still running after SECONDS.
app_wait_for() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$APP_PID" 2>/dev/null || { app_wait; return 0; }
    sleep 0.1
  done
  return 1
}

win_wait() { timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
win_gone() {
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do xq search --onlyvisible --name "$1" >/dev/null || return 0; sleep 0.1; done
  return 1
}
focus_wait() {
  local i
  for ((i = 0; i < ${2:-10} * 20; i++)); do
    [ "$(xq getwindowfocus)" = "$1" ] && return 0
    # Wine has been seen to leave a new window (a box, the dialog) up but
    # unfocused; after 2 s it is given the focus, so the keys reach it.
    ((i == 40)) && xq windowfocus "$1"
    sleep 0.05
  done
  return 1
}
# other_wait TITLE MAINWIN [SECONDS]: a visible window matching TITLE that is
# not MAINWIN (a message box, the dialog).
other_wait() {
  local i w
  for ((i = 0; i < ${3:-10} * 10; i++)); do
    for w in $(xq search --onlyvisible --name "$1"); do [ "$w" != "$2" ] && { echo "$w"; return 0; }; done
    sleep 0.1
  done
  return 1
}

wininfo() { wine "$WININFO" 2>/dev/null | tr -d '\r'; }
client_rect() { wininfo | awk '/^client/{print $2, $3, $4, $5}'; }   # X Y W H on the screen
window_style() { wininfo | awk '/^style/{print $2}'; }
# popup_rect: L T R B of the visible popup menu, if one is open.
popup_rect() { wininfo | awk '/^window .* class="#32768"/{for(i=1;i<=NF;i++)if($i=="rect")print $(i+1), $(i+2), $(i+3), $(i+4); exit}'; }

# shot FILE [W H X Y]: a screenshot of the whole screen, or of that part of it.
shot() {
  if [ $# -gt 1 ]; then import -window root -crop "${2}x${3}+${4}+${5}" +repage "$1"
  else import -window root "$1"; fi
}
# dark_rows PNG: the rows of the picture that are at least half dark.
dark_rows() {
  "$CONVERT" "$1" -colorspace gray -compress none -depth 8 pgm:- |
    awk 'NR==2{w=$1} NR<=3{next} {for(i=1;i<=NF;i++){if($i<128)d[int(n/w)]++;n++}}
         END{for(r in d)if(d[r]*2>=w)print r}' | sort -n | tr '\n' ' ' | sed 's/ $//'
}
# differing_pixels A B: how many pixels of the two pictures differ.
differing_pixels() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
same_picture() { [ "$(differing_pixels "$1" "$2")" = 0 ]; }

# open_dialog: File > Open by its keys; prints the dialog's window.  Keys
# that reach wine while it is still settling a window are now and then lost
# (once in some thirty runs of these tests), so a dialog that does not come
# is asked for once more, after closing any menu the keys may have opened.
open_dialog() {
  local d try
  for try in 1 2; do
    xq key alt+f o
    d=$(win_wait '^Select file to open$' 5)
    [ -n "$d" ] && { echo "$d"; return 0; }
    echo "  no dialog after Alt+F O, asking again" >&2
    xq key Escape Escape
    sleep 0.5
  done
  return 1
}

# The viewer's client area, once its size has settled: "X Y W H".
client_settled() {
  local i a b
  a=$(client_rect)
  for ((i = 0; i < 20; i++)); do
    sleep 0.1; b=$(client_rect)
    [ -n "$b" ] && [ "$a" = "$b" ] && { echo "$b"; return 0; }
    a=$b
  done
  echo "$b"
}
