// cfft_avx2.cpp - the complex transform's passes (cfft_passes.h) with AVX2,
// two complex doubles to a lane.  Each lane operation is the portable one's
// on both values at once, with no fused multiply-add, so both kinds give
// the same bits; only the loads, stores and lane shuffles are this file's.
#include "cfft.h"
#include "kernels.h"

#include <cstring>

#if VELKOR_HAVE_AVX2

namespace {

const std::size_t LANES = 2;
typedef __m256d lane; // two complex values: re0, im0, re1, im1
#define LANE_FN VELKOR_AVX2_INLINE
#define LANE_PASS VELKOR_AVX2

LANE_FN lane load(const cpx *p)
{
    return _mm256_loadu_pd(&p->re);
}
LANE_FN lane load_one(const cpx *p)
{
    return _mm256_insertf128_pd(_mm256_setzero_pd(), _mm_loadu_pd(&p->re), 0);
}
LANE_FN lane load_apart(const cpx *p, std::size_t d)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p->re)),
                                _mm_loadu_pd(&p[d].re), 1);
}
LANE_FN lane load_pair(const cpx *p, const cpx *r)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p->re)), _mm_loadu_pd(&r->re),
                                1);
}
LANE_FN lane widen(const float *x)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(x));
}
LANE_FN lane broadcast(const cpx *p)
{
    return _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(&p->re));
}
LANE_FN void store(cpx *p, lane a)
{
    _mm256_storeu_pd(&p->re, a);
}
LANE_FN void store_one(cpx *p, lane a)
{
    _mm_storeu_pd(&p->re, _mm256_castpd256_pd128(a));
}
LANE_FN void store_apart(cpx *p, std::size_t d, lane a)
{
    _mm_storeu_pd(&p->re, _mm256_castpd256_pd128(a));
    _mm_storeu_pd(&p[d].re, _mm256_extractf128_pd(a, 1));
}
// The first lanes of a and b together, and their second lanes: two whole
// stores rather than four halves.
LANE_FN void store_two_apart(cpx *p, std::size_t d, lane a, lane b)
{
    _mm256_storeu_pd(&p->re, _mm256_permute2f128_pd(a, b, 0x20));
    _mm256_storeu_pd(&p[d].re, _mm256_permute2f128_pd(a, b, 0x31));
}

// minus[0], minus[d] = f(re - im) of the two values and plus[0], plus[-d] =
// f(re + im), d = 1 or -1: a minus and a plus its swap give re - im and
// re + im (im + re: the same sum) in the even and the odd slots, narrowed
// together, and each pair of floats stored at once.
LANE_FN void store_sums(float *minus, float *plus, std::ptrdiff_t d, lane a)
{
    const lane turned = _mm256_permute_pd(a, 0x5);
    const __m128 f =
        _mm256_cvtpd_ps(_mm256_blend_pd(_mm256_sub_pd(a, turned), _mm256_add_pd(a, turned), 0xA));
    // f holds minus of the first value, plus of the first, minus of the
    // second, plus of the second.
    if (d == 1) {
        _mm_storel_pi(reinterpret_cast<__m64 *>(minus),
                      _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 0, 2, 0)));
        _mm_storel_pi(reinterpret_cast<__m64 *>(plus - 1),
                      _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 0, 1, 3)));
    } else {
        _mm_storel_pi(reinterpret_cast<__m64 *>(minus - 1),
                      _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 0, 0, 2)));
        _mm_storel_pi(reinterpret_cast<__m64 *>(plus),
                      _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 0, 3, 1)));
    }
}

LANE_FN void store_sums_one(float *minus, float *plus, lane a)
{
    const __m128d v = _mm256_castpd256_pd128(a);
    _mm_store_ss(minus, _mm_cvtsd_ss(_mm_setzero_ps(), _mm_hsub_pd(v, v)));
    _mm_store_ss(plus, _mm_cvtsd_ss(_mm_setzero_ps(), _mm_hadd_pd(v, v)));
}

