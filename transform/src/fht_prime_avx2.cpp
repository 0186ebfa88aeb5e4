// fht_prime_avx2.cpp - Rader's spectrum product (rader_product.h) with
// AVX2, four pairs of frequencies at once: each vector holds one part (real
// or imaginary) of four neighbouring pairs, so every lane takes the plain
// operations of one pair in their order, and both kinds give the same bits;
// only the loads, stores and lane shuffles are this file's.  Also the
// kernel's cas values, four powers at once, each lane root_at's product, and
// the powers of g in double lanes, whose every step is exact.
#include "cfft.h"
#include "drivers.h"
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

// The parts of the four table entries t[j[0 .. 4)]: each entry's two
// halves loaded whole and regrouped (gather instructions are slower here).
RADER_FN quad entries_four(const cpx *t, const std::uint32_t *j)
{
    const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&t[j[0]].re)),
                                           _mm_loadu_pd(&t[j[2]].re), 1); // 0 | 2
    const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&t[j[1]].re)),
                                           _mm_loadu_pd(&t[j[3]].re), 1); // 1 | 3
    return {four(_mm256_unpacklo_pd(a, b)), four(_mm256_unpackhi_pd(a, b))};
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

// Runs of the powers taken at once: POWER_VECTORS vectors of four, enough
// to cover each step's latency.  Below SHORT_POWERS the portable kernel's
// fewer runs are as fast, and the last run could be left empty.
const std::size_t POWER_VECTORS = 8;
const std::size_t POWER_LANES = 4 * POWER_VECTORS;
const std::size_t SHORT_POWERS = 1u << 15;

// Each run's state is a power x < n in a double lane, and a step x g mod n:
// with g < 2^21 the product t = x g is below 2^52, so it and q n for the
// quotient q rounded from t / n are exact, and so is t - q n, which lies
// within n / 2 of 0 and takes n once if negative.
VELKOR_AVX2 void rader_powers_avx2(std::uint32_t *powers, std::uint64_t g, std::uint64_t n,
                                   std::size_t count)
{
    if (count < SHORT_POWERS || g >= (std::uint64_t(1) << 21)) {
        rader_powers_portable(powers, g, n, count);
        return;
    }
    // Runs an odd number of cache lines apart (the length 16 mod 32
    // entries), so that a step's stores fall in distinct sets of the
    // first-level cache: at a multiple of a large power of two (65537 has
    // 1024) they fall in one and evict each other.
    const std::size_t shortest = (count + POWER_LANES - 1) / POWER_LANES;
    const std::size_t run = shortest + (16 + 32 - shortest % 32) % 32;
    // The last run is the short one: from SHORT_POWERS on it holds 1 to run.
    const std::size_t last = count - (POWER_LANES - 1) * run;
    const __m256d gd = _mm256_set1_pd(static_cast<double>(g));
    const __m256d nd = _mm256_set1_pd(static_cast<double>(n));
    const __m256d inv_n = _mm256_set1_pd(1.0 / static_cast<double>(n));
    __m256d x[POWER_VECTORS];
    for (std::size_t v = 0; v < POWER_VECTORS; v++) {
        double start[4];
        for (std::size_t l = 0; l < 4; l++)
            start[l] = static_cast<double>(pow_mod(g, (4 * v + l) * run, n));
        x[v] = _mm256_loadu_pd(start);
    }
    for (std::size_t i = 0; i < run; i++) {
        alignas(16) std::int32_t now[POWER_LANES];
        for (std::size_t v = 0; v < POWER_VECTORS; v++) {
            _mm_store_si128(reinterpret_cast<__m128i *>(now + 4 * v), _mm256_cvtpd_epi32(x[v]));
            const __m256d t = _mm256_mul_pd(x[v], gd);
            const __m256d q = _mm256_round_pd(_mm256_mul_pd(t, inv_n),
                                              _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            const __m256d r = _mm256_sub_pd(t, _mm256_mul_pd(q, nd));
            x[v] = _mm256_add_pd(
                r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), nd));
        }
        const std::size_t lanes = i < last ? POWER_LANES : POWER_LANES - 1;
        for (std::size_t c = 0; c < lanes; c++)
            powers[c * run + i] = static_cast<std::uint32_t>(now[c]);
    }
}

// The packed kernel's entries e and e + half, four e at a time: the two
// table entries of each root (k >> shift, k & mask), their product formed
// as cmul forms it (r_cmul), lane by lane.
VELKOR_AVX2 void rader_cas_avx2(cpx *packed, const std::uint32_t *powers, std::size_t half,
                                const root_gen *g)
{
    double *out = &packed[0].re;
    std::size_t e = 0;
    for (; e + 4 <= half; e += 4) {
        std::uint32_t ih[4], il[4];
        for (int j = 0; j < 4; j++) {
            ih[j] = static_cast<std::uint32_t>(powers[e + j] >> g->shift);
            il[j] = static_cast<std::uint32_t>(powers[e + j] & g->mask);
        }
        const quad w = r_cmul(entries_four(g->hi, ih), entries_four(g->lo, il));
        _mm256_storeu_pd(out + e, __m256d(w.re - w.im));
        _mm256_storeu_pd(out + e + half, __m256d(w.re + w.im));
    }
    for (; e < half; e++) {
        const cpx w = root_at(g, powers[e]);
        out[e] = w.re - w.im;
        out[e + half] = w.re + w.im;
    }
}

#endif
