#!/usr/bin/env bash
# Installs what the build, the tests and the run command need on a Debian
# machine, and only what is missing.  Safe to run again, and several at once:
# the runs on one machine take turns, and apt-get waits for a package lock
# held by anything else rather than failing.
set -euo pipefail

want=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev
  clang libclang-rt-14-dev valgrind
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick libx11-dev libxfixes-dev
  zip unzip python3 shellcheck
  nsis clang-tools-14 lld-14 llvm-14
)
# Seconds to wait for another installation to finish: far longer than one
# takes, so that only one that hangs is given up on.
LOCK_WAIT=900

missing() {
  local p
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

mapfile -t todo < <(missing)
((${#todo[@]})) || exit 0

# One installation at a time from these scripts; what another run installed
# meanwhile is not installed again.
lock=${TMPDIR:-/tmp}/velkor-setup.lock
if touch "$lock" 2>/dev/null; then chmod a+rw "$lock" 2>/dev/null || true; fi
exec 9<"$lock"
if ! flock -n 9; then
  echo "setup: waiting for another run of setup.sh to finish installing"
  flock -w "$LOCK_WAIT" 9 || { echo "setup: another run of setup.sh held its lock for $LOCK_WAIT s" >&2; exit 1; }
  mapfile -t todo < <(missing)
  ((${#todo[@]})) || exit 0
fi

echo "setup: installing ${todo[*]}"
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
apt=("${sudo_cmd[@]}" apt-get -o "DPkg::Lock::Timeout=$LOCK_WAIT")
# The package lists' lock is not waited for by apt-get itself: an update
# that fails is tried again every 10 s, and each failure is shown.
start=$SECONDS
until "${apt[@]}" update -qq; do
  ((SECONDS - start < LOCK_WAIT)) || { echo "setup: apt-get update kept failing for $((SECONDS - start)) s" >&2; exit 1; }
  echo "setup: apt-get update failed (another apt-get may hold the package lists); trying again in 10 s" >&2
  sleep 10
done
"${apt[@]}" install -y -qq --no-install-recommends "${todo[@]}" </dev/null
