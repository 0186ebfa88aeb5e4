#!/usr/bin/env bash
# Checks the Windows zip of a cross build:  test-package.sh [BUILD_DIR]
# (default build/windows, configured with the windows preset if it is not
# yet; built here if it is not up to date).  Makes the zip with CPack, checks
# that it holds exactly the release files and that its programs need no DLL
# beyond Windows' own and Velkor.dll, builds a C program and the zipped
# examples/peak.c against the unzipped header and import library (through
# its pkg-config file and its CMake package) and runs them under wine, and
# starts the unzipped viewer once: it opens an example data file from the
# zip and closes normally.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ $# = 0 ] && [ ! -f build/windows/CMakeCache.txt ]; then
  cmake --preset windows >/dev/null
fi
build=$(cd "${1:-build/windows}" && pwd)

# A headless X server of its own for the viewer, unless one is given.
if [ -z "${DISPLAY:-}" ]; then
  exec bash scripts/xvfb.sh bash "$0" "$build"
fi

fail() { echo "test-package: FAIL: $*" >&2; exit 1; }
triple=x86_64-w64-mingw32
llvm=-14   # the suffix of Debian's LLVM tools (clang-cl, lld-link, llvm-lib, llvm-nm)
work=$build/package-test
rm -rf "$work" "$build/package"
mkdir -p "$work"

