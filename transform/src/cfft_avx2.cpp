// cfft_avx2.cpp - the Stockham passes of cfft.cpp with AVX2, two complex
// doubles to a register.  Each butterfly does the portable pass's operations
// in the same order, lane by lane, with no fused multiply-add, so both give
// the same bits; only the loads, stores and lane shuffles differ.
//
// Where the stride s is 1 (the first pass) the inner loop has one element,
// so the two lanes take neighbouring butterflies j and j + 1 instead, each
// with its own twiddles; elsewhere they take neighbouring columns q, q + 1
// of one butterfly, which share the twiddles.
#include "cfft.h"
#include "kernels.h"

#if VELKOR_HAVE_AVX2

namespace {

typedef __m256d v2; // two complex values: re0, im0, re1, im1

VELKOR_AVX2_INLINE v2 load2(const cpx *p)
{
    return _mm256_loadu_pd(&p->re);
}
VELKOR_AVX2_INLINE v2 load1(const cpx *p)
{
    return _mm256_insertf128_pd(_mm256_setzero_pd(), _mm_loadu_pd(&p->re), 0);
}
VELKOR_AVX2_INLINE v2 pair(const cpx *lo, const cpx *hi)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&lo->re)),
                                _mm_loadu_pd(&hi->re), 1);
}
VELKOR_AVX2_INLINE v2 both(const cpx *p)
{
    return _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(&p->re));
}
VELKOR_AVX2_INLINE void store2(cpx *p, v2 a)
{
    _mm256_storeu_pd(&p->re, a);
}
VELKOR_AVX2_INLINE void store_lo(cpx *p, v2 a)
{
    _mm_storeu_pd(&p->re, _mm256_castpd256_pd128(a));
}
VELKOR_AVX2_INLINE void store_hi(cpx *p, v2 a)
{
    _mm_storeu_pd(&p->re, _mm256_extractf128_pd(a, 1));
}

VELKOR_AVX2_INLINE v2 add(v2 a, v2 b)
{
    return _mm256_add_pd(a, b);
}
VELKOR_AVX2_INLINE v2 sub(v2 a, v2 b)
{
    return _mm256_sub_pd(a, b);
}
VELKOR_AVX2_INLINE v2 scale(v2 a, double f)
{
    return _mm256_mul_pd(a, _mm256_set1_pd(f));
}
VELKOR_AVX2_INLINE v2 swap(v2 a)
{
    return _mm256_permute_pd(a, 0x5);
}
// {-im, re} and {im, -re}: the sign flips are exact.
VELKOR_AVX2_INLINE v2 times_i(v2 a)
{
    return _mm256_xor_pd(swap(a), _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0));
}
VELKOR_AVX2_INLINE v2 times_minus_i(v2 a)
{
    return _mm256_xor_pd(swap(a), _mm256_setr_pd(0.0, -0.0, 0.0, -0.0));
}
// {a.re w.re - a.im w.im, a.im w.re + a.re w.im}: the portable cmul's
// products, and its sums with the operands swapped, which gives the same.
VELKOR_AVX2_INLINE v2 cmul(v2 a, v2 w)
{
    const v2 wr = _mm256_movedup_pd(w);
    const v2 wi = _mm256_permute_pd(w, 0xF);
    return _mm256_addsub_pd(_mm256_mul_pd(a, wr), _mm256_mul_pd(swap(a), wi));
}

