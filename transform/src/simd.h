// simd.h - the words every kernel of the library shares: the kernel kinds,
// where the AVX2 kernels can be built, their target attributes, and the
// constants the portable and the vector code must agree on to the bit (the
// library's float pi, pi/2 in parts, the sine and cosine Taylor terms).
#ifndef VELKOR_SIMD_H
#define VELKOR_SIMD_H

#include <climits> // defines __GLIBC__ with the GNU C library
#include <cmath>

enum simd_kind {
    SIMD_PORTABLE = 0, // plain C++, any CPU
    SIMD_AVX2 = 1,     // x86-64 with AVX2 and FMA, built by GCC or Clang
    SIMD_KIND_COUNT
};

// The best kind this CPU and build support, found once.  Every kind gives
// the same bits; internal routines take the kind as an argument so the tests
// can run each.
simd_kind simd_level();

// GCC and Clang on x86-64 compile the AVX2 (and FMA) kernels with target
// attributes; elsewhere (MSVC, other architectures) only the portable ones.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define VELKOR_HAVE_AVX2 1
#else
#define VELKOR_HAVE_AVX2 0
#endif

// A helper inlined into the kernel that calls it whatever the optimiser
// would decide, so that its values stay in registers.
#if defined(__GNUC__) || defined(__clang__)
#define VELKOR_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define VELKOR_ALWAYS_INLINE __forceinline
#else
#define VELKOR_ALWAYS_INLINE inline
#endif

// Before a loop over the terms of one butterfly: unrolled in full where the
// count is fixed, so that the butterfly's values stay in registers.
#if defined(__GNUC__) && !defined(__clang__)
#define VELKOR_UNROLL _Pragma("GCC unroll 16")
#else
#define VELKOR_UNROLL
#endif

// The direct transform's vector rows fall back to the C library's sine and
// cosine and were checked against glibc's only; other C libraries may round
// a few values otherwise, so they keep the plain rows.
#if VELKOR_HAVE_AVX2 && defined(__GLIBC__)
#define VELKOR_HAVE_DHT_AVX2 1
#else
#define VELKOR_HAVE_DHT_AVX2 0
#endif

// The library's pi: four times the arc tangent of 1 in double, rounded to
// float.  Every routine that needs it forms it anew on each call.
inline float library_pi_f()
{
    return static_cast<float>(4.0 * std::atan(1.0));
}

// pi/2 in three doubles: hi + mid is within 2^-108 of it, lo the next part.
constexpr double HALF_PI_HI = 0x1.921fb54442d18p+0;
constexpr double HALF_PI_MID = 0x1.1a62633145c07p-54;
constexpr double HALF_PI_LO = -0x1.f1976b7ed8fbcp-110;

// Taylor coefficients, each the double nearest: (-1)^j / (2j+1)! for the
// sine, x^3 to x^19, and (-1)^j / (2j)! for the cosine, x^4 to x^20.  The
// table builder takes the first eight of each, the direct transform's lanes
// the eight after the leading one.
constexpr int TAYLOR_TERMS = 9;
constexpr double SIN_TAYLOR[TAYLOR_TERMS] = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
    0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
    -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,  -0x1.2f49b46814157p-57};
constexpr double COS_TAYLOR[TAYLOR_TERMS] = {
    0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
    -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,  -0x1.93974a8c07c9dp-37,
    0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62};

// The roots of unity of the complex transform (cfft.h): 2/pi, and pi/2 as
// a 33-bit part (times any quadrant count below 2^20 exact) and the double
// nearest the rest.
constexpr double ROOT_TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double ROOT_HALF_PI_HI = 0x1.921fb544p+0;
constexpr double ROOT_HALF_PI_LO = 0x1.0b4611a626331p-34;

// The complex transform's butterflies of radix 3, 5 and 8, as the doubles
// nearest.
constexpr double CFFT_SIN_60 = 0.86602540378443864676372317075293618;     // sin(2 pi / 3)
constexpr double CFFT_COS_72 = 0.30901699437494742410229341718281906;     // cos(2 pi / 5)
constexpr double CFFT_COS_144 = -0.80901699437494742410229341718281906;   // cos(4 pi / 5)
constexpr double CFFT_SIN_72 = 0.95105651629515357211643933337938214;     // sin(2 pi / 5)
constexpr double CFFT_SIN_144 = 0.58778525229247312916870595463907277;    // sin(4 pi / 5)
constexpr double CFFT_HALF_SQRT2 = 0.70710678118654752440084436210484904; // sqrt(1/2)

#if VELKOR_HAVE_AVX2

#include <immintrin.h>

// Kernels that use AVX2 only, and those that also take fused multiply-adds
// (in a butterfly only where the sum rounded is the one the portable code
// rounds: product_sum in fht_avx2.cpp).
#define VELKOR_AVX2 __attribute__((target("avx2")))
#define VELKOR_AVX2_FMA __attribute__((target("avx2,fma")))
// Helpers inlined into the kernels, so their vectors stay in registers.
#define VELKOR_AVX2_INLINE inline __attribute__((always_inline, target("avx2")))
#define VELKOR_AVX2_FMA_INLINE inline __attribute__((always_inline, target("avx2,fma")))

// The four floats of v in reverse order.
VELKOR_AVX2_INLINE __m128 reverse4(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// c[0] + c[1] z + ... + c[7] z^7 from z, z2 = z^2 and z4 = z2^2, with
// fused multiply-adds and Estrin's scheme for a shorter dependency chain.
VELKOR_AVX2_FMA_INLINE __m256d poly8_of_powers(__m256d z, __m256d z2, __m256d z4, const double *c)
{
    const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(c[1]), z, _mm256_set1_pd(c[0]));
    const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(c[3]), z, _mm256_set1_pd(c[2]));
    const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(c[5]), z, _mm256_set1_pd(c[4]));
    const __m256d p67 = _mm256_fmadd_pd(_mm256_set1_pd(c[7]), z, _mm256_set1_pd(c[6]));
    const __m256d p03 = _mm256_fmadd_pd(p23, z2, p01);
    const __m256d p47 = _mm256_fmadd_pd(p67, z2, p45);
    return _mm256_fmadd_pd(p47, z4, p03);
}

// The same from z alone.
VELKOR_AVX2_FMA_INLINE __m256d poly8(__m256d z, const double *c)
{
    const __m256d z2 = _mm256_mul_pd(z, z);
    return poly8_of_powers(z, z2, _mm256_mul_pd(z2, z2), c);
}

#endif

#endif
