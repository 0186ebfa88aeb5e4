// simd_level.cpp - run-time choice of the vector paths from the CPU's
// features (the compiler's feature test also checks that the system saves
// the vector registers).
#include "simd_level.h"

namespace {

simd_kind detect()
{
#if VELKOR_HAVE_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SIMD_AVX2;
#endif
    return SIMD_PORTABLE;
}

} // namespace

simd_kind simd_level()
{
    static const simd_kind found = detect();
    return found;
}