// The roots of a prime radix p, as the butterfly takes them: re[t][r] and
// im[t][r] are the parts of exp(-2 pi i (r t mod p) / p).
struct odd_roots {
    std::size_t p;
    double re[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
    double im[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
};

VELKOR_AVX2_INLINE void bf2(const v2 *a, const v2 *w, v2 *o, const odd_roots *)
{
    o[0] = add(a[0], a[1]);
    o[1] = cmul(sub(a[0], a[1]), w[1]);
}

VELKOR_AVX2_INLINE void bf3(const v2 *a, const v2 *w, v2 *o, const odd_roots *)
{
    const v2 sum = add(a[1], a[2]);
    const v2 mid = sub(a[0], scale(sum, 0.5));
    const v2 rot = times_minus_i(scale(sub(a[1], a[2]), CFFT_SIN_60));
    o[0] = add(a[0], sum);
    o[1] = cmul(add(mid, rot), w[1]);
    o[2] = cmul(sub(mid, rot), w[2]);
}

VELKOR_AVX2_INLINE void bf4(const v2 *a, const v2 *w, v2 *o, const odd_roots *)
{
    const v2 t0 = add(a[0], a[2]);
    const v2 t1 = sub(a[0], a[2]);
    const v2 t2 = add(a[1], a[3]);
    const v2 t3 = times_minus_i(sub(a[1], a[3]));
    o[0] = add(t0, t2);
    o[1] = cmul(add(t1, t3), w[1]);
    o[2] = cmul(sub(t0, t2), w[2]);
    o[3] = cmul(sub(t1, t3), w[3]);
}

VELKOR_AVX2_INLINE void bf5(const v2 *a, const v2 *w, v2 *o, const odd_roots *)
{
    const v2 t1 = add(a[1], a[4]);
    const v2 t2 = add(a[2], a[3]);
    const v2 t3 = sub(a[1], a[4]);
    const v2 t4 = sub(a[2], a[3]);
    const v2 m1 = add(a[0], add(scale(t1, CFFT_COS_72), scale(t2, CFFT_COS_144)));
    const v2 m2 = add(a[0], add(scale(t1, CFFT_COS_144), scale(t2, CFFT_COS_72)));
    const v2 n1 = times_minus_i(add(scale(t3, CFFT_SIN_72), scale(t4, CFFT_SIN_144)));
    const v2 n2 = times_minus_i(sub(scale(t3, CFFT_SIN_144), scale(t4, CFFT_SIN_72)));
    o[0] = add(a[0], add(t1, t2));
    o[1] = cmul(add(m1, n1), w[1]);
    o[2] = cmul(add(m2, n2), w[2]);
    o[3] = cmul(sub(m2, n2), w[3]);
    o[4] = cmul(sub(m1, n1), w[4]);
}

// Radix 8 as the portable pass does it: radix 2, then radix 4 on the sums
// and on the differences turned by exp(-2 pi i r / 8).
VELKOR_AVX2_INLINE void bf8(const v2 *a, const v2 *w, v2 *o, const odd_roots *)
{
    const v2 b0 = add(a[0], a[4]);
    const v2 b1 = add(a[1], a[5]);
    const v2 b2 = add(a[2], a[6]);
    const v2 b3 = add(a[3], a[7]);
    const v2 c0 = sub(a[0], a[4]);
    const v2 z1 = sub(a[1], a[5]);
    const v2 z3 = sub(a[3], a[7]);
    // {re + im, im - re} and {im - re, -(re + im)}, each times sqrt(1/2),
    // from the low lanes of z + swap(z) = {re + im, im + re} and of
    // swap(z) - z = {im - re, re - im}.
    const v2 plus1 = add(z1, swap(z1));
    const v2 minus1 = sub(swap(z1), z1);
    const v2 c1 = scale(_mm256_unpacklo_pd(plus1, minus1), CFFT_HALF_SQRT2);
    const v2 plus3 = add(z3, swap(z3));
    const v2 minus3 = sub(swap(z3), z3);
    const v2 negated = _mm256_xor_pd(plus3, _mm256_set1_pd(-0.0));
    const v2 c3 = scale(_mm256_unpacklo_pd(minus3, negated), CFFT_HALF_SQRT2);
    const v2 c2 = times_minus_i(sub(a[2], a[6]));
    const v2 e0 = add(b0, b2), e1 = sub(b0, b2), e2 = add(b1, b3), e3 = times_minus_i(sub(b1, b3));
    const v2 o0 = add(c0, c2), o1 = sub(c0, c2), o2 = add(c1, c3), o3 = times_minus_i(sub(c1, c3));
    o[0] = add(e0, e2);
    o[1] = cmul(add(o0, o2), w[1]);
    o[2] = cmul(add(e1, e3), w[2]);
    o[3] = cmul(add(o1, o3), w[3]);
    o[4] = cmul(sub(e0, e2), w[4]);
    o[5] = cmul(sub(o0, o2), w[5]);
    o[6] = cmul(sub(e1, e3), w[6]);
    o[7] = cmul(sub(o1, o3), w[7]);
}

// Any odd prime p by pairing inputs r and p - r, as the portable pass does.
VELKOR_AVX2_INLINE void bf_odd(const v2 *a, const v2 *w, v2 *o, const odd_roots *c)
{
    const std::size_t p = c->p;
    const std::size_t half = (p - 1) / 2;
    v2 u[cfft_max_prime / 2];
    v2 v[cfft_max_prime / 2];
    v2 total = a[0];
    for (std::size_t r = 1; r <= half; r++) {
        u[r - 1] = add(a[r], a[p - r]);
        v[r - 1] = sub(a[r], a[p - r]);
        total = add(total, u[r - 1]);
    }
    o[0] = total;
    for (std::size_t t = 1; t <= half; t++) {
        v2 even = a[0];
        v2 odd = _mm256_setzero_pd();
        for (std::size_t r = 1; r <= half; r++) {
            even = add(even, scale(u[r - 1], c->re[t][r]));
            odd = add(odd, scale(v[r - 1], c->im[t][r]));
        }
        o[t] = cmul(add(even, times_i(odd)), w[t]);
        o[p - t] = cmul(sub(even, times_i(odd)), w[p - t]);
    }
}

typedef void butterfly(const v2 *, const v2 *, v2 *, const odd_roots *);

// One pass of radix p (P, or c->p when P is 0) in the layout of cfft.cpp:
// inputs s (j + r m) + q, outputs s (p j + t) + q, twiddle t of butterfly j
// the root j t s of the transform's order.
template <std::size_t P, butterfly BF>
VELKOR_AVX2 void run_pass(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m,
                          const odd_roots *c)
{
    const std::size_t p = P ? P : c->p;
    v2 a[cfft_max_prime] = {}; // set for the compiler, which cannot see p <= cfft_max_prime
    v2 w[cfft_max_prime];
    v2 o[cfft_max_prime];
    if (s == 1) {
        std::size_t j = 0;
        for (; j + 1 < m; j += 2) {
            for (std::size_t r = 0; r < p; r++)
                a[r] = load2(x + j + r * m);
            for (std::size_t t = 1; t < p; t++)
                w[t] = pair(roots + j * t, roots + (j + 1) * t);
            BF(a, w, o, c);
            for (std::size_t t = 0; t < p; t++) {
                store_lo(y + p * j + t, o[t]);
                store_hi(y + p * (j + 1) + t, o[t]);
            }
        }
        if (j < m) {
            for (std::size_t r = 0; r < p; r++)
                a[r] = load1(x + j + r * m);
            for (std::size_t t = 1; t < p; t++)
                w[t] = load1(roots + j * t);
            BF(a, w, o, c);
            for (std::size_t t = 0; t < p; t++)
                store_lo(y + p * j + t, o[t]);
        }
        return;
    }
    for (std::size_t j = 0; j < m; j++) {
        for (std::size_t t = 1; t < p; t++)
            w[t] = both(roots + j * t * s);
        const cpx *in = x + s * j;
        cpx *out = y + s * p * j;
        std::size_t q = 0;
        for (; q + 1 < s; q += 2) {
            for (std::size_t r = 0; r < p; r++)
                a[r] = load2(in + q + r * s * m);
            BF(a, w, o, c);
            for (std::size_t t = 0; t < p; t++)
                store2(out + q + t * s, o[t]);
        }
        if (q < s) {
            for (std::size_t r = 0; r < p; r++)
                a[r] = load1(in + q + r * s * m);
            BF(a, w, o, c);
            for (std::size_t t = 0; t < p; t++)
                store_lo(out + q + t * s, o[t]);
        }
    }
}

} // namespace

void cfft_pass_avx2(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                    std::size_t m, std::size_t p)
{
    switch (p) {
    case 2: run_pass<2, bf2>(x, y, roots, s, m, nullptr); return;
    case 3: run_pass<3, bf3>(x, y, roots, s, m, nullptr); return;
    case 4: run_pass<4, bf4>(x, y, roots, s, m, nullptr); return;
    case 5: run_pass<5, bf5>(x, y, roots, s, m, nullptr); return;
    case 8: run_pass<8, bf8>(x, y, roots, s, m, nullptr); return;
    default: break;
    }
    odd_roots c;
    c.p = p;
    for (std::size_t t = 1; t <= (p - 1) / 2; t++)
        for (std::size_t r = 1; r <= (p - 1) / 2; r++) {
            c.re[t][r] = roots[r * t % p * (n / p)].re;
            c.im[t][r] = roots[r * t % p * (n / p)].im;
        }
    run_pass<0, bf_odd>(x, y, roots, s, m, &c);
}

#endif
