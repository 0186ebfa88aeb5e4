#!/usr/bin/env bash
# e2e.sh - end-to-end tests of viewer.exe under wine on a headless X server.
#   e2e.sh BIN HELPERS WORK [TEST...]
# BIN holds viewer.exe, Velkor.dll and the Windows test helpers (wininfo,
# lockhold, menuref, postclose); HELPERS the native ones: plot_rows, which computes a
# picture's rows with the viewer's own geometry, plot_check, which compares
# a whole picture with it, xcursor, which reads the cursor, and xdrop, which
# drops a file on a window; WORK is a scratch
# folder.  Needs DISPLAY and WINEPREFIX (an initialised prefix, ideally with
# its server kept running).
# Each test runs in a process of its own, bounded by TEST_LIMIT seconds,
# which only a test that hangs reaches; the script fails when any test
# fails.  One test alone:  e2e.sh BIN HELPERS WORK TEST
set -uo pipefail

ALL_TESTS=(start_and_menus known_picture transforms_and_cancel scroll_bar_visibility
  thumb_beyond_16_bits splitter_drag splitter_cursor exit_command close_box close_during_dialog unopenable_file
  negative_count imports_and_missing_dll
  command_line_file command_line_names command_line_missing wheel_and_keys
  drop_file drop_during_dialog hostile_files zoom_wheel_and_keys zoom_thumb_beyond_16_bits
  command_line_refusals dialog_refusals dialog_names long_path_given failed_transform)
TEST_LIMIT=${TEST_LIMIT:-900}

