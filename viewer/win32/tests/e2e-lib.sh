# shellcheck shell=bash
# e2e-lib.sh - helpers for driving the viewer under wine on a headless X
# server, sourced by e2e.sh, session.sh and test-package.sh.  Needs
# WINEPREFIX (absolute), DISPLAY, BIN (the folder with viewer.exe,
# Velkor.dll and the helpers) and WORK (a scratch folder for this test).
#
# Every wait is for a condition (a window shown, focused and drawn, gone; a
# process ended; a picture settled) and gives up only after WAIT_LIMIT
# seconds, which a loaded machine does not reach and a fault does; a wait
# that gives up says on stderr what it waited for and for how long, and so
# does one that took SLOW_WAIT seconds or more.
: "${WINEPREFIX:?set WINEPREFIX to an absolute path}"
: "${BIN:?set BIN to the folder of the Windows programs}"
: "${WORK:?set WORK to a scratch folder}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# English locale: the Russian texts must read right without a Russian one.
export LC_ALL=C.UTF-8
CONVERT=/usr/bin/convert          # /usr/local/bin/convert may be another program
WININFO=${WININFO:-$BIN/wininfo.exe}   # the window lister, beside the tests' programs

# Seconds a window, a focus, a picture or a process is waited for.  An idle
# machine needs well under a second for each, and two cores shared with two
# busy processes on a machine at a load average of 60 needed under 5 s (with
# the focus given after 2 s where wine had not given it); the rest is room
# for what was not seen, so that only a fault reaches it.
WAIT_LIMIT=${WAIT_LIMIT:-60}
SLOW_WAIT=5
# Seconds a program started by app_start may run: far more than a whole test
# takes, so that only a program that hangs is stopped.
APP_LIMIT=${APP_LIMIT:-600}

xq() { xdotool "$@" 2>/dev/null; }    # drops xdotool's focus noise on stderr

# poll SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; after
# SECONDS says that WHAT did not happen and how long it was waited for, and
# fails.
poll() {
  local limit=$1 what=$2 start=$SECONDS
  shift 2
  until "$@"; do
    if ((SECONDS - start >= limit)); then
      echo "  gave up after $((SECONDS - start)) s waiting for $what" >&2
      return 1
    fi
    sleep 0.1
  done
  ((SECONDS - start < SLOW_WAIT)) || echo "  waited $((SECONDS - start)) s for $what" >&2
}

# The open dialog remembers its last folder per program; start each test
# from a clean slate.
wine_reset_state() {
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32' /f >/dev/null 2>&1 || true
}

# app_start PROGRAM [ARG...]: starts it in WORK in the background, bounded by
# APP_LIMIT, its output going to APP_OUT (WORK/app.out).
app_start() {
  local out=${APP_OUT:-$WORK/app.out}
  (cd "$WORK" && exec timeout -k 5 "$APP_LIMIT" wine "$@" >"$out" 2>&1) &
  APP_PID=$!
}
# shellcheck disable=SC2034  # APP_RC is the callers'
app_wait() { APP_RC=0; wait "$APP_PID" || APP_RC=$?; }   # 124: stopped by the time limit
app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
# app_wait_for [SECONDS]: like app_wait, but gives up (status 1) if the
# program is still running after SECONDS (WAIT_LIMIT).
# shellcheck disable=SC2120  # SECONDS is optional
app_wait_for() {
  poll "${1:-$WAIT_LIMIT}" "the program to end" app_ended || return 1
  app_wait
}