LANE_FN lane mul_parts(lane a, lane b)
{
    return _mm256_mul_pd(a, b);
}
LANE_FN lane zero()
{
    return _mm256_setzero_pd();
}
LANE_FN lane add(lane a, lane b)
{
    return _mm256_add_pd(a, b);
}
LANE_FN lane sub(lane a, lane b)
{
    return _mm256_sub_pd(a, b);
}
LANE_FN lane scale(lane a, double f)
{
    return _mm256_mul_pd(a, _mm256_set1_pd(f));
}
LANE_FN lane conj(lane a)
{
    return _mm256_xor_pd(a, _mm256_setr_pd(0.0, -0.0, 0.0, -0.0));
}
LANE_FN lane swap(lane a)
{
    return _mm256_permute_pd(a, 0x5);
}
// {-im, re} and {im, -re}: the sign flips are exact.
LANE_FN lane times_i(lane a)
{
    return _mm256_xor_pd(swap(a), _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0));
}
LANE_FN lane times_minus_i(lane a)
{
    return _mm256_xor_pd(swap(a), _mm256_setr_pd(0.0, -0.0, 0.0, -0.0));
}
// {re + im, im - re} and {im - re, -(re + im)}, from the low halves of
// a + swap(a) = {re + im, im + re} and swap(a) - a = {im - re, re - im}.
LANE_FN lane times_one_minus_i(lane a)
{
    return _mm256_unpacklo_pd(add(a, swap(a)), sub(swap(a), a));
}
LANE_FN lane times_minus_one_minus_i(lane a)
{
    const lane negated_sum = _mm256_xor_pd(add(a, swap(a)), _mm256_set1_pd(-0.0));
    return _mm256_unpacklo_pd(sub(swap(a), a), negated_sum);
}
// {a.re w.re - a.im w.im, a.im w.re + a.re w.im}: the portable cmul's
// products, and its sums with the operands swapped, which gives the same.
LANE_FN lane cmul(lane a, lane w)
{
    const lane wr = _mm256_movedup_pd(w);
    const lane wi = _mm256_permute_pd(w, 0xF);
    return _mm256_addsub_pd(_mm256_mul_pd(a, wr), _mm256_mul_pd(swap(a), wi));
}

#include "cfft_passes.h"

} // namespace

void cfft_pass_avx2(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                    std::size_t m, std::size_t p)
{
    pass(x, y, roots, n, s, m, p, 1);
}

void cfft_pass_interleaved_avx2(const cpx *x, cpx *y, const cpx *roots, std::size_t n,
                                std::size_t s, std::size_t m, std::size_t p, std::size_t b)
{
    pass(x, y, roots, n, s, m, p, b);
}

void cfft_twiddle_avx2(cpx *y, const cpx *x, std::size_t count, const root_gen *g,
                       std::size_t stride, const cpx *kept)
{
    twiddle(y, x, count, g, stride, kept);
}

void odd_sums_avx2(const double *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out)
{
    odd_sums(y, m, p, w_ab, out);
}

void odd_sums_float_avx2(const float *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out)
{
    odd_sums(y, m, p, w_ab, out);
}

void odd_sums_across_avx2(const cpx *uv, double a0, std::size_t half, const cpx *w_ab, cpx *out)
{
    odd_sums_across(uv, a0, half, w_ab, out);
}

void odd_sums_gathered_avx2(const cpx *uv, std::size_t columns, std::size_t half, const cpx *wp,
                            std::size_t p, const root_gen *g, std::size_t twist, std::size_t first,
                            cpx *z, std::size_t at_j)
{
    odd_sums_gathered(uv, columns, half, wp, p, g, twist, first, z, at_j);
}

void cfft_widen_pairs_avx2(cpx *values, const float *x, std::size_t p, std::size_t rows,
                           std::size_t q)
{
    widen_pairs(values, x, p, rows, q);
}

void cfft_roots_avx2(cpx *out, std::size_t count, const root_gen *g, std::size_t step)
{
    roots(out, count, g, step);
}

