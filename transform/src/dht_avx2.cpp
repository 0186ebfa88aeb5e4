// dht_avx2.cpp - four rows of the direct Hartley transform at a time in
// AVX2 lanes, and the sweep's term values four at a time, with a sine and
// cosine of the float angles that is decided against the correctly rounded
// double and otherwise falls back to the C library.
//
// For an angle t (a float, 0 <= t < 2^20) each lane reduces t to r = t -
// q pi/2 in double-double (pi/2 in three parts, products split exactly with
// fused multiply-adds), evaluates sin r and cos r with the leading terms in
// double-double and the rest in double, and rounds the result s to double
// with its exact rounding error e.  The value before rounding is within
// SINCOS_BOUND |s| of the true one; when |e| stays that far below half a
// unit of s's last place, s is the correctly rounded sine (cosine), which is
// what the C library returns.  Otherwise, for t = 0, for |r| < 2^-30 and for
// t >= 2^20 the lane takes the C library's sin and cos.  Every float below
// 2^20 has been checked against glibc this way.  The terms and the running
// sums are then formed exactly as in the portable code.
#include "drivers.h"
#include "kernels.h"

#if VELKOR_HAVE_DHT_AVX2

#include <cmath>
#include <cstring>

namespace {

const double TWO_OVER_PI = 0x1.45f306dc9c883p-1;

// -1/6 and 1/24 in two doubles each.
const double M6_HI = SIN_TAYLOR[0], M6_LO = -0x1.5555555555555p-57;
const double K24_HI = COS_TAYLOR[0], K24_LO = 0x1.5555555555555p-59;

// Relative error bound of the value before its last rounding (analysis
// gives about 2^-60; checked exhaustively below 2^20).
const double SINCOS_BOUND = 0x1p-59;

// glibc's sine and cosine are correctly rounded except where the true value
// lies within about 0.0045 units of the last place of a midpoint between
// two doubles (measured over every float below 2^20); values within
// GLIBC_BAND units are left to it.
const double GLIBC_BAND = 0x1p-7;

// Largest angle the lanes take.
const double FAST_LIMIT = 0x1p20;

struct dd4 {
    __m256d hi, lo;
};

VELKOR_AVX2_FMA_INLINE dd4 two_sum(__m256d a, __m256d b)
{
    const __m256d s = _mm256_add_pd(a, b);
    const __m256d bb = _mm256_sub_pd(s, a);
    const __m256d e = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_sub_pd(b, bb));
    return {s, e};
}

VELKOR_AVX2_FMA_INLINE __m256d set(double v)
{
    return _mm256_set1_pd(v);
}

// 1/120 - z/5040 + ..., the sine after its x^3 term, over x^5, and
// -1/720 + z/40320 - ..., the cosine after its x^4 term, over x^6.
const double *const SIN5 = SIN_TAYLOR + 1;
const double *const COS6 = COS_TAYLOR + 1;

// Lanes where s + e (e the exact rounding error of s) is not decided: e
// within the bound and the band of half an ulp, s zero or a power of two.
VELKOR_AVX2_FMA_INLINE __m256d undecided(__m256d s, __m256d e)
{
    const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m256i exp_mask = _mm256_set1_epi64x(0x7FF0000000000000ll);
    const __m256i man_mask = _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll);
    const __m256i sb = _mm256_castpd_si256(s);
    // 2^exponent(s), then half an ulp is that times 2^-53.
    const __m256d pow2 = _mm256_castsi256_pd(_mm256_and_si256(sb, exp_mask));
    const __m256d half_ulp = _mm256_mul_pd(pow2, set(0x1p-53 * (1.0 - 2.0 * GLIBC_BAND)));
    const __m256d abs_s = _mm256_and_pd(s, abs_mask);
    const __m256d limit = _mm256_sub_pd(half_ulp, _mm256_mul_pd(abs_s, set(SINCOS_BOUND)));
    const __m256d near = _mm256_cmp_pd(_mm256_and_pd(e, abs_mask), limit, _CMP_NLT_UQ);
    const __m256i power =
        _mm256_cmpeq_epi64(_mm256_and_si256(sb, man_mask), _mm256_setzero_si256());
    return _mm256_or_pd(near, _mm256_castsi256_pd(power));
}

