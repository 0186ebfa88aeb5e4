# shellcheck shell=bash
# e2e-zoom.sh - end-to-end tests of the zoom: Ctrl with the wheel and the
# keys, the pictures at the levels they reach, and the thumb at a zoomed-in
# level; sourced by e2e.sh, whose helpers they use.

# write_long FILE N: N samples of a slow and a fast tone, a step at 3/5 of
# the way and a spike at 3/10, so that the columns of a zoomed-out view
# differ in their spans.
write_long() {
  awk -v n="$2" 'BEGIN{pi=atan2(0,-1); print n
    for(i=0;i<n;i++){v=sin(2*pi*3*i/n)+0.4*sin(2*pi*i/37.3); if(i>=int(n*3/5))v+=1.5
      if(i==int(n*3/10))v=6; printf "%.9g\n", v}}' >"$1"
}

# highest_level N WIDTH: the smallest level at which N samples fit WIDTH
# columns (2^level samples a column, rounded up).
highest_level() {
  local level=0
  while (( ($1 + (1 << level) - 1) >> level > $2 )); do level=$((level + 1)); done
  echo "$level"
}

# columns N LEVEL: the plot's columns at that level.
columns() {
  if (($2 >= 0)); then echo $((($1 + (1 << $2) - 1) >> $2)); else echo $((($1 - 1) * (1 << -$2) + 1)); fi
}

# expect_zoomed FILE LEVEL FIRST WHAT: waits until the client area shows
# FILE at zoom level LEVEL from plot column FIRST, pixel for pixel where the
# lines are straight across or up and down (plot_check); keeps the picture
# as ZOOMED.png.  The client area is read anew each time, since the scroll
# bar comes and goes with the level.
expect_zoomed() {
  local said=
  # shellcheck disable=SC2317  # called through poll
  zoomed_as() {
    refresh_client
    shot "$WORK/ZOOMED.png" "$CW" "$CH" "$CX" "$CY"
    "$CONVERT" "$WORK/ZOOMED.png" -colorspace gray -depth 8 "$WORK/zoomed.pgm"
    said=$("$PLOT_CHECK" "$1" "$2" "$3" "$WORK/zoomed.pgm")
  }
  poll "$WAIT_LIMIT" "the picture at level $2 from column $3" zoomed_as "$1" "$2" "$3" ||
    fail "$4: not the picture at level $2 from column $3: $said"
  note "$4: level $2 from column $3, $said"
}

# ctrl_wheel BUTTON [TIMES]: Ctrl held while the wheel turns a notch (4 away
# from the user, 5 towards the user) TIMES times.
ctrl_wheel() {
  local i
  for ((i = 0; i < ${2:-1}; i++)); do xq keydown ctrl click "$1" keyup ctrl; done
}

# 100 000 samples: Ctrl with the wheel towards the user zooms out a level a
# notch until the whole file fits and the bar goes, Ctrl+0 gives back the
# picture at one sample a column pixel for pixel, Ctrl with Minus and Plus
# of both keyboards zooms about the left edge, End goes to the last columns
# of the level, Ctrl with the wheel away from the user zooms in about the
# pointer, and the arrow keys scroll a column at a level.
test_zoom_wheel_and_keys() {
  local n=100000 f="$WORK/long.dat"
  write_long "$f" "$n"
  start_viewer "$(winepath -w "$f")"
  expect_zoomed "$f" 0 0 "opened"
  cp "$WORK/ZOOMED.png" "$WORK/today.png"
  poll "$WAIT_LIMIT" "the scroll bar" bar_shown || fail "no scroll bar for $n samples"
  local fit x=$((CW / 3)) level
  fit=$(highest_level "$n" "$CW")
  # The movement reaches the window before the wheel's turns, in order.
  xq mousemove $((CX + x)) $((CY + CH / 4))
  for ((level = 1; level <= fit; level++)); do
    ctrl_wheel 5
    expect_zoomed "$f" "$level" 0 "Ctrl and the wheel towards the user"
  done
  poll "$WAIT_LIMIT" "the scroll bar to go" bar_hidden ||
    fail "the scroll bar still shows with the whole file in $CW columns"
  note "the whole file in $(columns "$n" "$fit") of $CW columns, no scroll bar"
  ctrl_wheel 5
  expect_zoomed "$f" "$fit" 0 "a notch further"

  xq key ctrl+0
  expect_zoomed "$f" 0 0 "Ctrl+0"
  same_picture "$WORK/ZOOMED.png" "$WORK/today.png" ||
    fail "Ctrl+0: $(differing_pixels "$WORK/ZOOMED.png" "$WORK/today.png") pixels differ from the picture at one sample a column"
  note "Ctrl+0: the picture at one sample a column, pixel for pixel"

  xq key ctrl+minus
  expect_zoomed "$f" 1 0 "Ctrl+Minus"
  xq key ctrl+KP_Subtract
  expect_zoomed "$f" 2 0 "Ctrl and the keypad's Minus"
  xq key End
  local last=$(($(columns "$n" 2) - CW))
  expect_zoomed "$f" 2 "$last" "End"
  xq key ctrl+equal
  expect_zoomed "$f" 1 $((2 * last)) "Ctrl and the Plus key (= on this layout)"
  xq key ctrl+KP_Add
  expect_zoomed "$f" 0 $((4 * last)) "Ctrl and the keypad's Plus"

  xq key Home
  expect_zoomed "$f" 0 0 "Home"
  ctrl_wheel 4
  expect_zoomed "$f" -1 "$x" "Ctrl and the wheel away from the user"
  ctrl_wheel 4
  expect_zoomed "$f" -2 $((3 * x)) "again"
  xq key Right
  expect_zoomed "$f" -2 $((3 * x + 1)) "Right"
  ctrl_wheel 5
  expect_zoomed "$f" -1 "$x" "back out about the pointer"
  ctrl_wheel 5
  expect_zoomed "$f" 0 0 "out to one sample a column"
  same_picture "$WORK/ZOOMED.png" "$WORK/today.png" ||
    fail "back at one sample a column: $(differing_pixels "$WORK/ZOOMED.png" "$WORK/today.png") pixels differ"
  close_viewer
}

# At two columns a sample 60 000 samples take about 120 000 columns:
# dragging the thumb to the end shows the last of them, not a position cut
# to 16 bits.
test_zoom_thumb_beyond_16_bits() {
  local n=60000 f="$WORK/long.dat"
  write_long "$f" "$n"
  start_viewer "$(winepath -w "$f")"
  expect_zoomed "$f" 0 0 "opened"
  xq mousemove $((CX + CW / 2)) $((CY + CH / 4))
  ctrl_wheel 4
  expect_zoomed "$f" -1 $((CW / 2)) "zoomed in"
  drag_thumb_to_end
  expect_zoomed "$f" -1 $(($(columns "$n" -1) - CW)) "the thumb at the end"
  close_viewer
}