// unit_root (cfft.h) of four angles at a time, its operations in its order,
// three lanes of four interleaved step by step and the two runs as one
// sequence: each root is a chain of some thirty dependent steps, and one
// lane's chain alone (at 111, 16 + 7 roots in four and then two lanes)
// filled the floating-point queue, so the next lane's could not start.  The
// last entries go through the lanes too, into a buffer (a lane past the end
// takes an angle whose root is not kept), rather than each through
// unit_root (there the three left of the 23 roots of order 111 took a third
// as long as the other twenty).
VELKOR_AVX2 void cfft_unit_roots_avx2(cpx *out, std::size_t count, std::size_t stride,
                                      std::size_t count2, std::size_t stride2, std::size_t n)
{
    const std::size_t W = 3; // lanes interleaved
    const double two_pi = 6.28318530717958647692528676655900577;
    const __m256d nd = _mm256_set1_pd(static_cast<double>(n));
    const __m256d neg = _mm256_set1_pd(-0.0);
    cpx last[4 * W];
    const std::size_t total = count + count2;
    // Entry i's angle's numerator, i stride or (i - count) stride2, formed
    // in double lanes: integers below n, so exact, the same doubles as
    // converted ones (converting each entry's alone was a chain of branches).
    const __m256d lanes = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    const __m256d first_count = _mm256_set1_pd(static_cast<double>(count));
    const __m256d step = _mm256_set1_pd(static_cast<double>(stride));
    const __m256d step2 = _mm256_set1_pd(static_cast<double>(stride2));
    std::size_t k = 0;
    for (; k < total; k += 4 * W) {
        cpx *to = k + 4 * W <= total ? out + k : last;
        __m256d q[W], rest[W], z[W], s[W], c[W];
#pragma GCC unroll 3
        for (std::size_t v = 0; v < W; v++) {
            const std::size_t i = k + 4 * v;
            const __m256d at = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(i)), lanes);
            const __m256d rd = _mm256_blendv_pd(
                _mm256_mul_pd(_mm256_sub_pd(at, first_count), step2), _mm256_mul_pd(at, step),
                _mm256_cmp_pd(at, first_count, _CMP_LT_OQ));
            const __m256d theta = _mm256_mul_pd(_mm256_set1_pd(two_pi), _mm256_div_pd(rd, nd));
            q[v] = _mm256_round_pd(_mm256_mul_pd(theta, _mm256_set1_pd(ROOT_TWO_OVER_PI)),
                                   _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            rest[v] = _mm256_sub_pd(
                _mm256_sub_pd(theta, _mm256_mul_pd(q[v], _mm256_set1_pd(ROOT_HALF_PI_HI))),
                _mm256_mul_pd(q[v], _mm256_set1_pd(ROOT_HALF_PI_LO)));
            z[v] = _mm256_mul_pd(rest[v], rest[v]);
            s[v] = _mm256_set1_pd(SIN_TAYLOR[6]);
            c[v] = _mm256_set1_pd(COS_TAYLOR[6]);
        }
#pragma GCC unroll 6
        for (int j = 5; j >= 0; j--) {
#pragma GCC unroll 3
            for (std::size_t v = 0; v < W; v++) {
                s[v] = _mm256_add_pd(_mm256_mul_pd(s[v], z[v]), _mm256_set1_pd(SIN_TAYLOR[j]));
                c[v] = _mm256_add_pd(_mm256_mul_pd(c[v], z[v]), _mm256_set1_pd(COS_TAYLOR[j]));
            }
        }
#pragma GCC unroll 3
        for (std::size_t v = 0; v < W; v++) {
            const __m256d sin_r =
                _mm256_add_pd(rest[v], _mm256_mul_pd(_mm256_mul_pd(rest[v], z[v]), s[v]));
            const __m256d cos_r = _mm256_add_pd(
                _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.5), z[v])),
                _mm256_mul_pd(_mm256_mul_pd(z[v], z[v]), c[v]));
            // Quadrant q mod 4: odd ones swap the two, and the real part is
            // negated in quadrants 1 and 2, the imaginary part in 0 and 1.
            const __m256i qi = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(q[v]));
            const __m256i bit0 = _mm256_and_si256(qi, _mm256_set1_epi64x(1));
            const __m256i bit1 = _mm256_srli_epi64(_mm256_and_si256(qi, _mm256_set1_epi64x(2)), 1);
            const __m256d swap =
                _mm256_castsi256_pd(_mm256_cmpeq_epi64(bit0, _mm256_set1_epi64x(1)));
            const __m256d neg_re =
                _mm256_and_pd(neg, _mm256_castsi256_pd(_mm256_cmpeq_epi64(
                                       _mm256_xor_si256(bit0, bit1), _mm256_set1_epi64x(1))));
            const __m256d neg_im = _mm256_and_pd(
                neg, _mm256_castsi256_pd(_mm256_cmpeq_epi64(bit1, _mm256_setzero_si256())));
            const __m256d re = _mm256_xor_pd(_mm256_blendv_pd(cos_r, sin_r, swap), neg_re);
            const __m256d im = _mm256_xor_pd(_mm256_blendv_pd(sin_r, cos_r, swap), neg_im);
            const __m256d lo = _mm256_unpacklo_pd(re, im);
            const __m256d hi = _mm256_unpackhi_pd(re, im);
            _mm256_storeu_pd(&to[4 * v].re, _mm256_permute2f128_pd(lo, hi, 0x20));
            _mm256_storeu_pd(&to[4 * v + 2].re, _mm256_permute2f128_pd(lo, hi, 0x31));
        }
    }
    if (k > total) // the last lanes went to the buffer
        std::memcpy(out + (k - 4 * W), last, (total - (k - 4 * W)) * sizeof(cpx));
}

void hartley_pairs_avx2(const cpx *f, float *data, std::size_t n, std::size_t len,
                        const root_gen *g, const cpx *kept)
{
    hartley_pairs(f, data, n, len, g, kept);
}

#endif
