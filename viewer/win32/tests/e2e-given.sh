# shellcheck shell=bash
# e2e-given.sh - end-to-end tests of the files given to viewer.exe on its
# command line or dropped on its window, and of the wheel and the keys;
# sourced by e2e.sh, whose helpers they use.

# expect_picture FILE WHAT FROM TO: the client area shows FILE's picture
# from its first sample on, judged by the rows of columns FROM to TO - 1,
# and the title is unchanged.
expect_picture() {
  local want
  want=$(rows_of "$1" "$CW" "$CH" "$3" "$4")
  # shellcheck disable=SC2317  # called through shown_until
  columns_are() {   # columns_are WANT FROM TO PNG
    "$CONVERT" "$4" -crop "$(($3 - $2))x${CH}+$2+0" +repage "$WORK/columns.png" && rows_are "$1" "$WORK/columns.png"
  }
  shown_until "$WORK/picture.png" columns_are "$want" "$3" "$4"
  "$CONVERT" "$WORK/picture.png" -crop "$(($4 - $3))x${CH}+$3+0" +repage "$WORK/columns.png"
  expect_rows "$WORK/columns.png" "$want" "$2"
  titled_dat || fail "$2: the title is no longer Dat"
}

# A file named on the command line is shown once the window is up, as if
# chosen in the dialog; an argument after it is ignored.
test_command_line_file() {
  local f="$WORK/step.dat"
  write_steps "$f" 200 100 2 -1
  start_viewer "$(winepath -w "$f")" ignored.dat
  expect_picture "$f" "the file on the command line, high level" 1 99
  expect_picture "$f" "the file on the command line, low level" 102 199
  close_viewer
}

# Names with a space and with Cyrillic letters (outside the ANSI code page
# of the English locale the tests run in), each as one quoted argument.
test_command_line_names() {
  local name f
  for name in "with space" "данные"; do
    mkdir -p "$WORK/$name"
    f="$WORK/$name/шаг $name.dat"
    write_steps "$f" 150 70 -1 2
    start_viewer "$(winepath -w "$f")"
    expect_picture "$f" "the file $(basename "$f")" 1 69
    close_viewer
  done
}

# A missing file and a malformed one on the command line: the box, then an
# empty window, and the viewer keeps running until it is closed.
test_command_line_missing() {
  printf '3\n1\n' >"$WORK/short.dat"
  local name caption
  for name in missing.dat short.dat; do
    [ $name = missing.dat ] && caption="Немогу открыть файл" || caption="Неверный формат файла данных"
    launch_viewer "$(winepath -w "$WORK/$name")"
    expect_box "$caption" "Ошибка"
    ready "$MAIN" || fail "$name: the main window did not get the focus back"
    app_ended && fail "$name: the viewer ended after the box"
    refresh_client
    bar_shown && fail "$name: a scroll bar shows with no file"
    expect_shown_rows "$WORK/empty.png" "" "$name: the empty window"
    close_viewer
  done
}

# expect_start FILE: the client area shows FILE from its first sample on,
# judged by columns 4 wide that lie inside runs of 7 equal samples; keeps
# the picture as START.png.
expect_start() {
  local want got x
  for ((x = 1; x + 4 <= CW; x += 35)); do want+="$x: $(rows_of "$1" "$CW" "$CH" "$x" $((x + 4))); "; done
  # shellcheck disable=SC2317  # called through shown_until
  start_is() { [ "$(column_rows "$2")" = "$1" ]; }
  shown_until "$WORK/START.png" start_is "$want"
  got=$(column_rows "$WORK/START.png")
  [ "$got" = "$want" ] || fail "not the picture of the file from its first sample: [$got], expected [$want]"
  note "the picture from the first sample"
}
# column_rows PNG: "X: ROWS; " for the columns that expect_start judges.
column_rows() {
  local x got=
  for ((x = 1; x + 4 <= CW; x += 35)); do
    "$CONVERT" "$1" -crop "4x${CH}+$x+0" +repage "$WORK/column.png"
    got+="$x: $(dark_rows "$WORK/column.png"); "
  done
  echo "$got"
}

# expect_scrolled POS WHAT: the client area shows the picture of START.png
# moved left by POS columns, that is from sample POS on (the first and the
# last columns, where lines come in from outside, left out).
expect_scrolled() {
  local w=$((CW - 64))
  "$CONVERT" "$WORK/START.png" -crop "${w}x${CH}+$((2 + $1))+0" +repage "$WORK/want.png"
  # shellcheck disable=SC2317  # called through shown_until
  now_is_want() { "$CONVERT" "$1" -crop "${w}x${CH}+2+0" +repage "$WORK/now.png" && same_picture "$WORK/now.png" "$WORK/want.png"; }
  shown_until "$WORK/scrolled.png" now_is_want
  "$CONVERT" "$WORK/scrolled.png" -crop "${w}x${CH}+2+0" +repage "$WORK/now.png"
  same_picture "$WORK/now.png" "$WORK/want.png" ||
    fail "$2: not the picture from sample $1 ($(differing_pixels "$WORK/now.png" "$WORK/want.png") pixels differ)"
  note "$2: the picture from sample $1"
}

