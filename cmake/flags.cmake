# Compiler flags for every target: warnings on, and floating point kept
# exactly as written.  The library's results are fixed to the bit, so no
# contraction into fused multiply-adds, no fast-math, and SSE2 arithmetic
# rather than x87 on 32-bit x86 (x87 keeps extra precision between steps).
if(MSVC)
  add_compile_options(/W4 /fp:precise)
else()
  add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$")
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
endif()

# Warnings as errors: the test command turns this on, so that a warning fails
# the tests on every build it runs.
option(VELKOR_WERROR "Treat compiler warnings as errors" OFF)
if(VELKOR_WERROR)
  add_compile_options($<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer with every report fatal:
# the fuzz targets' flags (transform/fuzz), and with VELKOR_SANITIZE those of
# the whole build (the sanitize preset, clang).
set(VELKOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
option(VELKOR_SANITIZE "Build everything with the sanitizers (clang)" OFF)
if(VELKOR_SANITIZE)
  # The build's own flags, so that the install test's consumers get them too.
  # Clang's function-type check is left out: its handler lives in the C++
  # part of the run-time, which the C programs linked against the library do
  # not get.
  list(JOIN VELKOR_SANITIZER_FLAGS " " sanitizer_flags)
  string(APPEND CMAKE_C_FLAGS " ${sanitizer_flags} -fno-sanitize=function")
  string(APPEND CMAKE_CXX_FLAGS " ${sanitizer_flags} -fno-sanitize=function")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=address,undefined")
endif()
