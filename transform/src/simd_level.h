// simd_level.h - which vector instruction set the library's hot loops may
// use on this CPU, decided at run time so one build runs on any x86-64.
#ifndef VELKOR_SIMD_LEVEL_H
#define VELKOR_SIMD_LEVEL_H

enum simd_kind {
    SIMD_PORTABLE = 0, // plain C++, any CPU
    SIMD_AVX2 = 1      // x86-64 with AVX2 and FMA, built by GCC or Clang
};

// The best kind this CPU and build support.  Every kind gives the same bits;
// internal routines take the kind as an argument so the tests can run each.
simd_kind simd_level();

// GCC and Clang on x86-64 compile the AVX2 (and FMA) paths with target attributes;
// elsewhere (MSVC, other architectures) only the portable path exists.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define VELKOR_HAVE_AVX2 1
#else
#define VELKOR_HAVE_AVX2 0
#endif

#endif
