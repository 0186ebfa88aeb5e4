// cfft_avx2.cpp - the complex transform's passes (cfft_passes.h) with AVX2,
// two complex doubles to a lane.  Each lane operation is the portable one's
// on both values at once, with no fused multiply-add, so both kinds give
// the same bits; only the loads, stores and lane shuffles are this file's.
#include "cfft.h"
#include "kernels.h"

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
    pass(x, y, roots, n, s, m, p);
}

#endif
