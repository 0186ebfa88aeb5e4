#!/usr/bin/env bash
# Installs what the build, the tests and the run command need on a Debian
# machine, and only what is missing.  Safe to run again.
set -euo pipefail

want=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev
  clang libclang-rt-14-dev valgrind
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick libx11-dev libxfixes-dev
  zip unzip python3
  nsis clang-tools-14 lld-14 llvm-14
)

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