// Sine and cosine of four angles t; the lanes not decided are flagged (all
// bits set) in sin_doubt and cos_doubt.
VELKOR_AVX2_FMA_INLINE void sincos4(__m256d t, __m256d *sin_out, __m256d *cos_out,
                                    __m256d *sin_doubt, __m256d *cos_doubt)
{
    // r = t - q pi/2 as rh + rl.
    const __m256d q = _mm256_round_pd(_mm256_mul_pd(t, set(TWO_OVER_PI)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d p1 = _mm256_mul_pd(q, set(HALF_PI_HI));
    const __m256d p1e = _mm256_fmsub_pd(q, set(HALF_PI_HI), p1);
    const __m256d p2 = _mm256_mul_pd(q, set(HALF_PI_MID));
    const __m256d p2e = _mm256_fmsub_pd(q, set(HALF_PI_MID), p2);
    const __m256d a = _mm256_sub_pd(t, p1); // exact: p1 is within a factor two of t
    const dd4 b = two_sum(a, _mm256_sub_pd(_mm256_setzero_pd(), p1e));
    const dd4 c = two_sum(b.hi, _mm256_sub_pd(_mm256_setzero_pd(), p2));
    __m256d rl = _mm256_add_pd(b.lo, c.lo);
    rl = _mm256_sub_pd(rl, p2e);
    rl = _mm256_fnmadd_pd(q, set(HALF_PI_LO), rl);
    const __m256d rh = _mm256_add_pd(c.hi, rl);
    rl = _mm256_sub_pd(rl, _mm256_sub_pd(rh, c.hi));

    // rh^2 = z + zl exactly.
    const __m256d z = _mm256_mul_pd(rh, rh);
    const __m256d zl = _mm256_fmsub_pd(rh, rh, z);

    // sin r = rh - rh^3/6 + rh^5 SIN5(z) + rl cos rh.
    const __m256d r3 = _mm256_mul_pd(rh, z);
    const __m256d r3l = _mm256_fmadd_pd(rh, zl, _mm256_fmsub_pd(rh, z, r3));
    const __m256d t1 = _mm256_mul_pd(r3, set(M6_HI));
    __m256d t1l = _mm256_fmsub_pd(r3, set(M6_HI), t1);
    t1l = _mm256_fmadd_pd(r3, set(M6_LO), t1l);
    t1l = _mm256_fmadd_pd(r3l, set(M6_HI), t1l);
    const __m256d r5 = _mm256_mul_pd(r3, z);
    __m256d srest = _mm256_fmadd_pd(r5, poly8(z, SIN5), t1l);
    // rl cos rh, to the z^2 term.
    const __m256d cos_rh =
        _mm256_fmadd_pd(_mm256_fmadd_pd(z, set(1.0 / 24.0), set(-0.5)), z, set(1.0));
    srest = _mm256_fmadd_pd(rl, cos_rh, srest);
    const dd4 s0 = two_sum(rh, t1);
    const dd4 sr = two_sum(s0.hi, _mm256_add_pd(s0.lo, srest));

    // cos r = 1 - z/2 - zl/2 + z^2/24 + z^3 COS6(z) - rl sin rh.
    const dd4 w = two_sum(set(1.0), _mm256_mul_pd(z, set(-0.5)));
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z2l = _mm256_fmadd_pd(_mm256_add_pd(z, z), zl, _mm256_fmsub_pd(z, z, z2));
    const __m256d q4 = _mm256_mul_pd(z2, set(K24_HI));
    __m256d q4l = _mm256_fmsub_pd(z2, set(K24_HI), q4);
    q4l = _mm256_fmadd_pd(z2, set(K24_LO), q4l);
    q4l = _mm256_fmadd_pd(z2l, set(K24_HI), q4l);
    const __m256d z3 = _mm256_mul_pd(z2, z);
    __m256d crest = _mm256_fmadd_pd(z3, poly8(z, COS6), q4l);
    crest = _mm256_add_pd(crest, w.lo);
    crest = _mm256_fnmadd_pd(zl, set(0.5), crest);
    // rl sin rh, to the rh^3 term.
    crest = _mm256_fnmadd_pd(_mm256_mul_pd(rl, rh), _mm256_fmadd_pd(z, set(-1.0 / 6.0), set(1.0)),
                             crest);
    const dd4 c0 = two_sum(w.hi, q4);
    const dd4 cr = two_sum(c0.hi, _mm256_add_pd(c0.lo, crest));

    // Quadrant: sin t = sin r, cos r, -sin r, -cos r for q = 0, 1, 2, 3
    // modulo 4, and cos t = cos r, -sin r, -cos r, sin r.
    const __m256i qi = _mm256_castpd_si256(_mm256_add_pd(q, set(0x1p52)));
    const __m256i q1 = _mm256_and_si256(qi, _mm256_set1_epi64x(1));
    const __m256i q2 = _mm256_and_si256(qi, _mm256_set1_epi64x(2));
    const __m256d swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(q1, _mm256_set1_epi64x(1)));
    const __m256d sin_neg = _mm256_castsi256_pd(_mm256_slli_epi64(q2, 62));
    const __m256i cneg = _mm256_xor_si256(q2, _mm256_slli_epi64(q1, 1));
    const __m256d cos_neg = _mm256_castsi256_pd(_mm256_slli_epi64(cneg, 62));
    *sin_out = _mm256_xor_pd(_mm256_blendv_pd(sr.hi, cr.hi, swap), sin_neg);
    *cos_out = _mm256_xor_pd(_mm256_blendv_pd(cr.hi, sr.hi, swap), cos_neg);

    // Both are left to the C library for a tiny r (too few correct bits
    // relative to it) and beyond FAST_LIMIT.
    const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    __m256d both = _mm256_cmp_pd(_mm256_and_pd(rh, abs_mask), set(0x1p-30), _CMP_LT_OQ);
    both = _mm256_or_pd(both, _mm256_cmp_pd(t, set(FAST_LIMIT), _CMP_NLT_UQ));
    const __m256d rs = undecided(sr.hi, sr.lo);
    const __m256d rc = undecided(cr.hi, cr.lo);
    // The sine of t is sin r or cos r by quadrant, and so is its doubt.
    *sin_doubt = _mm256_or_pd(both, _mm256_blendv_pd(rs, rc, swap));
    *cos_doubt = _mm256_or_pd(both, _mm256_blendv_pd(rc, rs, swap));
}

} // namespace

