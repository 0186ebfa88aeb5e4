# shellcheck shell=bash
# e2e-refusals.sh - end-to-end tests of the files the viewer refuses and of
# the names it opens: no refusal ends it, whether the file comes from the
# dialog or the command line; a name outside the ANSI code page opens from
# the dialog, a path longer than 260 characters from the command line and a
# drop (wine's dialog cannot hand one over); a transform whose memory cannot
# be had says so.  Sourced by e2e.sh, whose helpers they use.

# hold_fifo PATH TEXT: a named pipe whose writer sends TEXT and keeps it open
# for as long as any test may take (the test's end stops it); sets FIFO_PID.
hold_fifo() {
  mkfifo "$1" || fail "cannot make the pipe $1"
  (exec 3>"$1"; printf '%b' "$2" >&3; exec sleep "$APP_LIMIT") &
  FIFO_PID=$!
}

# refused_then_running WHAT CAPTION: the box captioned CAPTION is up, then
# the viewer runs on with an empty window until it is closed, with 0.
refused_then_running() {
  expect_box "$2" "Ошибка"
  expect_still_running "$1"
  close_viewer
}

# Given on the command line: devices (a serial port, the auxiliary device),
# a pipe whose writer holds it open, a count with a fraction and a negative
# one.  Each gets its box at once, reading nothing that could block, and the
# window answers afterwards.
test_command_line_refusals() {
  printf '3.5 1 2\n' >"$WORK/fraction.dat"
  printf -- '-1\n1\n2\n' >"$WORK/minus.dat"
  hold_fifo "$WORK/pipe.dat" '5\n1\n'
  local entry name caption
  for entry in "COM1|Немогу открыть файл" "AUX|Немогу открыть файл" \
      "pipe.dat|Немогу открыть файл" "fraction.dat|Неверный формат файла данных" \
      "minus.dat|Неверный формат файла данных"; do
    name=${entry%%|*} caption=${entry#*|}
    note "== $name"
    case "$name" in *.dat) name=$(winepath -w "$WORK/$name") ;; esac
    launch_viewer "$name"
    refused_then_running "$name" "$caption"
  done
  kill "$FIFO_PID" 2>/dev/null
}