if [ "${1:-}" != --one ]; then
  [ $# -ge 3 ] || { echo "usage: e2e.sh BIN HELPERS WORK [TEST...]" >&2; exit 2; }
  bin=$(cd "$1" && pwd) helpers=$(cd "$2" && pwd) work=$3
  shift 3
  [ $# -gt 0 ] || set -- "${ALL_TESTS[@]}"
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  failed=()
  for t in "$@"; do
    rm -rf "${work:?}/$t"
    mkdir -p "$work/$t"
    start=$SECONDS
    if timeout -k 10 "$TEST_LIMIT" bash "$0" --one "$t" "$bin" "$helpers" "$work/$t" >"$work/$t/log" 2>&1; then
      echo "PASS $t ($((SECONDS - start)) s)"
    else
      status=$?
      ((status != 124 && status != 137)) || echo "  $t was stopped after $TEST_LIMIT s" >>"$work/$t/log"
      echo "FAIL $t ($((SECONDS - start)) s), log $work/$t/log:"
      sed 's/^/    /' "$work/$t/log" | tail -30
      failed+=("$t")
    fi
  done
  if ((${#failed[@]})); then
    echo "e2e: ${#failed[@]} of $# failed: ${failed[*]}"
    exit 1
  fi
  echo "e2e: all $# passed"
  exit 0
fi

# --- one test, in its own process ----------------------------------------------
TEST=$2 BIN=$3 PLOT_ROWS=$4/plot_rows PLOT_CHECK=$4/plot_check XCURSOR=$4/xcursor XDROP=$4/xdrop WORK=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
source "$here/e2e-lib.sh"

APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "${LOCK_PID:-}" ] && kill "$LOCK_PID" 2>/dev/null
  [ -n "${FIFO_PID:-}" ] && kill "$FIFO_PID" 2>/dev/null
  true
}
trap cleanup EXIT
trap 'exit 1' TERM INT

fail() { echo "FAIL: $*"; exit 1; }
note() { echo "  $*"; }

WS_OVERLAPPEDWINDOW=$((0x00CF0000))

# launch_viewer [ARG...]: starts viewer.exe (with those arguments) and waits
# for its window, MAIN.
launch_viewer() {
  win_gone '^Dat$' || fail "a window titled Dat is still up from before"
  wine_reset_state
  app_start "$BIN/viewer.exe" "$@"
  MAIN=$(win_wait '^Dat$') || fail "no window titled Dat appeared"
}

# start_viewer [ARG...]: launch_viewer, then waits for the window to be
# ready for keys; sets CX CY CW CH (the client area on the screen).
start_viewer() {
  launch_viewer "$@"
  ready "$MAIN" || fail "the main window never got the focus"
  refresh_client
  note "client area ${CW}x${CH} at ${CX},${CY}"
}

refresh_client() {
  CH=
  read -r CX CY CW CH < <(client_settled)
  [ -n "${CH:-}" ] || fail "wininfo found no settled client area of a window of class Dat"
}

# open_file PATH: File > Open, the path typed as a full Windows path (a bare
# name as it is), Enter.
open_file() {
  local d
  d=$(open_dialog) || fail "the open dialog did not appear"
  ready "$d" || fail "the open dialog never got the focus"
  case "$1" in
    */*) xq type "$(winepath -w "$1")" ;;
    *) xq type "$1" ;;
  esac
  xq key Return
  win_gone '^Select file to open$' || fail "the open dialog did not close"
}

# after_open: waits for the main window to be ready again.
after_open() { ready "$MAIN" || fail "the main window did not get the focus back"; refresh_client; }

# transform N: the N-th item of the Transform menu (1 Hartley, 2 power
# spectrum, 3 phase spectrum).  Alt+A opens the menu on its first item.
transform() {
  local keys=(alt+a) i
  for ((i = 1; i < $1; i++)); do keys+=(Down); done
  xq key "${keys[@]}" Return
  poll "$WAIT_LIMIT" "the Transform menu to close" no_popup || fail "the Transform menu stayed open"
  ready "$MAIN" || fail "the main window did not get the focus back"
}

# shown_until FILE CHECK [ARG...]: the client area in FILE, once it has
# settled and CHECK ARG... FILE holds (settled_shot); the caller judges FILE.
shown_until() { local file=$1; shift; settled_shot "$file" "$CW" "$CH" "$CX" "$CY" "$@"; }
rows_are() { [ "$(dark_rows "$2")" = "$1" ]; }      # rows_are WANT PNG
# file_shown PNG: the picture is of a file: the splitter line is drawn at half
# height, where the empty window is all white.
file_shown() { dark_rows "$1" | tr ' ' '\n' | grep -qx "$((CH / 2))"; }
same_as() { same_picture "$2" "$1"; }              # same_as OTHER PNG
unlike() { ! same_picture "$2" "$1"; }             # unlike OTHER PNG

# expect_shown_rows FILE WANT WHAT: the dark rows of the client area come to
# be exactly WANT; the picture is left in FILE.
expect_shown_rows() {
  shown_until "$1" rows_are "$2"
  expect_rows "$1" "$2" "$3"
}

# pane FILE OUT upper|lower: the rows of one pane (the splitter at half height).
pane() {
  local ys=$((CH / 2))
  if [ "$3" = upper ]; then "$CONVERT" "$1" -crop "${CW}x${ys}+0+0" +repage "$2"
  else "$CONVERT" "$1" -crop "${CW}x$((CH - ys - 1))+0+$((ys + 1))" +repage "$2"; fi
}

# expect_rows PNG WANT WHAT: the dark rows of the picture are exactly WANT.
expect_rows() {
  local got
  got=$(dark_rows "$1")
  [ "$got" = "$2" ] || fail "$3: dark rows [$got], expected [$2]"
  note "$3: rows $got"
}

# expect_exit STATUS WHAT: the viewer ends with STATUS.
expect_exit() {
  app_wait_for || fail "$2: the viewer is still running"
  APP_PID=
  [ "$APP_RC" = "$1" ] || fail "$2: exit status $APP_RC, expected $1"
  note "$2: exit status $APP_RC"
}

close_viewer() {
  ready "$MAIN" || fail "the main window has no focus to close it"
  xq key alt+F4
  expect_exit 0 "closed with Alt+F4"
}

# write_steps FILE N SPLIT HIGH LOW: N samples, HIGH before index SPLIT and
# LOW from there on.
write_steps() {
  awk -v n="$2" -v s="$3" -v hi="$4" -v lo="$5" 'BEGIN{print n; for(i=0;i<n;i++) print (i<s ? hi : lo)}' >"$1"
}

# write_tones FILE N: a sum of three sines, N samples.
write_tones() {
  awk -v n="$2" 'BEGIN{pi=atan2(0,-1); print n
    for(i=0;i<n;i++) printf "%.9g\n", sin(2*pi*3*i/n)+0.5*sin(2*pi*17*i/n)+0.25*cos(2*pi*40*i/n)}' >"$1"
}

rows_of() { "$PLOT_ROWS" "$@" | tr '\n' ' ' | sed 's/ $//'; }

# --- the tests -----------------------------------------------------------------

# The window, its class and style, its menu bar, and both menus opened by
# their Alt keys.  The menu pictures must equal those of a reference window
# whose menus are built from UTF-16 texts written out in menuref.cpp: a
# Russian item shown in the wrong code page would not match.
test_start_and_menus() {
  # shellcheck disable=SC2317  # called through poll
  popup_up() { r=$(popup_rect); [ -n "$r" ]; }
  # menu_shots PREFIX CLASS [LIKE]: the menu bar and both open menus; with
  # LIKE, each shot is waited for until it equals LIKE's (the reference's
  # menus are known once the viewer's are taken), and judged afterwards.
  menu_shots() {
    read -r CX CY CW CH < <(wininfo "$2" | awk '/^client/{print $2, $3, $4, $5}')
    local like=() key name r l t rr b
    [ -z "${3:-}" ] || like=(same_as "$WORK/$3-bar.png")
    settled_shot "$WORK/$1-bar.png" 150 18 "$CX" "$((CY - 19))" "${like[@]}" ||
      [ -n "${3:-}" ] || fail "$1: the menu bar did not settle"
    for key in f a; do
      if [ $key = f ]; then name='file'; else name='transform'; fi
      xq key "alt+$key"
      poll "$WAIT_LIMIT" "a popup menu" popup_up || fail "$1: Alt+${key^^} opened no menu"
      read -r l t rr b <<<"$r"
      note "$1: Alt+${key^^} opened a menu of $((rr - l))x$((b - t)) at $l,$t"
      [ -z "${3:-}" ] || like=(same_as "$WORK/$3-$name.png")
      settled_shot "$WORK/$1-$name.png" "$((rr - l))" "$((b - t))" "$l" "$t" "${like[@]}" ||
        [ -n "${3:-}" ] || fail "$1: the menu did not settle"
      xq key Escape Escape
      poll "$WAIT_LIMIT" "the menu to close" no_popup || fail "$1: Escape did not close the menu"
    done
  }

  start_viewer
  titled_dat || fail "no top-level window of class Dat titled Dat"
  local style
  style=$(window_style)
  (( (style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW )) || fail "style $style lacks WS_OVERLAPPEDWINDOW"
  (( style & WS_HSCROLL )) && fail "the scroll bar shows before any file is open"
  menu_shots viewer Dat
  close_viewer

  APP_OUT=/dev/null app_start "$BIN/menuref.exe"
  local ref
  ref=$(win_wait '^MenuRef$') || fail "the reference window did not appear"
  ready "$ref" || fail "the reference window never got the focus"
  menu_shots ref MenuRef viewer
  xq key alt+F4
  app_wait_for || fail "the reference window did not close"
  APP_PID=

  local part
  for part in bar file transform; do
    same_picture "$WORK/viewer-$part.png" "$WORK/ref-$part.png" ||
      fail "the $part picture differs from the reference in $(differing_pixels "$WORK/viewer-$part.png" "$WORK/ref-$part.png") pixels"
  done
  note "menu bar, File and Transform menus match the reference"
}

# A file opened through the real dialog, and a picture whose rows are known:
# the splitter, the two zero lines, and the two levels of a step in each
# pane, as the viewer's own geometry (run natively) puts them.
test_known_picture() {
  start_viewer
  local n=$((CW * 4 / 5)) half=$((CW * 2 / 5)) f="$WORK/step.dat"
  write_steps "$f" "$n" "$half" 2 -1
  open_file "$f"
  after_open
  expect_shown_rows "$WORK/picture.png" "$(rows_of "$f" "$CW" "$CH")" "whole width"
  bar_shown && fail "the scroll bar shows for $n samples in $CW columns"
  titled_dat || fail "the title is no longer Dat"
  "$CONVERT" "$WORK/picture.png" -crop "$((half - 2))x${CH}+1+0" +repage "$WORK/left.png"
  expect_rows "$WORK/left.png" "$(rows_of "$f" "$CW" "$CH" 1 $((half - 1)))" "high level"
  "$CONVERT" "$WORK/picture.png" -crop "$((n - half - 3))x${CH}+$((half + 2))+0" +repage "$WORK/right.png"
  expect_rows "$WORK/right.png" "$(rows_of "$f" "$CW" "$CH" $((half + 2)) $((n - 1)))" "low level"
  close_viewer
}

# Each transform changes the lower pane and never the upper one, gives the
# same picture when chosen twice, and differs from the other two; cancelling
# the dialog brings back the plain samples.
test_transforms_and_cancel() {
  start_viewer
  # The dialog starts in the viewer's current directory (WORK), so the bare
  # name is enough.
  local f="$WORK/tones.dat"
  write_tones "$f" 512
  open_file tones.dat
  after_open
  shown_until "$WORK/plain.png" file_shown || fail "the file is not shown"
  pane "$WORK/plain.png" "$WORK/plain-upper.png" upper
  pane "$WORK/plain.png" "$WORK/plain-lower.png" lower
  # Each command is judged by the picture once it differs from the one before
  # (a wait that gives up leaves the same picture, for the checks to report).
  local k names=(x hartley power phase) before="$WORK/plain.png"
  for k in 1 2 3; do
    transform $k
    shown_until "$WORK/${names[k]}.png" unlike "$before"
    transform $k
    shown_until "$WORK/${names[k]}-again.png" same_as "$WORK/${names[k]}.png"
    before="$WORK/${names[k]}-again.png"
    pane "$WORK/${names[k]}.png" "$WORK/${names[k]}-upper.png" upper
    pane "$WORK/${names[k]}.png" "$WORK/${names[k]}-lower.png" lower
    same_picture "$WORK/${names[k]}-upper.png" "$WORK/plain-upper.png" || fail "${names[k]} changed the upper pane"
    same_picture "$WORK/${names[k]}-lower.png" "$WORK/plain-lower.png" && fail "${names[k]} left the lower pane as it was"
    same_picture "$WORK/${names[k]}.png" "$WORK/${names[k]}-again.png" || fail "${names[k]} twice gave another picture"
    titled_dat || fail "the title is no longer Dat"
    note "${names[k]}: lower pane changed, upper kept, same picture twice"
  done
  same_picture "$WORK/hartley-lower.png" "$WORK/power-lower.png" && fail "Hartley and power spectrum look the same"
  same_picture "$WORK/power-lower.png" "$WORK/phase-lower.png" && fail "power and phase spectrum look the same"

  local d
  d=$(open_dialog) || fail "the open dialog did not appear"
  ready "$d" || fail "the open dialog never got the focus"
  xq key Escape
  win_gone '^Select file to open$' || fail "the open dialog did not close"
  after_open
  shown_until "$WORK/cancelled.png" same_as "$WORK/plain.png"
  same_picture "$WORK/cancelled.png" "$WORK/plain.png" || fail "cancelling did not bring back the plain samples"
  note "cancel: plain samples back"
  close_viewer
}

# The scroll bar shows exactly when the samples outnumber the columns, also
# for 100 more samples than columns (the platform's default range), and hides
# again for a file that fits.
test_scroll_bar_visibility() {
  start_viewer
  local w=$CW h=$CH extra want
  # shellcheck disable=SC2317  # called through poll
  bar_is() { if (($1)); then bar_shown; else ! bar_shown; fi; }
  for extra in -1 0 1 100 101 $((2 * w)) -$((w / 2)); do
    local f="$WORK/count$extra.dat"
    write_tones "$f" $((w + extra))
    open_file "$f"
    after_open
    want=0; ((extra > 0)) && want=1
    poll "$WAIT_LIMIT" "the scroll bar to be $( ((want)) && echo shown || echo hidden)" bar_is "$want"
    refresh_client
    if ((want)); then
      bar_shown || fail "no scroll bar for $((w + extra)) samples in $w columns"
      ((CH < h)) || fail "the client area kept its height $CH with the bar shown"
    else
      bar_shown && fail "a scroll bar for $((w + extra)) samples in $w columns"
      ((CH == h)) || fail "the client height is $CH, not $h, without the bar"
    fi
    note "$((w + extra)) samples in $w columns: bar $([ $want = 1 ] && echo shown || echo hidden)"
  done
  close_viewer
}

# drag_thumb_to_end: presses on the thumb, at the left end of the shown bar,
# and drags it to the right end of the trough, short of the arrow (a pointer
# that leaves the bar's area while dragging sends the thumb back to where it
# started); the pointer is left over the upper pane.  No pauses between the
# steps: the X server delivers the pointer's events in order and wine
# handles them in that order, however late.
drag_thumb_to_end() {
  poll "$WAIT_LIMIT" "the scroll bar" bar_shown || fail "no scroll bar to drag"
  refresh_client
  local bar_y=$((CY + CH + 8)) x
  xq mousemove $((CX + CW / 2)) $((CY + CH / 2))
  xq mousemove $((CX + 25)) $bar_y
  xq mousedown 1
  for ((x = CX + 65; x < CX + CW - 18; x += 40)); do xq mousemove "$x" $bar_y; done
  xq mousemove $((CX + CW - 18)) $bar_y
  xq mouseup 1
  xq mousemove $((CX + CW / 2)) $((CY + 5))
}

# Dragging the thumb to the end of more than 65536 positions shows the last
# samples, not those of the position cut to 16 bits.
test_thumb_beyond_16_bits() {
  start_viewer
  local w=$CW n=$((65536 + 2 * CW)) f="$WORK/long.dat"
  write_steps "$f" "$n" 65536 1 -1
  open_file "$f"
  after_open
  poll "$WAIT_LIMIT" "the scroll bar" bar_shown || fail "no scroll bar for $n samples"
  refresh_client
  expect_shown_rows "$WORK/start.png" "$(rows_of "$f" "$CW" "$CH")" "thumb at position 0"
  drag_thumb_to_end
  local last=$((n - w)) cut=$(((n - w) % 65536))
  local want wrong
  want=$(rows_of "$f" "$CW" "$CH" 0 "$CW" "$last")
  wrong=$(rows_of "$f" "$CW" "$CH" 0 "$CW" "$cut")
  [ "$want" != "$wrong" ] || fail "the test file cannot tell the positions apart"
  expect_shown_rows "$WORK/end.png" "$want" "thumb at position $last"
  close_viewer
}

# Dragging the splitter line with the mouse moves it, and the panes with it.
test_splitter_drag() {
  start_viewer
  local n=$((CW * 4 / 5)) f="$WORK/step.dat"
  write_steps "$f" "$n" $((n / 2)) 1 -1
  open_file "$f"
  after_open
  expect_shown_rows "$WORK/before.png" "$(rows_of "$f" "$CW" "$CH")" "before the drag"
  local ys=$((CH / 2)) x=$((CX + CW - 20)) move=60 y
  # The pointer has to be over the line (a movement there) before the press;
  # the events are handled in the order they are sent, so no pauses.
  xq mousemove "$x" $((CY + ys))
  xq mousemove $((x + 1)) $((CY + ys))
  xq mousedown 1
  for ((y = ys + 10; y <= ys + move; y += 10)); do xq mousemove "$x" $((CY + y)); done
  xq mouseup 1
  expect_shown_rows "$WORK/after.png" "$(rows_of "$f" "$CW" "$CH" 0 "$CW" 0 "$ys" $((ys + move)))" "after dragging by $move"
  dark_rows "$WORK/after.png" | tr ' ' '\n' | grep -qx "$ys" && fail "the splitter is still at row $ys"
  close_viewer
}

# The cursor over the splitter line is the north-south sizing arrow, and the
# arrow elsewhere, as the reference window shows them with those class cursors.
test_splitter_cursor() {
  [ -x "$XCURSOR" ] || fail "the cursor reader $XCURSOR was not built"
  # read_cursor X Y: the pointer moved there by way of the pixel beside it (a
  # class cursor set while one movement is handled shows at the next), and
  # the cursor then shown in CURSOR.
  # shellcheck disable=SC2317  # these are called through poll
  read_cursor() { xq mousemove $(($1 + 1)) "$2"; xq mousemove "$1" "$2"; CURSOR=$("$XCURSOR"); }
  # shellcheck disable=SC2317
  cursor_is() { read_cursor "$1" "$2"; [ "$CURSOR" = "$3" ]; }
  # shellcheck disable=SC2317
  cursor_none_of() {
    read_cursor "$1" "$2"
    shift 2
    local c
    for c; do [ "$CURSOR" != "$c" ] || return 1; done
  }
  # The X server's own cursor, with no window up: a window shows it until
  # wine has set the window's cursor.
  read_cursor 1 1
  local root=$CURSOR

  # The reference windows' class cursors: the arrow, then the sizing arrow,
  # each taken once wine shows a cursor of its own over the window.
  local refs=() kind ref rx ry rw rh
  for kind in arrow sizens; do
    APP_OUT=/dev/null app_start "$BIN/menuref.exe" "$kind"
    ref=$(win_wait '^MenuRef$') || fail "the reference window did not appear"
    ready "$ref" || fail "the reference window never got the focus"
    read -r rx ry rw rh < <(wininfo MenuRef | awk '/^client/{print $2, $3, $4, $5}')
    poll "$WAIT_LIMIT" "a cursor over the $kind reference window other than [$root ${refs[*]}]" \
      cursor_none_of $((rx + rw / 2)) $((ry + rh / 2)) "$root" "${refs[@]}" ||
      fail "over the $kind reference window the cursor stays $CURSOR"
    refs+=("$CURSOR")
    xq key alt+F4
    app_wait_for || fail "the reference window did not close"
    APP_PID=
  done
  note "reference arrow: ${refs[0]}; reference sizing arrow: ${refs[1]}"

  start_viewer
  local n=$((CW / 2)) f="$WORK/step.dat"
  write_steps "$f" "$n" $((n / 2)) 1 -1
  open_file "$f"
  after_open
  shown_until "$WORK/loaded.png" file_shown || fail "the file is not shown"
  local x=$((CX + CW - 30)) ys=$((CH / 2))
  poll "$WAIT_LIMIT" "the arrow away from the splitter" cursor_is "$x" $((CY + ys + 40)) "${refs[0]}" ||
    fail "away from the splitter the cursor is $CURSOR, not the arrow"
  poll "$WAIT_LIMIT" "the sizing arrow over the splitter" cursor_is "$x" $((CY + ys)) "${refs[1]}" ||
    fail "over the splitter the cursor is $CURSOR, not the sizing arrow"
  poll "$WAIT_LIMIT" "the arrow back away from the splitter" cursor_is "$x" $((CY + ys - 40)) "${refs[0]}" ||
    fail "leaving the splitter did not bring the arrow back: the cursor is $CURSOR"
  note "cursor away from the splitter, over it and away again: arrow, sizing arrow, arrow"
  close_viewer
}

test_exit_command() {
  start_viewer
  xq key alt+f x
  expect_exit 0 "File > Exit"
}

test_close_box() {
  start_viewer
  local l t r b
  read -r l t r b < <(wininfo | awk '/^window .* class="Dat"/{for(i=1;i<=NF;i++)if($i=="rect")print $(i+1), $(i+2), $(i+3), $(i+4); exit}')
  # The close box sits at the right end of the caption.
  xq mousemove $((r - 15)) $((t + 13))
  xq click 1
  expect_exit 0 "the close box"
}

# post_close: the close message posted by another program, postclose.
post_close() {
  # shellcheck disable=SC2317  # called through run_heard
  postclose_said() { wine "$BIN/postclose.exe" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
  run_heard postclose_said >"$WORK/postclose.out" || fail "postclose ended with status $?: $(cat "$WORK/postclose.out")"
}

# A close posted by another program while the open dialog is up destroys
# the window from inside the dialog: the viewer ends as after any close,
# with status 0, having loaded nothing, whether samples were shown or not.
test_close_during_dialog() {
  local f="$WORK/steps.dat" loaded
  write_steps "$f" 8 4 1 -1
  for loaded in no yes; do
    start_viewer
    if [ "$loaded" = yes ]; then open_file "$f"; after_open; fi
    local d
    d=$(open_dialog) || fail "the open dialog did not appear"
    ready "$d" || fail "the open dialog never got the focus"
    post_close
    expect_exit 0 "closed while the dialog was up (samples loaded: $loaded)"
    win_gone '^Select file to open$' || fail "the open dialog outlived the viewer"
  done
}

# expect_box CAPTION TEXT: the message box with that caption and text is up;
# it is closed with Enter.
expect_box() {
  local box
  box=$(other_wait '.' "$MAIN") || fail "no message box appeared"
  # shellcheck disable=SC2317  # called through poll
  captioned() { wininfo >"$WORK/wininfo.txt"; grep -q "title=\"$1\"" "$WORK/wininfo.txt"; }
  poll "$WAIT_LIMIT" "a box captioned $1" captioned "$1" || { cat "$WORK/wininfo.txt"; fail "no box captioned $1"; }
  grep -q "text=\"$2\"" "$WORK/wininfo.txt" || { cat "$WORK/wininfo.txt"; fail "the box does not say $2"; }
  note "box captioned \"$1\" saying \"$2\""
  ready "$box" || fail "the message box never got the focus"
  xq key Return
}

# A data file that exists but cannot be opened for reading: another program
# holds it open with no sharing allowed (permissions would not stop root).
# Chosen in the dialog, it gets the box and the viewer goes on with the
# samples it showed, until it is closed.
test_unopenable_file() {
  local f="$WORK/locked.dat" shown="$WORK/shown.dat"
  write_steps "$f" 8 4 1 -1
  write_steps "$shown" 200 100 2 -1
  # Held for as long as any test may take; the test's end stops it.
  (cd "$WORK" && exec timeout -k 5 "$APP_LIMIT" wine "$BIN/lockhold.exe" "$(winepath -w "$f")" "$APP_LIMIT" \
    >"$WORK/lock.out" 2>&1) &
  LOCK_PID=$!
  poll "$WAIT_LIMIT" "lockhold to hold the file" grep -q locked "$WORK/lock.out" ||
    fail "lockhold could not hold the file: $(cat "$WORK/lock.out")"
  start_viewer "$(winepath -w "$shown")"
  open_file "$f"
  expect_box "Немогу открыть файл" "Ошибка"
  expect_still_running "a file that cannot be opened" "$shown"
  close_viewer
}

# expect_still_running WHAT [FILE]: after a refusal's box the viewer runs
# on, its window focused again, showing FILE from its first sample on (or
# nothing).
expect_still_running() {
  ready "$MAIN" || fail "$1: the main window did not get the focus back"
  kill -0 "$APP_PID" 2>/dev/null || fail "$1: the viewer ended after the box"
  refresh_client
  shown_until "$WORK/after.png" || fail "$1: the picture did not settle"
  if [ -n "${2:-}" ]; then
    "$CONVERT" "$WORK/after.png" -crop "98x${CH}+1+0" +repage "$WORK/after-columns.png"
    expect_rows "$WORK/after-columns.png" "$(rows_of "$2" "$CW" "$CH" 1 99)" "$1: the picture kept"
  else
    expect_rows "$WORK/after.png" "" "$1: the empty window"
  fi
}

test_negative_count() {
  local f="$WORK/minus.dat"
  printf -- '-1\n1\n2\n' >"$f"
  start_viewer
  open_file "$f"
  expect_box "Неверный формат файла данных" "Ошибка"
  expect_still_running "a count of -1"
  close_viewer
}

# viewer.exe imports Velkor.dll and system DLLs only, Velkor.dll only system
# DLLs; without Velkor.dll beside it the viewer does not start.
test_imports_and_missing_dll() {
  local system='^(KERNEL32|msvcrt|USER32|GDI32|comdlg32|SHELL32)\.dll$' dll
  local objdump=x86_64-w64-mingw32-objdump
  local viewer_dlls velkor_dlls
  viewer_dlls=$($objdump -p "$BIN/viewer.exe" | awk '/DLL Name:/{print $3}')
  velkor_dlls=$($objdump -p "$BIN/Velkor.dll" | awk '/DLL Name:/{print $3}')
  note "viewer.exe imports: ${viewer_dlls//$'\n'/ }"
  note "Velkor.dll imports: ${velkor_dlls//$'\n'/ }"
  grep -qx Velkor.dll <<<"$viewer_dlls" || fail "viewer.exe does not import Velkor.dll"
  for dll in $viewer_dlls; do
    [ "$dll" = Velkor.dll ] || grep -Eq "$system" <<<"$dll" || fail "viewer.exe imports $dll"
  done
  for dll in $velkor_dlls; do grep -Eq "$system" <<<"$dll" || fail "Velkor.dll imports $dll"; done

  mkdir -p "$WORK/alone"
  cp "$BIN/viewer.exe" "$WORK/alone/"
  APP_RC=0
  (cd "$WORK/alone" && timeout -k 5 "$APP_LIMIT" wine viewer.exe >/dev/null 2>&1) || APP_RC=$?
  [ "$APP_RC" = 53 ] || fail "without Velkor.dll the exit status is $APP_RC, expected 53 (DLL not found)"
  note "without Velkor.dll: exit status 53"
}

# Files given on the command line and dropped, the wheel and the keys.
# shellcheck source=e2e-given.sh
source "$here/e2e-given.sh"
# shellcheck source=e2e-reader.sh
source "$here/e2e-reader.sh"
# shellcheck source=e2e-refusals.sh
source "$here/e2e-refusals.sh"
# The zoom.
# shellcheck source=e2e-zoom.sh
source "$here/e2e-zoom.sh"

declare -F "test_$TEST" >/dev/null || fail "no test named $TEST"
"test_$TEST"
echo "ok"
