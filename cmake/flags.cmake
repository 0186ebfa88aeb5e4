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
