// dht_avx2.cpp - four rows of the direct Hartley transform at a time in
// AVX2 lanes, and the sweep's term values eight at a time (two groups of
// four lanes side by side), with a sine and cosine of the float angles that is decided against the correctly rounded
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

// G groups of four lanes, G = 1 or 2 (g1 is a copy of g0 where G is 1).
// Every step below is applied to each group in turn, so that two groups'
// dependency chains (some 120 cycles of latency from angle to decided
// value, more than the CPU's window holds of one group's work) run side by
// side instead of one after the other.  Each lane takes the same operations
// whatever G, so G does not change a bit.  The groups are named members,
// not an array, so that they stay in registers at every optimisation level
// that keeps anything in registers.
template <int G>
struct lanes {
    __m256d g0, g1;
};

// f applied to the groups of a and b.
template <int G, __m256d (*f)(__m256d, __m256d)>
VELKOR_AVX2_FMA_INLINE lanes<G> each(lanes<G> a, lanes<G> b)
{
    a.g0 = f(a.g0, b.g0);
    if (G == 2)
        a.g1 = f(a.g1, b.g1);
    return a;
}

template <int G, __m256d (*f)(__m256d, __m256d, __m256d)>
VELKOR_AVX2_FMA_INLINE lanes<G> each(lanes<G> a, lanes<G> b, lanes<G> c)
{
    a.g0 = f(a.g0, b.g0, c.g0);
    if (G == 2)
        a.g1 = f(a.g1, b.g1, c.g1);
    return a;
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> splat(double v)
{
    return {_mm256_set1_pd(v), _mm256_set1_pd(v)};
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> splat_bits(long long v)
{
    const __m256d b = _mm256_castsi256_pd(_mm256_set1_epi64x(v));
    return {b, b};
}

VELKOR_AVX2_FMA_INLINE __m256d add4(__m256d a, __m256d b)
{
    return _mm256_add_pd(a, b);
}

VELKOR_AVX2_FMA_INLINE __m256d sub4(__m256d a, __m256d b)
{
    return _mm256_sub_pd(a, b);
}

VELKOR_AVX2_FMA_INLINE __m256d mul4(__m256d a, __m256d b)
{
    return _mm256_mul_pd(a, b);
}

VELKOR_AVX2_FMA_INLINE __m256d and4(__m256d a, __m256d b)
{
    return _mm256_and_pd(a, b);
}

VELKOR_AVX2_FMA_INLINE __m256d or4(__m256d a, __m256d b)
{
    return _mm256_or_pd(a, b);
}

VELKOR_AVX2_FMA_INLINE __m256d xor4(__m256d a, __m256d b)
{
    return _mm256_xor_pd(a, b);
}

// All bits set where a >= b or either is a NaN, and where a < b.
VELKOR_AVX2_FMA_INLINE __m256d not_less4(__m256d a, __m256d b)
{
    return _mm256_cmp_pd(a, b, _CMP_NLT_UQ);
}

VELKOR_AVX2_FMA_INLINE __m256d less4(__m256d a, __m256d b)
{
    return _mm256_cmp_pd(a, b, _CMP_LT_OQ);
}

// All bits set where the 64-bit words of a and b are equal.
VELKOR_AVX2_FMA_INLINE __m256d same_bits4(__m256d a, __m256d b)
{
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b)));
}

// The 64-bit words of a shifted left by bits.
template <int bits>
VELKOR_AVX2_FMA_INLINE __m256d shift_left4(__m256d a, __m256d)
{
    return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(a), bits));
}

// a b + c, a b - c and c - a b, each rounded once.
VELKOR_AVX2_FMA_INLINE __m256d fmadd4(__m256d a, __m256d b, __m256d c)
{
    return _mm256_fmadd_pd(a, b, c);
}

VELKOR_AVX2_FMA_INLINE __m256d fmsub4(__m256d a, __m256d b, __m256d c)
{
    return _mm256_fmsub_pd(a, b, c);
}

VELKOR_AVX2_FMA_INLINE __m256d fnmadd4(__m256d a, __m256d b, __m256d c)
{
    return _mm256_fnmadd_pd(a, b, c);
}