VELKOR_AVX2_FMA void dht_sincos_avx2(const double *t, double *sin_out, double *cos_out)
{
    __m256d s, c, ds, dc;
    sincos4(_mm256_loadu_pd(t), &s, &c, &ds, &dc);
    _mm256_storeu_pd(sin_out, s);
    _mm256_storeu_pd(cos_out, c);
    const int sin_lanes = _mm256_movemask_pd(ds);
    const int cos_lanes = _mm256_movemask_pd(dc);
    for (int l = 0; l < 4; l++) {
        if (sin_lanes & (1 << l))
            sin_out[l] = std::sin(t[l]);
        if (cos_lanes & (1 << l))
            cos_out[l] = std::cos(t[l]);
    }
}

namespace {

// The C library's sine and cosine for the lanes flagged.
VELKOR_AVX2_FMA void take_libm(__m256d t, __m256d *s, __m256d *c, int sin_lanes, int cos_lanes)
{
    alignas(32) double tv[4], sv[4], cv[4];
    _mm256_store_pd(tv, t);
    _mm256_store_pd(sv, *s);
    _mm256_store_pd(cv, *c);
    for (int l = 0; l < 4; l++) {
        if (sin_lanes & (1 << l))
            sv[l] = std::sin(tv[l]);
        if (cos_lanes & (1 << l))
            cv[l] = std::cos(tv[l]);
    }
    *s = _mm256_load_pd(sv);
    *c = _mm256_load_pd(cv);
}

// One term of four rows: theta = f((i w) j) widened to double, the term
// (sin + cos) x[j] and acc = f(term + acc).
VELKOR_AVX2_FMA_INLINE __m128 row_term(__m256d iw, __m256d j, __m256d xj, __m128 acc)
{
    const __m256d t = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(iw, j)));
    __m256d s, c, ds, dc;
    sincos4(t, &s, &c, &ds, &dc);
    const int sin_lanes = _mm256_movemask_pd(ds);
    const int cos_lanes = _mm256_movemask_pd(dc);
    if (sin_lanes | cos_lanes)
        take_libm(t, &s, &c, sin_lanes, cos_lanes);
    const __m256d term = _mm256_mul_pd(_mm256_add_pd(s, c), xj);
    return _mm256_cvtpd_ps(_mm256_add_pd(term, _mm256_cvtps_pd(acc)));
}

} // namespace

