#!/usr/bin/env bash
# xvfb.sh - runs a command on a headless X server of its own:
#   xvfb.sh COMMAND [ARG...]
# The server (Xvfb, one 1024x768 screen in 24-bit colour, no TCP) takes a
# free display itself and says which one once it accepts clients
# (-displayfd), so runs started at the same moment never meet on one display,
# as they can when the display is chosen by looking for lock files first.
# COMMAND runs with DISPLAY and an XAUTHORITY of its own, and with address
# randomization off where the system allows it: every command run here
# drives wine, which otherwise fails to start now and then
# (cmake/wine-run.sh says why).  The server is stopped when COMMAND ends, and
# its status is passed on.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: xvfb.sh COMMAND [ARG...]" >&2; exit 2; }

# Seconds the server may take to start: a second when idle, far more on a
# loaded machine; only a server that cannot start takes this long.
START_LIMIT=60

dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")
server=
# shellcheck disable=SC2317  # called by the trap
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A cookie of our own, so that only this command's clients may connect.  The
# server takes every cookie in its file whatever display the entry names,
# while a client looks up the one of its display: the cookie goes in under
# a placeholder display now and under the real one once it is known.
export XAUTHORITY=$dir/auth
: >"$XAUTHORITY"
: >"$dir/display"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1024x768x24 -nolisten tcp \
  3>"$dir/display" >"$dir/log" 2>&1 </dev/null &
server=$!

# The server writes its display number and a newline when it is ready.
start=$SECONDS
until read -r number <"$dir/display"; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$dir/log" >&2
    echo "xvfb: the headless X server ended before it took a display (its output is above)" >&2
    exit 1
  fi
  if ((SECONDS - start >= START_LIMIT)); then
    cat "$dir/log" >&2
    echo "xvfb: the headless X server took no display within $((SECONDS - start)) s" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=:$number
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

aslr_off=()
setarch -R true 2>/dev/null && aslr_off=(setarch -R)
status=0
"${aslr_off[@]}" "$@" || status=$?
exit "$status"