# The wheels and the keys move the view as the scroll bar's requests do:
# a page (10 samples) per notch or Page key, one sample per arrow key, the
# ends for Home and End, and never past an end.  60 more samples than
# columns make the last scroll position 60.
test_wheel_and_keys() {
  local f="$WORK/saw.dat"
  start_viewer
  awk -v n=$((CW + 60)) 'BEGIN{print n; for(i=0;i<n;i++) print int(i/7)%12}' >"$f"
  close_viewer
  start_viewer "$(winepath -w "$f")"
  poll "$WAIT_LIMIT" "the scroll bar" bar_shown || fail "no scroll bar for $((CW + 60)) samples"
  refresh_client
  expect_start "$f"
  xq mousemove $((CX + CW / 2)) $((CY + CH / 3))
  local step what input pos
  # "input position what": xdotool's click buttons (4/5 the vertical
  # wheel, 6/7 the horizontal one) or keys, and the position after them.
  for step in "click:5 10 wheel towards the user" "click:5 20 again" \
      "click:4 10 wheel away from the user" "click:7 20 horizontal wheel right" \
      "click:6 10 horizontal wheel left" "shift:5 20 Shift and wheel towards the user" \
      "key:Right 21 Right" "key:Left 20 Left" "key:Left 19 Left again" \
      "key:Next 29 Page Down" "key:Prior 19 Page Up" "key:End 60 End" \
      "click:5 60 wheel at the end" "key:Right 60 Right at the end" \
      "key:Home 0 Home" "click:4 0 wheel at the start" "key:Prior 0 Page Up at the start"; do
    read -r input pos what <<<"$step"
    case "$input" in
      click:*) xq click "${input#click:}" ;;
      shift:*) xq keydown shift click "${input#shift:}" keyup shift ;;
      key:*) xq key "${input#key:}" ;;
    esac
    expect_scrolled "$pos" "$what"
  done
  close_viewer
}

# drop_on_main PATH: drops PATH on the middle of the client area; prints
# what the drag source heard ("accepted" or "refused").
drop_on_main() {
  [ -x "$XDROP" ] || fail "the drag source $XDROP was not built"
  "$XDROP" "$MAIN" $((CX + CW / 2)) $((CY + CH / 2)) "$1" 2>&1
}

# Files dropped on the window are loaded and shown from their first sample
# on, one after another, whatever their names; a dropped file that is
# missing gets the box and leaves the picture as it was.
test_drop_file() {
  start_viewer
  local first="$WORK/first.dat" second="$WORK/второй файл.dat" said
  write_steps "$first" 200 100 2 -1
  write_steps "$second" 150 70 -1 2
  said=$(drop_on_main "$first")
  [ "$said" = accepted ] || fail "the first drop: $said"
  expect_picture "$first" "the dropped file" 1 99
  said=$(drop_on_main "$second")
  [ "$said" = accepted ] || fail "the second drop: $said"
  expect_picture "$second" "the second dropped file" 1 69
  cp "$WORK/picture.png" "$WORK/second.png"
  said=$(drop_on_main "$WORK/missing.dat")
  [ "$said" = accepted ] || fail "the drop of a missing file: $said"
  expect_box "Немогу открыть файл" "Ошибка"
  ready "$MAIN" || fail "the main window did not get the focus back"
  shown_until "$WORK/after-missing.png" same_as "$WORK/second.png"
  same_picture "$WORK/after-missing.png" "$WORK/second.png" || fail "the missing file changed the picture"
  note "a missing file: the box, the picture kept"
  close_viewer
}

# A file dropped while the open dialog is up is not taken: once the dialog
# is cancelled the window shows the file it showed before.
test_drop_during_dialog() {
  local before="$WORK/before.dat" dropped="$WORK/dropped.dat" d said
  write_steps "$before" 200 100 2 -1
  write_steps "$dropped" 200 100 -1 2
  start_viewer "$(winepath -w "$before")"
  expect_picture "$before" "before the dialog" 1 99
  d=$(open_dialog) || fail "the open dialog did not appear"
  ready "$d" || fail "the open dialog never got the focus"
  # The drag source hears the answer once wine has handed the drop to the
  # window, so the Escape below comes after it.
  said=$(drop_on_main "$dropped")
  case "$said" in accepted | refused) ;; *) fail "the drop while the dialog is up: $said" ;; esac
  note "the drop while the dialog is up: $said by wine"
  xq key Escape
  win_gone '^Select file to open$' || fail "the open dialog did not close"
  after_open
  expect_picture "$before" "after the dialog" 1 99
  close_viewer
}
