// avx2_poly.h - what the AVX2 kernels share: their target attributes and the
// degree-7 polynomial both evaluate their sines and cosines with.  Include
// only inside the kernels' VELKOR_HAVE_AVX2 sections.
#ifndef VELKOR_AVX2_POLY_H
#define VELKOR_AVX2_POLY_H

#include <immintrin.h>

#define VELKOR_AVX2_FMA __attribute__((target("avx2,fma")))
// Helpers inlined into the kernels, so their vectors stay in registers.
#define VELKOR_INLINE inline __attribute__((always_inline))

// c[0] + c[1] z + ... + c[7] z^7, with fused multiply-adds and Estrin's
// scheme for a shorter dependency chain.
VELKOR_AVX2_FMA VELKOR_INLINE __m256d poly8(__m256d z, const double *c)
{
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(c[1]), z, _mm256_set1_pd(c[0]));
    const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(c[3]), z, _mm256_set1_pd(c[2]));
    const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(c[5]), z, _mm256_set1_pd(c[4]));
    const __m256d p67 = _mm256_fmadd_pd(_mm256_set1_pd(c[7]), z, _mm256_set1_pd(c[6]));
    const __m256d p03 = _mm256_fmadd_pd(p23, z2, p01);
    const __m256d p47 = _mm256_fmadd_pd(p67, z2, p45);
    return _mm256_fmadd_pd(p47, z4, p03);
}

#endif
