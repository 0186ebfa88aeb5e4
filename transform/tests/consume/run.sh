#!/usr/bin/env bash
# Installs the built project into a scratch prefix, moves the prefix (the
# package files must not remember where they were installed), then builds
# the C and the C++ consumer against it through find_package and through
# pkg-config and runs them, checking they load the installed library.
#   run.sh BUILD_DIR WORK_DIR CC CXX VERSION
# CONSUME_CFLAGS, CONSUME_CXXFLAGS and CONSUME_LDFLAGS, when set, are added
# to the consumers' compile and link commands.
set -euo pipefail
build=$1 work=$2 cc=$3 cxx=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix

pc=$(find "$prefix" -name velkor.pc)
[ -n "$pc" ] || fail "no velkor.pc installed"
libdir=$(dirname "$(dirname "$pc")")
for f in "$prefix/include/velkor.h" "$libdir/libVelkor.so" "$libdir/cmake/Velkor/VelkorConfig.cmake" \
         "$libdir/cmake/Velkor/VelkorConfigVersion.cmake"; do
  [ -e "$f" ] || fail "missing $f"
done
soname=$(objdump -p "$libdir/libVelkor.so" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libVelkor.so.${version%%.*}" ] || fail "SONAME is '$soname'"
[ -e "$libdir/$soname" ] || fail "missing $libdir/$soname"
if grep -rlF -e "$build" -e "$work/staged" "$libdir/cmake" "$pc"; then
  fail "package files name the build tree or the install prefix"
fi

# Every program must resolve libVelkor inside the moved prefix.
run_consumer() {
  local prog=$1 want=$2 where
  where=$(ldd "$prog" | awk '$1 ~ /^libVelkor/ {print $3}')
  case "$where" in "$libdir"/*) ;; *) fail "$prog loads libVelkor from '$where'" ;; esac
  "$prog" | tee "$work/out"
  grep -qx "$want" "$work/out" || fail "$prog printed no '$want'"
}

echo "== find_package"
cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DVELKOR_WANT_VERSION="$version" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="${CONSUME_CFLAGS:-}" \
      -DCMAKE_CXX_FLAGS="${CONSUME_CXXFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${CONSUME_LDFLAGS:-}" >"$work/cmake.log" || { cat "$work/cmake.log"; fail "configure"; }
cmake --build "$work/cmake" >"$work/build.log" || { cat "$work/build.log"; fail "build"; }
run_consumer "$work/cmake/consume_c" "c consumer: ok"
run_consumer "$work/cmake/consume_cpp" "c++ consumer: ok"

echo "== pkg-config"
export PKG_CONFIG_LIBDIR="$libdir/pkgconfig" PKG_CONFIG_PATH=
[ "$(pkg-config --modversion velkor)" = "$version" ] || fail "pkg-config version $(pkg-config --modversion velkor)"
read -ra cflags <<<"$(pkg-config --cflags velkor)"
read -ra libs <<<"$(pkg-config --libs velkor)"
read -ra c_extra <<<"${CONSUME_CFLAGS:-}"
read -ra cxx_extra <<<"${CONSUME_CXXFLAGS:-}"
read -ra ld_extra <<<"${CONSUME_LDFLAGS:-}"
flags=(-Wall -Wextra -pedantic -Werror)
"$cc" -std=c99 "${flags[@]}" "${c_extra[@]}" "${cflags[@]}" "$here/consume.c" "${ld_extra[@]}" "${libs[@]}" \
  -o "$work/pc_c"
"$cxx" -std=c++17 "${flags[@]}" "${cxx_extra[@]}" "${cflags[@]}" "$here/consume.cpp" "${ld_extra[@]}" "${libs[@]}" \
  -o "$work/pc_cpp"
export LD_LIBRARY_PATH="$(pkg-config --variable=libdir velkor)"
run_consumer "$work/pc_c" "c consumer: ok"
run_consumer "$work/pc_cpp" "c++ consumer: ok"