// b where mask is set, else a.
VELKOR_AVX2_FMA_INLINE __m256d blend4(__m256d a, __m256d b, __m256d mask)
{
    return _mm256_blendv_pd(a, b, mask);
}

VELKOR_AVX2_FMA_INLINE __m256d round4(__m256d a, __m256d)
{
    return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator+(lanes<G> a, lanes<G> b)
{
    return each<G, add4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator-(lanes<G> a, lanes<G> b)
{
    return each<G, sub4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator*(lanes<G> a, lanes<G> b)
{
    return each<G, mul4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator&(lanes<G> a, lanes<G> b)
{
    return each<G, and4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator|(lanes<G> a, lanes<G> b)
{
    return each<G, or4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> operator^(lanes<G> a, lanes<G> b)
{
    return each<G, xor4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> fmadd(lanes<G> a, lanes<G> b, lanes<G> c)
{
    return each<G, fmadd4>(a, b, c);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> fmsub(lanes<G> a, lanes<G> b, lanes<G> c)
{
    return each<G, fmsub4>(a, b, c);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> fnmadd(lanes<G> a, lanes<G> b, lanes<G> c)
{
    return each<G, fnmadd4>(a, b, c);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> blend(lanes<G> a, lanes<G> b, lanes<G> mask)
{
    return each<G, blend4>(a, b, mask);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> round_nearest(lanes<G> a)
{
    return each<G, round4>(a, a);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> not_less(lanes<G> a, lanes<G> b)
{
    return each<G, not_less4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> less(lanes<G> a, lanes<G> b)
{
    return each<G, less4>(a, b);
}

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> same_bits(lanes<G> a, lanes<G> b)
{
    return each<G, same_bits4>(a, b);
}

template <int bits, int G>
VELKOR_AVX2_FMA_INLINE lanes<G> shift_left(lanes<G> a)
{
    return each<G, shift_left4<bits>>(a, a);
}

template <int G>
struct dd {
    lanes<G> hi, lo;
};

template <int G>
VELKOR_AVX2_FMA_INLINE dd<G> two_sum(lanes<G> a, lanes<G> b)
{
    const lanes<G> s = a + b;
    const lanes<G> bb = s - a;
    const lanes<G> e = (a - (s - bb)) + (b - bb);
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

template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> poly8_lanes(lanes<G> z, const double *c)
{
    z.g0 = poly8(z.g0, c);
    if (G == 2)
        z.g1 = poly8(z.g1, c);
    return z;
}

// Lanes where s + e (e the exact rounding error of s) is not decided: e
// within the bound and the band of half an ulp, s zero or a power of two.
template <int G>
VELKOR_AVX2_FMA_INLINE lanes<G> undecided(lanes<G> s, lanes<G> e)
{
    const lanes<G> abs_mask = splat_bits<G>(0x7FFFFFFFFFFFFFFFll);
    const lanes<G> exp_mask = splat_bits<G>(0x7FF0000000000000ll);
    const lanes<G> man_mask = splat_bits<G>(0x000FFFFFFFFFFFFFll);
    // 2^exponent(s), then half an ulp is that times 2^-53.
    const lanes<G> pow2 = s & exp_mask;
    const lanes<G> half_ulp = pow2 * splat<G>(0x1p-53 * (1.0 - 2.0 * GLIBC_BAND));
    const lanes<G> abs_s = s & abs_mask;
    const lanes<G> limit = half_ulp - abs_s * splat<G>(SINCOS_BOUND);
    const lanes<G> near = not_less(e & abs_mask, limit);
    const lanes<G> power = same_bits(s & man_mask, splat<G>(0.0));
    return near | power;
}

// sin r and cos r, each as a double and its exact rounding error, for r =
// rh + rl (rh^2 = z + zl exactly).
template <int G>
VELKOR_AVX2_FMA_INLINE void sincos_reduced(lanes<G> rh, lanes<G> rl, lanes<G> z, lanes<G> zl,
                                           dd<G> *sr, dd<G> *cr)
{
    // sin r = rh - rh^3/6 + rh^5 SIN5(z) + rl cos rh.
    const lanes<G> r3 = rh * z;
    const lanes<G> r3l = fmadd(rh, zl, fmsub(rh, z, r3));
    const lanes<G> t1 = r3 * splat<G>(M6_HI);
    lanes<G> t1l = fmsub(r3, splat<G>(M6_HI), t1);
    t1l = fmadd(r3, splat<G>(M6_LO), t1l);
    t1l = fmadd(r3l, splat<G>(M6_HI), t1l);
    const lanes<G> r5 = r3 * z;
    lanes<G> srest = fmadd(r5, poly8_lanes(z, SIN5), t1l);
    // rl cos rh, to the z^2 term.
    const lanes<G> cos_rh =
        fmadd(fmadd(z, splat<G>(1.0 / 24.0), splat<G>(-0.5)), z, splat<G>(1.0));
    srest = fmadd(rl, cos_rh, srest);
    const dd<G> s0 = two_sum(rh, t1);
    *sr = two_sum(s0.hi, s0.lo + srest);

    // cos r = 1 - z/2 - zl/2 + z^2/24 + z^3 COS6(z) - rl sin rh.
    const dd<G> w = two_sum(splat<G>(1.0), z * splat<G>(-0.5));
    const lanes<G> z2 = z * z;
    const lanes<G> z2l = fmadd(z + z, zl, fmsub(z, z, z2));
    const lanes<G> q4 = z2 * splat<G>(K24_HI);
    lanes<G> q4l = fmsub(z2, splat<G>(K24_HI), q4);
    q4l = fmadd(z2, splat<G>(K24_LO), q4l);
    q4l = fmadd(z2l, splat<G>(K24_HI), q4l);
    const lanes<G> z3 = z2 * z;
    lanes<G> crest = fmadd(z3, poly8_lanes(z, COS6), q4l);
    crest = crest + w.lo;
    crest = fnmadd(zl, splat<G>(0.5), crest);
    // rl sin rh, to the rh^3 term.
    crest = fnmadd(rl * rh, fmadd(z, splat<G>(-1.0 / 6.0), splat<G>(1.0)), crest);
    const dd<G> c0 = two_sum(w.hi, q4);
    *cr = two_sum(c0.hi, c0.lo + crest);
}

// Sine and cosine of G groups of four angles t; the lanes not decided are
// flagged (all bits set) in sin_doubt and cos_doubt.
template <int G>
VELKOR_AVX2_FMA_INLINE void sincos_groups(lanes<G> t, lanes<G> *sin_out, lanes<G> *cos_out,
                                          lanes<G> *sin_doubt, lanes<G> *cos_doubt)
{
    // r = t - q pi/2 as rh + rl.
    const lanes<G> q = round_nearest(t * splat<G>(TWO_OVER_PI));
    const lanes<G> p1 = q * splat<G>(HALF_PI_HI);
    const lanes<G> p1e = fmsub(q, splat<G>(HALF_PI_HI), p1);
    const lanes<G> p2 = q * splat<G>(HALF_PI_MID);
    const lanes<G> p2e = fmsub(q, splat<G>(HALF_PI_MID), p2);
    const lanes<G> a = t - p1; // exact: p1 is within a factor two of t
    const dd<G> b = two_sum(a, splat<G>(0.0) - p1e);
    const dd<G> c = two_sum(b.hi, splat<G>(0.0) - p2);
    lanes<G> rl = b.lo + c.lo;
    rl = rl - p2e;
    rl = fnmadd(q, splat<G>(HALF_PI_LO), rl);
    const lanes<G> rh = c.hi + rl;
    rl = rl - (rh - c.hi);

    // rh^2 = z + zl exactly.
    const lanes<G> z = rh * rh;
    const lanes<G> zl = fmsub(rh, rh, z);
    dd<G> sr, cr;
    sincos_reduced(rh, rl, z, zl, &sr, &cr);

    // Quadrant: sin t = sin r, cos r, -sin r, -cos r for q = 0, 1, 2, 3
    // modulo 4, and cos t = cos r, -sin r, -cos r, sin r.
    const lanes<G> qi = q + splat<G>(0x1p52);
    const lanes<G> q1 = qi & splat_bits<G>(1);
    const lanes<G> q2 = qi & splat_bits<G>(2);
    const lanes<G> swap = same_bits(q1, splat_bits<G>(1));
    const lanes<G> sin_neg = shift_left<62>(q2);
    const lanes<G> cos_neg = shift_left<62>(q2 ^ shift_left<1>(q1));
    *sin_out = blend(sr.hi, cr.hi, swap) ^ sin_neg;
    *cos_out = blend(cr.hi, sr.hi, swap) ^ cos_neg;

    // Both are left to the C library for a tiny r (too few correct bits
    // relative to it) and beyond FAST_LIMIT.
    const lanes<G> abs_mask = splat_bits<G>(0x7FFFFFFFFFFFFFFFll);
    const lanes<G> both =
        less(rh & abs_mask, splat<G>(0x1p-30)) | not_less(t, splat<G>(FAST_LIMIT));
    const lanes<G> rs = undecided(sr.hi, sr.lo);
    const lanes<G> rc = undecided(cr.hi, cr.lo);
    // The sine of t is sin r or cos r by quadrant, and so is its doubt.
    *sin_doubt = both | blend(rs, rc, swap);
    *cos_doubt = both | blend(rc, rs, swap);
}

// One group of four angles.
VELKOR_AVX2_FMA_INLINE void sincos4(__m256d t, __m256d *sin_out, __m256d *cos_out,
                                    __m256d *sin_doubt, __m256d *cos_doubt)
{
    lanes<1> s, c, ds, dc;
    sincos_groups<1>({t, t}, &s, &c, &ds, &dc);
    *sin_out = s.g0;
    *cos_out = c.g0;
    *sin_doubt = ds.g0;
    *cos_doubt = dc.g0;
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

namespace {

// Groups of four angles the chunk loop below takes side by side.
const int CAS_GROUPS = 2;

// The term values of G groups of four angles at t + k into cas + k, with
// the angles, sines and cosines kept at tv, sv and cv + k; each group with
// an undecided lane appended to doubt (its k and lanes) without a branch.
// The term values of one group of four angles at t + k, from its sines and
// cosines s and c and their doubts ds and dc (see cas_groups).
VELKOR_AVX2_FMA_INLINE void cas_group(__m256d tk, __m256d s, __m256d c, __m256d ds, __m256d dc,
                                      double *cas, double *tv, double *sv, double *cv, int k,
                                      int *doubt, int *listed)
{
    const int lanes = _mm256_movemask_pd(ds) | _mm256_movemask_pd(dc) << 4;
    _mm256_store_pd(tv + k, tk);
    _mm256_store_pd(sv + k, s);
    _mm256_store_pd(cv + k, c);
    _mm256_storeu_pd(cas + k, _mm256_add_pd(s, c));
    doubt[*listed] = k | lanes << 16;
    *listed += lanes != 0;
}

// The term values of G groups of four angles at t + k into cas + k, with
// the angles, sines and cosines kept at tv, sv and cv + k; each group with
// an undecided lane appended to doubt (its k and lanes) without a branch.
template <int G>
VELKOR_AVX2_FMA_INLINE void cas_groups(const double *t, double *cas, double *tv, double *sv,
                                       double *cv, int k, int *doubt, int *listed)
{
    const __m256d t0 = _mm256_loadu_pd(t + k);
    const lanes<G> tk = {t0, G == 2 ? _mm256_loadu_pd(t + k + 4) : t0};
    lanes<G> s, c, ds, dc;
    sincos_groups<G>(tk, &s, &c, &ds, &dc);
    cas_group(tk.g0, s.g0, c.g0, ds.g0, dc.g0, cas, tv, sv, cv, k, doubt, listed);
    if (G == 2)
        cas_group(tk.g1, s.g1, c.g1, ds.g1, dc.g1, cas, tv, sv, cv, k + 4, doubt, listed);
}

} // namespace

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
        int g = 0;
        for (; g + CAS_GROUPS <= groups; g += CAS_GROUPS)
            cas_groups<CAS_GROUPS>(t + k0, cas + k0, tv, sv, cv, 4 * g, doubt, &listed);
        for (; g < groups; g++)
            cas_groups<1>(t + k0, cas + k0, tv, sv, cv, 4 * g, doubt, &listed);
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
