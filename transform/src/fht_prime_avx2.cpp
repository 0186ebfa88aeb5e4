// fht_prime_avx2.cpp - Rader's spectrum product (rader_product.h) with
// AVX2, four pairs of frequencies at once: each vector holds one part (real
// or imaginary) of four neighbouring pairs, so every lane takes the plain
// operations of one pair in their order, and both kinds give the same bits;
// only the loads, stores and lane shuffles are this file's.
#include "cfft.h"
#include "kernels.h"

#if VELKOR_HAVE_AVX2

namespace {

#define RADER_FN VELKOR_AVX2_INLINE
#include "rader_product.h"

// Four doubles as one vector: __m256d itself, less the aliasing attribute
// that a template argument would drop.
typedef double four __attribute__((vector_size(32)));
typedef rader_cpx<four> quad; // the parts of four complex values

// The four values p[0 .. 4), each part in lane order.
RADER_FN quad load_four(const cpx *p)
{
    const __m256d a = _mm256_loadu_pd(&p[0].re); // re0 im0 re1 im1
    const __m256d b = _mm256_loadu_pd(&p[2].re); // re2 im2 re3 im3
    return {four(_mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8)),
            four(_mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8))};
}

RADER_FN void store_four(cpx *p, quad v)
{
    const __m256d lo = _mm256_unpacklo_pd(__m256d(v.re), __m256d(v.im)); // re0 im0 re2 im2
    const __m256d hi = _mm256_unpackhi_pd(__m256d(v.re), __m256d(v.im)); // re1 im1 re3 im3
    _mm256_storeu_pd(&p[0].re, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(&p[2].re, _mm256_permute2f128_pd(lo, hi, 0x31));
}

// Lanes in the other order: the mirrors of four rising frequencies fall.
RADER_FN quad reversed(quad v)
{
    return {four(_mm256_permute4x64_pd(__m256d(v.re), 0x1B)),
            four(_mm256_permute4x64_pd(__m256d(v.im), 0x1B))};
}

// The roots of k, k + d, k + 2 d, k + 3 d as root_at forms them: the same
// product of the same two table entries, lane by lane.
RADER_FN quad roots_four(const root_gen *g, std::size_t k, std::size_t d)
{
    const cpx *h[4], *l[4];
    for (int j = 0; j < 4; j++) {
        const std::size_t kj = k + static_cast<std::size_t>(j) * d;
        h[j] = &g->hi[kj >> g->shift];
        l[j] = &g->lo[kj & g->mask];
    }
    const quad hi = {four{h[0]->re, h[1]->re, h[2]->re, h[3]->re},
                     four{h[0]->im, h[1]->im, h[2]->im, h[3]->im}};
    const quad lo = {four{l[0]->re, l[1]->re, l[2]->re, l[3]->re},
                     four{l[0]->im, l[1]->im, l[2]->im, l[3]->im}};
    return r_cmul(hi, lo);
}

} // namespace

// Column k1's frequencies k = k1 + p k2 run up the column (at = q k1 + k2)
// while their mirrors run down another (or the same) one; four at a time
// while those four and their mirrors are apart (2 k + 6 p < h), the rest
// one by one.
VELKOR_AVX2 void rader_products_avx2(cpx *za, const cpx *zk, std::size_t p, std::size_t q,
                                     const root_gen *g)
{
    const std::size_t h = p * q;
    const four half = {0.5, 0.5, 0.5, 0.5};
    rader_product_zero(za, zk);
    for (std::size_t k1 = 0; k1 < p; k1++) {
        std::size_t k2 = k1 == 0 ? 1 : 0;
        for (; k2 + 4 <= q && 2 * (k1 + p * k2) + 6 * p < h; k2 += 4) {
            const std::size_t at = rader_at(k1, k2, q);
            const std::size_t mirror = rader_mirror(k1, k2, p, q) - 3;
            quad yk, ym;
            rader_pair_product<four>(load_four(za + at), reversed(load_four(za + mirror)),
                                     load_four(zk + at), reversed(load_four(zk + mirror)),
                                     roots_four(g, k1 + p * k2, p), half, &yk, &ym);
            store_four(za + at, yk);
            store_four(za + mirror, reversed(ym));
        }
        for (; k2 < q; k2++) {
            const std::size_t k = k1 + p * k2;
            if (2 * k > h)
                continue;
            rader_product_one(za, zk, rader_at(k1, k2, q), rader_mirror(k1, k2, p, q),
                              root_at(g, k));
        }
    }
}

#endif
