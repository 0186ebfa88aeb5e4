#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix, creating and setting
# up the prefix on first use:  wine-run.sh PREFIX PROGRAM.exe [ARG...]
# or, to set up the prefix only:  wine-run.sh PREFIX --init
# The program's exit status is passed on, and the CRs of its standard output
# are dropped so that line-oriented readers (test discovery) see plain lines.
set -euo pipefail

# Wine here is the 64-bit loader with no preloader, at a fixed low address,
# and the kernel puts its heap anywhere in the GiB above it.  About once in a
# few thousand starts the heap covers the page wine needs at 0x7ffe0000 (the
# shared user data), and wine ends at once with status 1 and no output: its
# one message, "failed to map the shared user data", is an err: one, which
# WINEDEBUG=-all hides.  With address randomization off the heap follows the
# loader, far below that page.  Everything started from here inherits the
# setting; where the system refuses it, wine runs as before.
aslr_off() {
  local p
  read -r p </proc/self/personality 2>/dev/null && ((16#$p & 0x0040000))
}
if ! aslr_off && [ -z "${WINE_RUN_AGAIN:-}" ] && setarch -R true 2>/dev/null; then
  WINE_RUN_AGAIN=1 exec setarch -R bash "$0" "$@"
fi

prefix=${WINEPREFIX:-$1}
shift
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

init_prefix() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    [ -f "$WINEPREFIX/.velkor-ready" ] && exit 0
    # A first boot under heavy load has been seen to fail; one more try, and
    # a message rather than a silent exit when that fails too.
    if ! wineboot -i >/dev/null 2>&1 </dev/null; then
      echo "wine-run: wineboot failed in $WINEPREFIX, trying once more" >&2
      wineserver -k 2>/dev/null || true
      wineboot -i >/dev/null 2>&1 </dev/null ||
        { echo "wine-run: cannot set up the wine prefix $WINEPREFIX" >&2; exit 1; }
    fi
    # No window manager: wine draws its own frames and gives focus itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # A crash ends the process at once instead of waiting in a debugger box.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
    # Wine's own fonts (Tahoma with Cyrillic, Marlett for the caption buttons).
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    # The set-up leaves the prefix's server and its desktop running on
    # whatever display (or none) it was started with; a viewer started next
    # on another display would join that server and its window would never
    # appear.  Wait for them to end so the next wine starts fresh.
    timeout 60 wineserver -w || wineserver -k 2>/dev/null || true
    touch "$WINEPREFIX/.velkor-ready"
  ) 9>"$WINEPREFIX.lock" || { echo "wine-run: setting up $WINEPREFIX failed" >&2; exit 1; }
}

[ -f "$WINEPREFIX/.velkor-ready" ] || init_prefix
[ "${1:-}" = --init ] && exit 0

# A program that fails says on stderr (in a test's log) how it ended and
# how long it ran: its status, the signal's name when the status is 128+N,
# and the seconds from start to end.
# Where address randomization could not be turned off (above), wine still
# ends a program now and then at once, before it ran: a failure with
# nothing printed.  Such a run is made once more, and says so; a program
# that failed having printed anything (a failing test prints its failure)
# is never run again.
seen=$(mktemp)
trap 'rm -f "$seen"' EXIT
ended() {   # ended STATUS START [MORE]: the line saying how the program ended
  local how="status $1" took
  if (($1 > 128)); then how+=" (SIG$(kill -l $(($1 - 128)) 2>/dev/null || echo '?'), if a signal ended it)"; fi
  took=$(awk -v a="$2" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.2f", b - a}')
  echo "wine-run: $prog ended with $how after $took s$3" >&2
}
run() {
  local start=$EPOCHREALTIME status
  # "&& true" keeps errexit off the pipeline and PIPESTATUS its own.
  wine "$@" | tr -d '\r' | tee "$seen" && true
  status=${PIPESTATUS[0]}
  if ((status != 0)); then
    if [ -s "$seen" ]; then ended "$status" "$start" ""
    else ended "$status" "$start" ", having printed nothing"; fi
  fi
  return "$status"
}
prog=$1
status=0
run "$@" || status=$?
if ((status != 0)) && [ ! -s "$seen" ]; then
  echo "wine-run: running $prog once more, as wine may have ended it before it ran" >&2
  status=0
  run "$@" || status=$?
fi
exit "$status"
