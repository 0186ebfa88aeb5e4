# shellcheck shell=bash
# e2e-reader.sh - end-to-end tests of hostile data files given to viewer.exe
# on its command line: refused with the format box while the viewer goes
# on, within a fixed amount of memory whatever the file's length; sourced by
# e2e.sh, whose helpers they use.

# Memory a file of any length may cost the viewer beyond its peak with a
# file of a few samples: the reader's block and more, far below the length
# of the long file.
READER_ROOM_KIB=$((64 << 10))
LONG_RUN=$((256 << 20))

# peak_resident: the peak resident size in KiB of the viewer's process (the
# child of the timeout that app_start runs it under).
peak_resident() {
  local pid
  pid=$(pgrep -P "$APP_PID" | head -1)
  [ -n "$pid" ] || fail "no viewer process under $APP_PID"
  awk '/^VmHWM/{print $2}' "/proc/$pid/status"
}

# The 17-byte file whose count asks for 8 GB, and a count followed by a
# quarter of a gigabyte of "x" in one run: each refused as malformed, the
# viewer still running afterwards, its peak memory within READER_ROOM_KIB of
# its peak with a small file.
test_hostile_files() {
  write_steps "$WORK/small.dat" 8 4 1 -1
  printf '2147483647\n1\n2\n3\n' >"$WORK/huge-count.dat"
  { printf '1\n'; head -c "$LONG_RUN" /dev/zero | tr '\0' x; } >"$WORK/long-run.dat"
  start_viewer "$(winepath -w "$WORK/small.dat")"
  shown_until "$WORK/small.png" file_shown || fail "the small file is not shown"
  local base name kib
  base=$(peak_resident)
  note "small file: peak resident $base KiB"
  close_viewer
  for name in huge-count.dat long-run.dat; do
    launch_viewer "$(winepath -w "$WORK/$name")"
    expect_box "Неверный формат файла данных" "Ошибка"
    ready "$MAIN" || fail "$name: the main window did not get the focus back"
    app_ended && fail "$name: the viewer ended after the box"
    kib=$(peak_resident)
    note "$name: peak resident $kib KiB"
    ((kib <= base + READER_ROOM_KIB)) || fail "$name: peak resident $kib KiB, over $base + $READER_ROOM_KIB"
    close_viewer
  done
  rm -f "$WORK/long-run.dat"
}
