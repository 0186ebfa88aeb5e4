#!/usr/bin/env bash
# Replays the README's worked example as printed:  readme-example.sh SRC BUILD WORK
# Installs the build into a scratch prefix, writes the C block that follows
# the README's "readme-example" marker to peak.c, runs each "$ " line of the
# console block after it (with pkg-config and the loader pointed at the
# prefix, examples/ at hand) and compares what they print with the lines
# printed under them.  The C block must also compile without a warning.
set -euo pipefail
src=$1 build=$2 work=$3
fail() { echo "readme-example: FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/run"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name velkor.pc)
[ -n "$pc" ] || fail "no velkor.pc installed"
PKG_CONFIG_LIBDIR=$(dirname "$pc")
export PKG_CONFIG_LIBDIR PKG_CONFIG_PATH=
LD_LIBRARY_PATH=$(pkg-config --variable=libdir velkor)
export LD_LIBRARY_PATH

# The first fenced block after the marker is the program, the second the
# session.
awk -v code="$work/run/peak.c" -v session="$work/session.txt" '
  /<!-- readme-example -->/ { armed = 1; next }
  armed && /^```/ { if (inside) { inside = 0; if (++blocks == 2) exit } else inside = 1; next }
  armed && inside { print > (blocks == 0 ? code : session) }
' "$src/README.md"
if [ ! -s "$work/run/peak.c" ] || [ ! -s "$work/session.txt" ]; then
  fail "no example blocks after the marker in README.md"
fi

# README_CFLAGS and pkg-config's flags are lists of words.
read -ra extra_flags <<<"${README_CFLAGS:-}"
read -ra pc_flags <<<"$(pkg-config --cflags velkor)"
"${CC:-cc}" -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only "${extra_flags[@]}" \
  "${pc_flags[@]}" "$work/run/peak.c" || fail "the example compiles with warnings"

ln -s "$src/examples" "$work/run/examples"
mkdir "$work/bin"
printf '#!/bin/sh\nexec %q %s "$@"\n' "${CC:-cc}" "${README_CFLAGS:-}" >"$work/bin/cc"
chmod +x "$work/bin/cc"
export PATH=$work/bin:$PATH
cmd='' want=''
check() {
  [ -n "$cmd" ] || return 0
  got=$(cd "$work/run" && bash -c "$cmd" 2>&1) || fail "'$cmd' failed: $got"
  [ "$got" = "$want" ] || fail "'$cmd' printed:
$got
README.md shows:
$want"
  echo "ok: $cmd"
}
while IFS= read -r line; do
  if [[ $line = '$ '* ]]; then
    check
    cmd=${line#\$ } want=''
  else
    want+=${want:+$'\n'}$line
  fi
done <"$work/session.txt"
check