VELKOR_AVX2_FMA void dht_rows4_avx2(const float *x, int n, float w, int i0, float *out)
{
    const __m256d iw = _mm256_mul_pd(_mm256_set_pd(i0 + 3, i0 + 2, i0 + 1, i0), set(w));
    __m128 acc = _mm_setzero_ps();
    for (int j = 0; j < n; j++)
        acc = row_term(iw, set(j), set(x[j]), acc);
    _mm_storeu_ps(out, acc);
}

VELKOR_AVX2_FMA void dht_rows8_avx2(const float *x, int n, float w, int i0, float *out)
{
    const __m256d iw0 = _mm256_mul_pd(_mm256_set_pd(i0 + 3, i0 + 2, i0 + 1, i0), set(w));
    const __m256d iw1 = _mm256_mul_pd(_mm256_set_pd(i0 + 7, i0 + 6, i0 + 5, i0 + 4), set(w));
    __m128 acc0 = _mm_setzero_ps();
    __m128 acc1 = _mm_setzero_ps();
    for (int j = 0; j < n; j++) {
        const __m256d jv = set(j);
        const __m256d xj = set(x[j]);
        acc0 = row_term(iw0, jv, xj, acc0);
        acc1 = row_term(iw1, jv, xj, acc1);
    }
    _mm_storeu_ps(out, acc0);
    _mm_storeu_ps(out + 4, acc1);
}

// The term values of count angles, a chunk at a time: the lanes' sines and
// cosines are kept, the groups with an undecided lane listed (a branch-free
// append, since which groups they are is close to random), and after the
// chunk the listed lanes take the C library's values and their sums are
// formed again, as the plain code forms them.  t and cas may be the same
// array: the chunk's angles are kept too.
VELKOR_AVX2_FMA void dht_cas_avx2(const double *t, double *cas, int count)
{
    const int CHUNK = 256;
    alignas(32) double tv[CHUNK], sv[CHUNK], cv[CHUNK];
    int doubt[CHUNK / 4];
    int k0 = 0;
    for (; k0 + 4 <= count; k0 += CHUNK) {
        const int groups = (count - k0 < CHUNK ? count - k0 : CHUNK) / 4;
        int listed = 0;
        for (int g = 0; g < groups; g++) {
            const int k = 4 * g;
            const __m256d tk = _mm256_loadu_pd(t + k0 + k);
            __m256d s, c, ds, dc;
            sincos4(tk, &s, &c, &ds, &dc);
            const int lanes = _mm256_movemask_pd(ds) | _mm256_movemask_pd(dc) << 4;
            _mm256_store_pd(tv + k, tk);
            _mm256_store_pd(sv + k, s);
            _mm256_store_pd(cv + k, c);
            _mm256_storeu_pd(cas + k0 + k, _mm256_add_pd(s, c));
            doubt[listed] = k | lanes << 16;
            listed += lanes != 0;
        }
        for (int d = 0; d < listed; d++) {
            const int k = doubt[d] & 0xFFFF;
            for (unsigned lanes = static_cast<unsigned>(doubt[d]) >> 16; lanes != 0;
                 lanes &= lanes - 1) {
                const int l = __builtin_ctz(lanes);
                if (l < 4)
                    sv[k + l] = std::sin(tv[k + l]);
                else
                    cv[k + l - 4] = std::cos(tv[k + l - 4]);
            }
            _mm256_storeu_pd(cas + k0 + k,
                             _mm256_add_pd(_mm256_load_pd(sv + k), _mm256_load_pd(cv + k)));
        }
        if (groups < CHUNK / 4) {
            k0 += 4 * groups;
            break;
        }
    }
    for (int k = k0; k < count; k++)
        cas[k] = std::sin(t[k]) + std::cos(t[k]);
}

#endif