# Chosen in the dialog: the pipe held open and the count with a fraction.
test_dialog_refusals() {
  printf '3.5 1 2\n' >"$WORK/fraction.dat"
  hold_fifo "$WORK/pipe.dat" '5\n1\n'
  local entry name caption
  for entry in "pipe.dat|Немогу открыть файл" "fraction.dat|Неверный формат файла данных"; do
    name=${entry%%|*} caption=${entry#*|}
    note "== $name"
    start_viewer
    open_file "$WORK/$name"
    refused_then_running "$name" "$caption"
  done
  kill "$FIFO_PID" 2>/dev/null
}

# windows_path PATH: PATH as wine names it (winepath cuts paths at 260
# characters).
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# A name in Cyrillic letters (outside the ANSI code page of the English
# locale the tests run in), in a folder of such a name that the viewer
# starts in, so the dialog starts there too: picked from the dialog's list
# with the keys (typing those letters through the X server loses some).
# It loads and shows its samples.
test_dialog_names() {
  local folder="$WORK/данные"
  mkdir -p "$folder"
  write_steps "$folder/данные.dat" 150 70 -1 2
  note "== $(windows_path "$folder/данные.dat")"
  WORK=$folder start_viewer
  local d
  d=$(open_dialog) || fail "the open dialog did not appear"
  ready "$d" || fail "the open dialog never got the focus"
  # From the name box back to the list, then its first (and only) file.
  xq key shift+Tab
  xq key Home
  xq key Return
  win_gone '^Select file to open$' || fail "the open dialog did not close"
  after_open
  expect_picture "$folder/данные.dat" "данные.dat from the dialog" 1 69
  close_viewer
}

# A path of more than 260 characters, on the command line and dropped: it
# opens under its long form.  (Wine's own open dialog cannot hand one over:
# typed into it, wine 8's dialog faults inside comdlg32.dll and the process
# ends, before the viewer is given the name; the dialog's side is checked by
# the seam's tests, which open such a path as the dialog passes it on.)
test_long_path_given() {
  local deep="$WORK/long" i
  for ((i = 0; ${#deep} < 300; i++)); do deep+="/folder-$i-of-a-long-path"; done
  mkdir -p "$deep"
  write_steps "$deep/a.dat" 150 70 2 -1
  local wpath
  wpath=$(windows_path "$deep/a.dat")
  note "== ${#wpath} characters: $wpath"
  start_viewer "$wpath"
  expect_picture "$deep/a.dat" "the long path on the command line" 1 69
  close_viewer
  write_steps "$deep/b.dat" 150 70 -1 2
  start_viewer
  local said
  said=$(drop_on_main "$deep/b.dat")
  [ "$said" = accepted ] || fail "the drop of the long path: $said"
  expect_picture "$deep/b.dat" "the long path dropped" 1 69
  close_viewer
}

popup_open() { [ -n "$(popup_rect)" ]; }

# The viewer's process under wine (the child of the timeout that app_start
# runs it under).
viewer_pid() { pgrep -P "$APP_PID" | head -1; }

# A transform whose memory cannot be had: with a prime count of samples
# loaded and their power spectrum shown, the viewer's data segment is held
# (its soft limit) to what it uses plus room for the Hartley command's own
# array but not for the library's scratch memory.  The box says so, the
# lower pane still shows the spectrum, and with the limit lifted the viewer
# closes with 0.
test_failed_transform() {
  local n=2000003 f="$WORK/prime.dat"
  write_steps "$f" "$n" 100 2 -1
  start_viewer "$(winepath -w "$f")"
  expect_picture "$f" "$n samples" 1 99
  cp "$WORK/picture.png" "$WORK/plain.png"
  transform 2
  # The spectrum of two million samples takes a moment; the File menu opens
  # only once the command is done and the viewer reads its keys again.
  xq key alt+f
  poll "$WAIT_LIMIT" "the File menu after the power spectrum" popup_open ||
    fail "the viewer did not answer after the power spectrum"
  xq key Escape Escape
  poll "$WAIT_LIMIT" "the menus to close" no_popup || fail "the File menu did not close"
  shown_until "$WORK/before.png" || fail "the power spectrum's picture did not settle"
  same_picture "$WORK/before.png" "$WORK/plain.png" && fail "the power spectrum was not drawn"
  local pid kib
  pid=$(viewer_pid)
  [ -n "$pid" ] || fail "no viewer process under $APP_PID"
  kib=$(awk '/^VmData/{print $2}' "/proc/$pid/status")
  # Room for the command's own array of 8 MB and 16 MiB more, which wine
  # needs to show the box and paint again; the library's scratch memory for
  # this prime count is some 36 times the array (measured natively: a peak
  # of 80 MB).
  local room_kib=$((n * 4 / 1024 + (16 << 10)))
  prlimit --pid "$pid" --data=$(((kib + room_kib) << 10)): || fail "cannot limit the viewer's memory"
  note "data held to $((kib >> 10)) MiB + $((room_kib >> 10)) MiB"
  xq key alt+a Return
  expect_box "Немогу выделить память для массивов" "Ошибка"
  ready "$MAIN" || fail "the main window did not get the focus back"
  kill -0 "$APP_PID" 2>/dev/null || fail "the viewer ended after the box"
  shown_until "$WORK/after.png" || fail "the picture after the box did not settle"
  same_picture "$WORK/after.png" "$WORK/before.png" ||
    fail "the failed transform changed the picture ($(differing_pixels "$WORK/after.png" "$WORK/before.png") pixels)"
  note "the power spectrum still shown"
  prlimit --pid "$pid" --data=unlimited: || fail "cannot lift the limit"
  close_viewer
}
