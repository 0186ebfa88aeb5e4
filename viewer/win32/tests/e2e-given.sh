# e2e-given.sh - end-to-end tests of the files given to viewer.exe on its
# command line or dropped on its window, and of the wheel and the keys;
# sourced by e2e.sh, whose helpers they use.

# expect_picture FILE WHAT FROM TO: the client area shows FILE's picture
# from its first sample on, judged by the rows of columns FROM to TO - 1,
# and the title is unchanged.
expect_picture() {
  client_shot "$WORK/picture.png"
  "$CONVERT" "$WORK/picture.png" -crop "$(($4 - $3))x${CH}+$3+0" +repage "$WORK/columns.png"
  expect_rows "$WORK/columns.png" "$(rows_of "$1" "$CW" "$CH" "$3" "$4")" "$2"
  wininfo | grep -q '^window .* class="Dat" title="Dat" ' || fail "$2: the title is no longer Dat"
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
    win_gone '^Dat$' 10 || fail "a window titled Dat is still up from before"
    wine_reset_state
    app_start "$BIN/viewer.exe" "$(winepath -w "$WORK/$name")"
    MAIN=$(win_wait '^Dat$' 30)
    [ -n "$MAIN" ] || fail "no window titled Dat appeared"
    expect_box "$caption" "Ошибка"
    focus_wait "$MAIN" || fail "$name: the main window did not get the focus back"
    sleep 0.5
    kill -0 "$APP_PID" 2>/dev/null || fail "$name: the viewer ended after the box"
    refresh_client
    bar_shown && fail "$name: a scroll bar shows with no file"
    client_shot "$WORK/empty.png"
    expect_rows "$WORK/empty.png" "" "$name: the empty window"
    close_viewer
  done
}