echo "== zip"
cmake --build "$build" -j "$(bash scripts/jobs.sh)" >"$work/build.log" || { tail -30 "$work/build.log"; fail "build"; }
(cd "$build" && cpack -B "$build/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
zips=("$build"/package/Velkor-*-win64.zip)
{ [ ${#zips[@]} = 1 ] && [ -f "${zips[0]}" ]; } || fail "no single zip in $build/package"
zip=${zips[0]}
top=$(basename "$zip" .zip)
version=${top#Velkor-}
version=${version%-win64}

# Exactly the release files, nothing left out and nothing extra (no test
# programs, no GoogleTest).
{
  printf '%s\n' bin/viewer.exe bin/Velkor.dll lib/libVelkor.dll.a lib/Velkor.lib lib/Velkor.def include/velkor.h README.md HACKING.md \
    lib/pkgconfig/velkor.pc lib/cmake/Velkor/VelkorConfig.cmake lib/cmake/Velkor/VelkorConfigVersion.cmake \
    lib/cmake/Velkor/VelkorTargets.cmake lib/cmake/Velkor/VelkorTargets-release.cmake
  (cd examples && shopt -s nullglob && printf 'examples/%s\n' *.dat *.c *.cpp)
  (shopt -s nullglob && printf '%s\n' docs/*.md docs/*.png)
} | sed "s|^|$top/|" | sort >"$work/want.txt"
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/got.txt"
diff -u "$work/want.txt" "$work/got.txt" || fail "the zip does not hold the release files"
cmp -s <(unzip -p "$zip" "$top/include/velkor.h") transform/include/velkor.h || fail "zipped header differs"
echo "zip: $(wc -l <"$work/got.txt") files as expected"

unzip -q "$zip" -d "$work/unzipped"
dist=$work/unzipped/$top

# Every DLL the programs import is a Windows one or the zipped Velkor.dll.
windows_dlls='^(kernel32|user32|gdi32|comdlg32|msvcrt|advapi32|shell32|ole32|comctl32)\.dll$'
for exe in "$dist/bin/viewer.exe" "$dist/bin/Velkor.dll"; do
  while read -r dll; do
    lower=${dll,,}
    [[ $lower =~ $windows_dlls ]] || [[ $lower = velkor.dll && $exe != *Velkor.dll ]] ||
      fail "$(basename "$exe") imports $dll, which the zip does not hold"
  done < <("$triple-objdump" -p "$exe" | awk '/DLL Name:/{print $3}')
done
# The DLL exports the names of the export map, no more and no fewer, and
# the zipped .def file and both import libraries list the same.
names() { sort | tr '\n' ' '; }
want_exports=$(cmake -DMAP=transform/velkor.map -P transform/cmake/exports.cmake | names)
exports=$("$triple-objdump" -p "$dist/bin/Velkor.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ {print $NF}' | names)
[ "$exports" = "$want_exports" ] || fail "Velkor.dll exports: $exports; the map: $want_exports"
def_names=$(tr -d '\r' <"$dist/lib/Velkor.def" | awk 'x && NF {print $1} /^EXPORTS/ {x = 1}' | names)
[ "$def_names" = "$want_exports" ] || fail "Velkor.def lists: $def_names"
grep -qx 'LIBRARY "Velkor.dll"' "$dist/lib/Velkor.def" || fail "Velkor.def does not name Velkor.dll"
for lib in Velkor.lib libVelkor.dll.a; do
  imps=$(llvm-nm$llvm "$dist/lib/$lib" | awk '$2 == "I" && $3 ~ /^__imp_/ {sub(/^__imp_/, "", $3); print $3}' | names)
  [ "$imps" = "$want_exports" ] || fail "$lib imports: $imps"
done
echo "exports: $want_exports(the map, Velkor.dll, Velkor.def, Velkor.lib, libVelkor.dll.a)"

export WINEPREFIX=$build/wineprefix
bash cmake/wine-run.sh "$WINEPREFIX" --init

echo "== a C program built against the unzipped files"
consume=$root/transform/tests/consume
export PKG_CONFIG_LIBDIR=$dist/lib/pkgconfig PKG_CONFIG_PATH=
read -ra pc_flags <<<"$(pkg-config --cflags --libs velkor)"
"$triple-gcc-posix" -std=c99 -Wall -Wextra -pedantic -Werror "$consume/consume.c" "${pc_flags[@]}" \
  -o "$dist/bin/pc_consume.exe"
cmake -S "$consume" -B "$work/consume" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$dist" -DVELKOR_WANT_VERSION="$version" -DCMAKE_BUILD_TYPE=Release \
  >"$work/consume.log" 2>&1 || { cat "$work/consume.log"; fail "configure"; }
cmake --build "$work/consume" --target consume_c >>"$work/consume.log" 2>&1 || { cat "$work/consume.log"; fail "build"; }
cp "$work/consume/bin/consume_c.exe" "$dist/bin/"
for exe in pc_consume.exe consume_c.exe; do
  out=$(bash cmake/wine-run.sh "$WINEPREFIX" "$dist/bin/$exe") || fail "$exe: status $?"
  echo "$exe: $out"
  [ "$out" = "c consumer: ok" ] || fail "$exe printed '$out'"
done
# The zipped example program, built from the zip alone.
"$triple-gcc-posix" -std=c99 -Wall -Wextra -Werror "$dist/examples/peak.c" "${pc_flags[@]}" -o "$dist/bin/peak.exe"
out=$(cd "$dist" && bash "$root/cmake/wine-run.sh" "$WINEPREFIX" bin/peak.exe examples/sine.dat) ||
  fail "peak.exe: status $?"
echo "peak.exe examples/sine.dat: $out"
[[ $out = "peak 50 "* ]] || fail "peak.exe found no peak at 50 cycles"
rm "$dist/bin/peak.exe"
rm "$dist/bin/pc_consume.exe" "$dist/bin/consume_c.exe"

echo "== MSVC's side, with clang-cl and lld-link: velkor.h, Velkor.lib and the CMake package"
# llvm-lib reads Velkor.lib as a library of its own kind.
members=$(llvm-lib$llvm /list "$dist/lib/Velkor.lib" | wc -l)
((members > 0)) || fail "llvm-lib lists nothing in Velkor.lib"
# A program with no C runtime (MSVC's libraries are not to be had here),
# in C and in C++, built through the unzipped CMake package, which hands an
# MSVC-style toolchain Velkor.lib: it must import from Velkor.dll alone and
# give the right results under wine.
cmake -S "$consume" -B "$work/consume-msvc" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/clang-cl-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$dist" -DVELKOR_WANT_VERSION="$version" -DCMAKE_BUILD_TYPE=Release \
  >"$work/consume-msvc.log" 2>&1 || { cat "$work/consume-msvc.log"; fail "configure with clang-cl"; }
cmake --build "$work/consume-msvc" -v >>"$work/consume-msvc.log" 2>&1 ||
  { cat "$work/consume-msvc.log"; fail "build with clang-cl and lld-link"; }
grep -q 'lld-link.*Velkor\.lib' "$work/consume-msvc.log" || { cat "$work/consume-msvc.log"; fail "the link did not use Velkor.lib"; }
for lang in c cpp; do
  exe=consume_no_crt_$lang.exe
  dlls=$("$triple-objdump" -p "$work/consume-msvc/$exe" | awk '/DLL Name:/{print $3}' | tr '\n' ' ')
  [ "$dlls" = "Velkor.dll " ] || fail "$exe imports from $dlls"
  cp "$work/consume-msvc/$exe" "$dist/bin/"
  status=0
  bash cmake/wine-run.sh "$WINEPREFIX" "$dist/bin/$exe" || status=$?
  [ "$status" = 0 ] || fail "$exe: status $status (1: fht wrong, 2: spectr_har wrong)"
  rm "$dist/bin/$exe"
done
echo "clang-cl and lld-link: C and C++ programs linked through the CMake package against Velkor.lib ran under wine"

echo "== the unzipped viewer"
BIN=$dist/bin WORK=$work
source viewer/win32/tests/e2e-lib.sh
WININFO=$build/bin/wininfo.exe   # a test helper: not in the zip
wine_reset_state
app_start "$dist/bin/viewer.exe"
W=$(win_wait '^Dat$') || { ! app_ended || app_wait; fail "no main window (status ${APP_RC:-running}; 53: a DLL is missing)"; }
ready "$W" || fail "the main window never got the focus"
read -r sw sh < <(xq getdisplaygeometry)
settled_shot "$work/empty.png" "$sw" "$sh" 0 0 || fail "the empty window's picture did not settle"
D=$(open_dialog) || fail "no open dialog"
ready "$D" || fail "the open dialog never got the focus"
xq type "$(winepath -w "$dist/examples/sines.dat" 2>/dev/null)"
xq key Return
win_gone '^Select file to open$' || fail "the open dialog did not close"
ready "$W" || fail "the main window did not come back after the dialog"
# The samples are drawn: far more than the caret or a menu highlight.
drawn() {
  changed=$(differing_pixels "$work/empty.png" "$1")
  [ "${changed%% *}" -gt 2000 ] 2>/dev/null
}
changed=
settled_shot "$work/viewer.png" "$sw" "$sh" 0 0 drawn || true
if E=$(other_window '.' "$W"); then fail "a window other than the main one is open: $(xq getwindowname "$E")"; fi
drawn "$work/viewer.png" || fail "the window hardly changed after the open ($changed pixels)"
read -r CX CY CW CH < <(client_settled)
settled_shot "$work/viewer-client.png" "$CW" "$CH" "$CX" "$CY" || fail "the client area did not settle"
xq key alt+F4
app_wait_for || fail "the viewer did not end after alt+F4"
[ "$APP_RC" = 0 ] || fail "the viewer ended with status $APP_RC"
echo "viewer: started from the zip, opened examples/sines.dat, ended with status 0"

echo "== the installer"
installers=("$build"/package/Velkor-*-win64.exe)
if [ ${#installers[@]} != 1 ] || [ ! -f "${installers[0]}" ]; then
  fail "no single installer beside the zip in $build/package"
fi
[ "$(basename "${installers[0]}" .exe)" = "$top" ] || fail "the installer ${installers[0]} is not named as the zip"
bash scripts/test-installer.sh "$build" "${installers[0]}" "$dist" "$work/viewer-client.png"