# win_wait TITLE [SECONDS]: prints the first visible window whose title
# matches, or fails.
win_wait() {
  local limit=${2:-$WAIT_LIMIT} w start=$SECONDS
  w=$(timeout "$limit" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$w" ] || { echo "  gave up after $((SECONDS - start)) s waiting for a window titled '$1'" >&2; return 1; }
  ((SECONDS - start < SLOW_WAIT)) || echo "  waited $((SECONDS - start)) s for a window titled '$1'" >&2
  echo "$w"
}
no_window() { ! xq search --onlyvisible --name "$1" >/dev/null; }
# win_gone TITLE [SECONDS]: no visible window's title matches any more.
win_gone() { poll "${2:-$WAIT_LIMIT}" "no window titled '$1'" no_window "$1"; }

has_focus() { [ "$(xq getwindowfocus)" = "$1" ]; }
# focus_wait WINDOW [SECONDS]: the window has the X focus.  Wine has been
# seen to leave a new window (a box, the dialog) up but unfocused; one still
# unfocused after 2 s is given the focus, and again every 10 s, and the log
# says so.
focus_wait() {
  local limit=${2:-$WAIT_LIMIT} start=$SECONDS nudge=2
  until has_focus "$1"; do
    if ((SECONDS - start >= limit)); then
      echo "  gave up after $((SECONDS - start)) s waiting for window $1 to get the focus" >&2
      return 1
    fi
    if ((SECONDS - start >= nudge)); then
      echo "  window $1 still has no focus after $((SECONDS - start)) s: giving it the focus" >&2
      xq windowfocus "$1"
      nudge=$((nudge + 10))
    fi
    sleep 0.05
  done
}

# ACTIVE_CAPTION: the colour of an active window's caption, asked of wine
# once.
know_active_caption() {
  [ -z "${ACTIVE_CAPTION:-}" ] || return 0
  ACTIVE_CAPTION=$(wininfo | awk '/^caption/{print $2}')
  [ -n "$ACTIVE_CAPTION" ] || { echo "  $WININFO printed no caption colour" >&2; return 1; }
}
# pixel X Y: the colour of that point of the screen, as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1; }
# caption_active WINDOW: the window's caption is drawn in the active colour,
# three quarters of the way along (past the title, short of the buttons).
caption_active() {
  # shellcheck disable=SC2034  # all set by xdotool's output, some unused
  local X Y WIDTH HEIGHT WINDOW SCREEN
  know_active_caption || return 1
  eval "$(xq getwindowgeometry --shell "$1")" || return 1
  [ -n "${WIDTH:-}" ] && [ "$(pixel $((X + WIDTH * 3 / 4)) $((Y + 10)))" = "$ACTIVE_CAPTION" ]
}
# ready WINDOW [SECONDS]: the window has the focus and has drawn its frame as
# the active window, so that keys sent now reach it.
ready() {
  focus_wait "$1" "${2:-}" &&
    poll "${2:-$WAIT_LIMIT}" "window $1 to draw its caption as the active window" caption_active "$1"
}

# other_wait TITLE MAINWIN [SECONDS]: a visible window matching TITLE that is
# not MAINWIN (a message box, the dialog).
other_window() {
  local w
  for w in $(xq search --onlyvisible --name "$1"); do [ "$w" != "$2" ] && { echo "$w"; return 0; }; done
  return 1
}
other_wait() { poll "${3:-$WAIT_LIMIT}" "a window titled '$1' besides $2" other_window "$1" "$2"; }

# run_heard COMMAND...: COMMAND, a program under wine that prints on every
# run, with its output.  With address randomization on (where setarch -R is
# refused, or a caller did not turn it off: cmake/wine-run.sh says why),
# wine now and then ends a program at once, before it ran: a failure with
# nothing printed.  Such a run is made once more, and the log says so.
run_heard() {
  local out status=0
  out=$("$@") || status=$?
  if ((status != 0)) && [ -z "$out" ]; then
    echo "  ${*:1:2} ended with status $status having printed nothing; running it once more" >&2
    status=0
    out=$("$@") || status=$?
  fi
  [ -z "$out" ] || printf '%s\n' "$out"
  return "$status"
}
wine_plain() { wine "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# wininfo [CLASS]: the window lister's report (it ends with the caption
# colour); winepath: wine's, through run_heard.
# shellcheck disable=SC2120  # CLASS is optional
wininfo() { run_heard wine_plain "$WININFO" "$@"; }
winepath() { run_heard command winepath "$@"; }
# titled_dat: wininfo lists a visible top-level window of class Dat titled
# Dat.  When it does not, says so with wininfo's status and report.
titled_dat() {
  local status=0
  wininfo >"$WORK/wininfo.txt" || status=$?
  grep -q '^window .* class="Dat" title="Dat" ' "$WORK/wininfo.txt" && return 0
  echo "  wininfo (status $status) lists no window of class Dat titled Dat; its report:" >&2
  sed 's/^/    | /' "$WORK/wininfo.txt" >&2
  return 1
}
client_rect() { wininfo | awk '/^client/{print $2, $3, $4, $5}'; }   # X Y W H on the screen
window_style() { wininfo | awk '/^style/{print $2}'; }
WS_HSCROLL=$((0x00100000))
bar_shown() { (( $(window_style) & WS_HSCROLL )); }   # the viewer's scroll bar shows
bar_hidden() { ! bar_shown; }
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

# settled_shot FILE W H X Y [CHECK ARG...]: that part of the screen in FILE,
# once it has stayed the same in every shot over SETTLE_MS milliseconds (a
# paint may lag behind the command that asked for it: two equal shots a
# moment apart could both come before it) and, with CHECK, once CHECK ARG...
# FILE holds too, for a picture whose content is known.  Fails after
# WAIT_LIMIT, leaving the last shot in FILE for the caller's own check to
# judge.
SETTLE_MS=${SETTLE_MS:-1000}
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
settled_shot() {
  local out=$1 prev="$1.prev.png" area=("$2" "$3" "$4" "$5") since
  shift 5
  shot "$prev" "${area[@]}"
  since=$(now_ms)
  # shellcheck disable=SC2317  # called through poll
  agree() {
    sleep 0.15
    shot "$out" "${area[@]}"
    if ! same_picture "$out" "$prev"; then
      cp "$out" "$prev"
      since=$(now_ms)
      return 1
    fi
    (($(now_ms) - since >= SETTLE_MS)) && { [ $# = 0 ] || "$@" "$out"; }
  }
  poll "$WAIT_LIMIT" "a picture unchanged for $SETTLE_MS ms${1:+ that passes '$*'}" agree "$@"
  local status=$?
  rm -f "$prev"
  return $status
}

# open_dialog: File > Open by its keys; prints the dialog's window.  Keys
# that reach wine while it is still settling a window have been seen lost,
# so a dialog that does not come is asked for once more, after closing any
# menu the keys may have opened, and the log says so.
open_dialog() {
  local d try
  for try in 1 2; do
    xq key alt+f o
    d=$(win_wait '^Select file to open$') && { echo "$d"; return 0; }
    ((try == 2)) || echo "  no dialog after Alt+F O, asking again" >&2
    xq key Escape Escape
    poll "$WAIT_LIMIT" "the menus to close" no_popup || return 1
  done
  return 1
}
no_popup() { [ -z "$(popup_rect)" ]; }

# client_settled: the viewer's client area once two readings agree: "X Y W H".
client_settled() {
  local a b
  a=$(client_rect)
  # shellcheck disable=SC2317  # called through poll
  same_rect() {
    sleep 0.1
    b=$(client_rect)
    if [ -n "$b" ] && [ "$a" = "$b" ]; then return 0; fi
    a=$b
    false
  }
  poll "$WAIT_LIMIT" "the client area to keep its size" same_rect || return 1
  echo "$b"
}
