// fht_avx2.cpp - the AVX2 butterfly kernels of the radix-2 transform: the
// reordering fused with the first three stages, the first stages alone, the
// general butterfly stage and two general stages in one sweep (the table
// builder's kernels are in fht_tables_avx2.cpp).  Each butterfly lane
// does the operations of the portable code, in the same order and precision
// (the twiddle products in double, rounded once to float; where a product
// is added by a fused multiply-add, the sum it rounds is the same, see
// product_sum), so both give the same bits.  Compiled with target
// attributes and called only when the CPU has AVX2 and FMA.
#include "fht_tables.h"
#include "kernels.h"

#if VELKOR_HAVE_AVX2

namespace {

// The first two steps of transposing the 8 x 8 block held in r[0 .. 7]:
// then u[i] holds columns i (low half) and i + 4 (high half) of rows 0 .. 3
// for i < 4, of rows 4 .. 7 for i >= 4.
VELKOR_AVX2_INLINE void transpose8_halves(const __m256 r[8], __m256 u[8])
{
    __m256 t[8];
    VELKOR_UNROLL
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    VELKOR_UNROLL
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
}

// Transposes the 8 x 8 block held in r[0 .. 7] (rows to columns).
VELKOR_AVX2_INLINE void transpose8(__m256 r[8])
{
    __m256 u[8];
    transpose8_halves(r, u);
    VELKOR_UNROLL
    for (int i = 0; i < 4; i++) {
        r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}

// u = f(b c + e s) and v = f(b s - e c) for eight lanes, c and s the same
// in every lane.
VELKOR_AVX2_INLINE void twiddle8_scalar(__m256 b, __m256 e, __m256d c, __m256d s, __m256 *u,
                                        __m256 *v)
{
    const __m256d blo = _mm256_cvtps_pd(_mm256_castps256_ps128(b));
    const __m256d bhi = _mm256_cvtps_pd(_mm256_extractf128_ps(b, 1));
    const __m256d elo = _mm256_cvtps_pd(_mm256_castps256_ps128(e));
    const __m256d ehi = _mm256_cvtps_pd(_mm256_extractf128_ps(e, 1));
    const __m128 ulo = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(blo, c), _mm256_mul_pd(elo, s)));
    const __m128 uhi = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(bhi, c), _mm256_mul_pd(ehi, s)));
    const __m128 vlo = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(blo, s), _mm256_mul_pd(elo, c)));
    const __m128 vhi = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(bhi, s), _mm256_mul_pd(ehi, c)));
    *u = _mm256_set_m128(uhi, ulo);
    *v = _mm256_set_m128(vhi, vlo);
}

// The passes of length 2 and 4 and the stage h = 4 on eight groups of eight,
// r[i] holding element i of the group in each lane.
VELKOR_AVX2_INLINE void first_stages8(__m256 r[8], __m256d c1d, __m256d s1d, __m256d c2d,
                                      __m256d s2d)
{
    // Length 2.
    const __m256 a0 = _mm256_add_ps(r[0], r[1]), a1 = _mm256_sub_ps(r[0], r[1]);
    const __m256 a2 = _mm256_add_ps(r[2], r[3]), a3 = _mm256_sub_ps(r[2], r[3]);
    const __m256 a4 = _mm256_add_ps(r[4], r[5]), a5 = _mm256_sub_ps(r[4], r[5]);
    const __m256 a6 = _mm256_add_ps(r[6], r[7]), a7 = _mm256_sub_ps(r[6], r[7]);
    // Length 4.
    const __m256 b0 = _mm256_add_ps(a0, a2), b1 = _mm256_add_ps(a1, a3);
    const __m256 b2 = _mm256_sub_ps(a0, a2), b3 = _mm256_sub_ps(a1, a3);
    const __m256 b4 = _mm256_add_ps(a4, a6), b5 = _mm256_add_ps(a5, a7);
    const __m256 b6 = _mm256_sub_ps(a4, a6), b7 = _mm256_sub_ps(a5, a7);
    // Stage h = 4: k = 0; k = 1 (A 1, B 5, D 3, E 7); k = 2, where A = D
    // = 2 and B = E = 6 and the stores of d + v and d - v win.
    __m256 u1, v1, u2, v2;
    twiddle8_scalar(b5, b7, c1d, s1d, &u1, &v1);
    twiddle8_scalar(b6, b6, c2d, s2d, &u2, &v2);
    (void)u2;
    r[0] = _mm256_add_ps(b0, b4);
    r[4] = _mm256_sub_ps(b0, b4);
    r[1] = _mm256_add_ps(b1, u1);
    r[5] = _mm256_sub_ps(b1, u1);
    r[3] = _mm256_add_ps(b3, v1);
    r[7] = _mm256_sub_ps(b3, v1);
    r[2] = _mm256_add_ps(b2, v2);
    r[6] = _mm256_sub_ps(b2, v2);
}

// The eight rows of the tile of middle bits mid: rows a at stride n/8.
VELKOR_AVX2_INLINE void load_tile(const float *x, int n, int mid, __m256 t[8])
{
    VELKOR_UNROLL
    for (int r = 0; r < 8; r++)
        t[r] = _mm256_loadu_ps(x + r * (n / 8) + 8 * mid);
}

// Stores the 8 x 8 block held in r[0 .. 7] transposed, column l of the
// block going to row[l].  IN_CACHE (the array in the first-level cache):
// transposed in registers and stored 256 bits a row.  Otherwise the last
// step of the transposition is left to the stores, each 128-bit half going
// where it belongs (an extract for every other half, no permute).  The
// first was measured 7 to 10 % faster over the whole kernel at 2^8 to
// 2^13 (half the stores), the second about 5 % faster at 2^16, with the
// rows' stores past the first-level cache.
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void store_transposed(__m256 r[8], float *const row[8])
{
    if (IN_CACHE) {
        transpose8(r);
        VELKOR_UNROLL
        for (int i = 0; i < 8; i++)
            _mm256_storeu_ps(row[i], r[i]);
        return;
    }
    __m256 u[8];
    transpose8_halves(r, u);
    VELKOR_UNROLL
    for (int i = 0; i < 4; i++) {
        _mm_storeu_ps(row[i], _mm256_castps256_ps128(u[i]));
        _mm_storeu_ps(row[i] + 4, _mm256_castps256_ps128(u[i + 4]));
        _mm_storeu_ps(row[i + 4], _mm256_extractf128_ps(u[i], 1));
        _mm_storeu_ps(row[i + 4] + 4, _mm256_extractf128_ps(u[i + 4], 1));
    }
}

// The groups of middle mid from the tile t of middle bits rev(mid), and
// the rows they go to: element c of group a is t's element (rev c, rev a).
// So register c is row rev c, whose lane l holds group rev l; the passes
// work lane by lane, and the stores put each group, a column of the
// registers, at its own row.
VELKOR_AVX2_INLINE void tile_rows(float *x, int n, int mid, const __m256 t[8], __m256 r[8],
                                  float *row[8])
{
    static const int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    VELKOR_UNROLL
    for (int c = 0; c < 8; c++) {
        r[c] = t[rev3[c]];
        row[c] = x + rev3[c] * (n / 8) + 8 * mid;
    }
}

// From the tile t of middle bits rev(mid), the groups of middle mid through
// the first stages, stored over their tile.
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void tile_first_stages(float *x, int n, int mid, const __m256 t[8], __m256d c1d,
                                          __m256d s1d, __m256d c2d, __m256d s2d)
{
    __m256 r[8];
    float *row[8];
    tile_rows(x, n, mid, t, r, row);
    first_stages8(r, c1d, s1d, c2d, s2d);
    store_transposed<IN_CACHE>(r, row);
}

} // namespace

// Groups of 64 in lanes; a shorter block takes the portable passes.
VELKOR_AVX2 void fht_first_stages_avx2(float *x, int len, float c1, float s1, float c2, float s2)
{
    if (len < 64) {
        fht_first_stages_portable(x, len, c1, s1, c2, s2);
        return;
    }
    const __m256d c1d = _mm256_set1_pd(c1), s1d = _mm256_set1_pd(s1);
    const __m256d c2d = _mm256_set1_pd(c2), s2d = _mm256_set1_pd(s2);
    for (int g = 0; g < len; g += 64) {
        // Eight groups of eight, one group per lane after the transposition.
        __m256 r[8];
        VELKOR_UNROLL
        for (int i = 0; i < 8; i++)
            r[i] = _mm256_loadu_ps(x + g + 8 * i);
        transpose8(r);
        first_stages8(r, c1d, s1d, c2d, s2d);
        transpose8(r);
        VELKOR_UNROLL
        for (int i = 0; i < 8; i++)
            _mm256_storeu_ps(x + g + 8 * i, r[i]);
    }
}

namespace {

// Up to this count the array lies in the first-level cache (32 KB).
constexpr int TILES_IN_CACHE = 8192;

// The pair of tiles (mid, rmid) through the first stages, each loaded
// before either is stored: rmid's passes formed first, then mid loaded, so
// that only one tile's inputs wait in registers beside the other's results
// (loading both first left eight of them spilled while the first passes
// ran: 5 to 12 % slower at 2^8 to 2^13).
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void reverse_tile_pair(float *x, int n, int mid, int rmid, __m256d c1d,
                                          __m256d s1d, __m256d c2d, __m256d s2d)
{
    __m256 two[8];
    load_tile(x, n, rmid, two);
    __m256 r[8];
    float *row[8];
    tile_rows(x, n, mid, two, r, row);
    first_stages8(r, c1d, s1d, c2d, s2d);
    __m256 one[8];
    load_tile(x, n, mid, one);
    store_transposed<IN_CACHE>(r, row);
    if (rmid != mid)
        tile_first_stages<IN_CACHE>(x, n, rmid, one, c1d, s1d, c2d, s2d);
}

// The low width bits of v in reverse order.
inline int reversed(int v, int width)
{
    int r = 0;
    for (int b = 0; b < width; b++)
        r |= ((v >> b) & 1) << (width - 1 - b);
    return r;
}

// The bits of a tile's middle index at n = 2^m: m less the 3 + 3 of a
// tile's rows and columns.
inline int mid_bits_of(int n)
{
    int m = 0;
    while ((1 << m) < n)
        m++;
    return m - 6;
}

// Every pair of tiles (mid, rev mid) of the reordering through the first
// stages.
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void reverse_tiles(float *x, int n, __m256d c1d, __m256d s1d, __m256d c2d,
                                      __m256d s2d)
{
    const int mid_bits = mid_bits_of(n);
    for (int mid = 0; mid < (1 << mid_bits); mid++) {
        const int rmid = reversed(mid, mid_bits);
        if (rmid < mid)
            continue;
        reverse_tile_pair<IN_CACHE>(x, n, mid, rmid, c1d, s1d, c2d, s2d);
    }
}

// From QUADS_FROM on, the tiles four at a time: those of middle
// bits [a | q | c] for the four a, c of one bit (two 32-byte halves of
// eight cache lines each side by side, two such rows of lines n/16 apart:
// a 16 x 16 tile of whole lines) with their partners [c | rev q | a], the
// four of rev q.  In the order (a, c) = (0, 0), (0, 1), (1, 0), (1, 1)
// each line of both is wholly used within two tile pairs of its first
// touch, where one tile pair at a time left the other half of each
// scattered partner's lines to be fetched again much later.  The tile pairs
// are disjoint, so their order leaves every result as it was.
VELKOR_AVX2_INLINE void reverse_quad(float *x, int n, int q, int rq, int top, __m256d c1d,
                                     __m256d s1d, __m256d c2d, __m256d s2d)
{
    const int mid = q << 1, rmid = rq << 1;
    reverse_tile_pair<false>(x, n, mid, rmid, c1d, s1d, c2d, s2d);
    reverse_tile_pair<false>(x, n, mid | 1, rmid | top, c1d, s1d, c2d, s2d);
    if (rq != q)
        reverse_tile_pair<false>(x, n, mid | top, rmid | 1, c1d, s1d, c2d, s2d);
    reverse_tile_pair<false>(x, n, mid | top | 1, rmid | top | 1, c1d, s1d, c2d, s2d);
}

// From this count on (256 KB) the tiles go four at a time (reverse_quads):
// at 2^14, in the second-level cache, one pair at a time was 5 to 13 %
// faster on arrays not aligned to 32 bytes (the same on aligned ones); at
// 2^16 the two were even, from 2^18 on the quads faster (7 % at 2^18, 20 %
// at 2^20, half the time at 2^22).
constexpr int QUADS_FROM = 1 << 16;

// From this count on (16 MB, past the last-level cache) the reordering
// asks for each quad's lines ahead: measured 1.15 against 1.35 ns an
// element at 2^22, and 10 to 15 % slower than without up to 2^20.
constexpr int QUADS_FETCHED_FROM = 1 << 22;

// Asks for the cache lines of the quads q and rq a quad ahead of their
// loads: the scattered side's lines are not in any stream the hardware
// follows.
VELKOR_AVX2_INLINE void fetch_quad(const float *x, int n, int q, int rq, int top)
{
    const int mids[4] = {q << 1, (q << 1) | top, rq << 1, (rq << 1) | top};
    VELKOR_UNROLL
    for (int i = 0; i < 4; i++) {
        VELKOR_UNROLL
        for (int r = 0; r < 8; r++) {
            const float *line = x + r * (n / 8) + 8 * mids[i];
            _mm_prefetch(reinterpret_cast<const char *>(line), _MM_HINT_T0);
        }
    }
}

// Bits at each end of q whose quads run together (QUAD_RUN_BITS each).
constexpr int QUAD_RUN_BITS = 3;

// Every quad, in blocks: q = [h | g | l] with h and l of t bits, the
// quads of one g (and so their partners, those of rev g) together, l the
// inner loop.  Each side's rows then take 2^t neighbouring lines of a
// page in a block, not one line a visit, pages revisited 2^t times less
// often.  FETCH: each quad's lines asked for a quad ahead (fetch_quad).
template <bool FETCH>
VELKOR_AVX2_INLINE void reverse_quads(float *x, int n, __m256d c1d, __m256d s1d, __m256d c2d,
                                      __m256d s2d)
{
    const int mid_bits = mid_bits_of(n);
    const int q_bits = mid_bits - 2;
    const int top = 1 << (mid_bits - 1);
    const int t = q_bits / 2 < QUAD_RUN_BITS ? q_bits / 2 : QUAD_RUN_BITS;
    const int g_bits = q_bits - 2 * t;
    int pending = -1, rpending = 0; // the quad fetched ahead, run next
    for (int g = 0; g < (1 << g_bits); g++) {
        const int rg = reversed(g, g_bits);
        if (rg < g)
            continue;
        for (int h = 0; h < (1 << t); h++) {
            const int rh = reversed(h, t);
            for (int l = 0; l < (1 << t); l++) {
                const int q = (h << (q_bits - t)) | (g << t) | l;
                const int rq = (reversed(l, t) << (q_bits - t)) | (rg << t) | rh;
                if (rg == g && rq < q)
                    continue; // done as the partner of rq in the same block
                if (!FETCH) {
                    reverse_quad(x, n, q, rq, top, c1d, s1d, c2d, s2d);
                    continue;
                }
                fetch_quad(x, n, q, rq, top);
                if (pending >= 0)
                    reverse_quad(x, n, pending, rpending, top, c1d, s1d, c2d, s2d);
                pending = q;
                rpending = rq;
            }
        }
    }
    if (pending >= 0)
        reverse_quad(x, n, pending, rpending, top, c1d, s1d, c2d, s2d);
}

} // namespace

// The stores of a tile's rows by the array's size (store_transposed).
VELKOR_AVX2 void fht_reverse_first_stages_avx2(float *x, int n, float c1, float s1, float c2,
                                               float s2)
{
    const __m256d c1d = _mm256_set1_pd(c1), s1d = _mm256_set1_pd(s1);
    const __m256d c2d = _mm256_set1_pd(c2), s2d = _mm256_set1_pd(s2);
    if (n <= TILES_IN_CACHE)
        reverse_tiles<true>(x, n, c1d, s1d, c2d, s2d);
    else if (n < QUADS_FROM)
        reverse_tiles<false>(x, n, c1d, s1d, c2d, s2d);
    else if (n < QUADS_FETCHED_FROM)
        reverse_quads<false>(x, n, c1d, s1d, c2d, s2d);
    else
        reverse_quads<true>(x, n, c1d, s1d, c2d, s2d);
}

namespace {

// b c + e s and b s - e c in double, b, e, c and s floats widened: each
// product of two floats is exact in double, so the fused multiply-add of b c
// onto the product e s rounds the very sum that adding the two products
// rounds, and gives the same bits (a NaN's payload aside).  It leaves the
// adders, which the conversions compete for, one operation fewer.
VELKOR_AVX2_FMA_INLINE __m256d product_sum(__m256d b, __m256d c, __m256d e, __m256d s)
{
    return _mm256_fmadd_pd(b, c, _mm256_mul_pd(e, s));
}

VELKOR_AVX2_FMA_INLINE __m256d product_difference(__m256d b, __m256d s, __m256d e, __m256d c)
{
    return _mm256_fmsub_pd(b, s, _mm256_mul_pd(e, c));
}

// Eight butterflies k = k0 .. k0 + 7 of the block at x (half-length h),
// their twiddles in double for k0 .. k0 + 3 (lo) and k0 + 4 .. k0 + 7 (hi),
// in three steps, so that a loop can run them on three groups at once: b
// and e widened (widen8); the twiddle products and their sums in double
// (products8d); the rounding to float, the sums with a and d and the
// stores (finish8).  Every vector of the twiddle products is four floats or
// four doubles, so none of those instructions crosses the halves of a
// 256-bit register: b is widened straight from memory by 128-bit halves, e
// (whose k run down in memory) is reversed within each half before it is
// widened; the sums with a and d and the stores are 256 bits wide, half as
// many: u's halves are joined in k order to meet a, v's in the reverse
// order and then reversed within each half to meet d as it lies in memory.
// The stores go in the order A, B, D, E, so that where the last lane has k
// = h/2 (A = D, B = E) the later stores win.
struct widened8 {
    __m256d b_lo, b_hi, e_lo, e_hi;
};

struct products8 {
    __m256d u_lo, u_hi, v_lo, v_hi;
};

VELKOR_AVX2_INLINE widened8 widen8(const float *x, int h, int k0)
{
    const float *pb = x + h + k0;
    const float *pe = x + 2 * h - k0 - 7;
    return {_mm256_cvtps_pd(_mm_loadu_ps(pb)), _mm256_cvtps_pd(_mm_loadu_ps(pb + 4)),
            _mm256_cvtps_pd(reverse4(_mm_loadu_ps(pe + 4))),
            _mm256_cvtps_pd(reverse4(_mm_loadu_ps(pe)))};
}

VELKOR_AVX2_FMA_INLINE products8 products8d(const widened8 &w, __m256d c_lo, __m256d s_lo,
                                            __m256d c_hi, __m256d s_hi)
{
    return {product_sum(w.b_lo, c_lo, w.e_lo, s_lo), product_sum(w.b_hi, c_hi, w.e_hi, s_hi),
            product_difference(w.b_lo, s_lo, w.e_lo, c_lo),
            product_difference(w.b_hi, s_hi, w.e_hi, c_hi)};
}

VELKOR_AVX2_INLINE void finish8(float *x, int h, int k0, const products8 &p)
{
    float *pa = x + k0;
    float *pb = x + h + k0;
    float *pd = x + h - k0 - 7;
    float *pe = x + 2 * h - k0 - 7;
    const __m256 u = _mm256_set_m128(_mm256_cvtpd_ps(p.u_hi), _mm256_cvtpd_ps(p.u_lo));
    const __m256 vr = _mm256_set_m128(_mm256_cvtpd_ps(p.v_lo), _mm256_cvtpd_ps(p.v_hi));
    const __m256 v = _mm256_shuffle_ps(vr, vr, _MM_SHUFFLE(0, 1, 2, 3));
    const __m256 a = _mm256_loadu_ps(pa);
    const __m256 d = _mm256_loadu_ps(pd);
    _mm256_storeu_ps(pa, _mm256_add_ps(a, u));
    _mm256_storeu_ps(pb, _mm256_sub_ps(a, u));
    _mm256_storeu_ps(pd, _mm256_add_ps(d, v));
    _mm256_storeu_ps(pe, _mm256_sub_ps(d, v));
}

// The whole block of the stage h = 8 (sixteen elements): the butterflies k
// = 0 .. 4 as two 256-bit sums and stores.  The twiddle products of k = 1
// .. 4 are formed four lanes at a time as in products8d; then the block's
// first half L = x[0 .. 7] becomes L + w and its second half L - w, with w
// = (x[8], u1, u2, u3, v4, v3, v2, v1): lane 0 is the butterfly k = 0,
// lanes 1 .. 3 the sums with a, lanes 4 .. 7 those with d (lane 4, where A
// = D and B = E, takes d's, as the later stores of finish8 do).  Every lane
// is the same single float sum as before.  In three steps, as the eight
// butterflies above: b and e widened; the products and their sums; the
// rest.
struct widened4 {
    __m256d b, e;
};

struct products4 {
    __m256d u, v;
};

VELKOR_AVX2_INLINE widened4 widen_block8(const float *x)
{
    return {_mm256_cvtps_pd(_mm_loadu_ps(x + 9)), _mm256_cvtps_pd(reverse4(_mm_loadu_ps(x + 12)))};
}

VELKOR_AVX2_FMA_INLINE products4 products_block8(const widened4 &w, __m256d cd, __m256d sd)
{
    return {product_sum(w.b, cd, w.e, sd), product_difference(w.b, sd, w.e, cd)};
}

VELKOR_AVX2_INLINE void finish_block8(float *x, const products4 &p)
{
    const __m256 lo = _mm256_loadu_ps(x);
    const __m128 hi0 = _mm_loadu_ps(x + 8);
    const __m128 u = _mm256_cvtpd_ps(p.u);
    const __m128 v = _mm256_cvtpd_ps(p.v);
    const __m128 w_lo = _mm_blend_ps(_mm_shuffle_ps(u, u, _MM_SHUFFLE(2, 1, 0, 0)), hi0, 1);
    const __m256 w = _mm256_set_m128(reverse4(v), w_lo);
    _mm256_storeu_ps(x, _mm256_add_ps(lo, w));
    _mm256_storeu_ps(x + 8, _mm256_sub_ps(lo, w));
}

// The stage h = 8 over x[0 .. len), software pipelined as group_blocks.
VELKOR_AVX2_FMA_INLINE void stage8(float *x, int len, __m256d cd, __m256d sd)
{
    widened4 w = widen_block8(x);
    if (len == 16) {
        finish_block8(x, products_block8(w, cd, sd));
        return;
    }
    products4 p = products_block8(w, cd, sd);
    w = widen_block8(x + 16);
    for (int b = 32; b < len; b += 16) {
        finish_block8(x + b - 32, p);
        p = products_block8(w, cd, sd);
        w = widen_block8(x + b);
    }
    finish_block8(x + len - 32, p);
    finish_block8(x + len - 16, products_block8(w, cd, sd));
}

// The butterflies k = 0 of every block of a stage.
VELKOR_AVX2_INLINE void first_butterflies(float *x, int len, int h)
{
    for (int b = 0; b < len; b += 2 * h) {
        const float y0 = x[b];
        const float y1 = x[b + h];
        x[b] = y0 + y1;
        x[b + h] = y0 - y1;
    }
}

// The table entries of butterflies k0 .. k0 + 7 of stage h (k0 = 8 j + 1),
// from the stage layout, widened to double in two halves: the four odd k
// adjacent at stage h (positions h/4 + 4 j on), the two k = 2 mod 4 at stage
// h/2 (h/8 + 2 j on), k0 + 3 at stage h/4 (h/16 + j), and k0 + 7 = 8 (j + 1)
// wherever the odd part of j + 1 puts it.
VELKOR_AVX2_INLINE void stage_entries8(const float *table, int h, int k0, __m256d *lo, __m256d *hi)
{
    const int j = k0 / 8;
    const int t = __builtin_ctz(static_cast<unsigned>(j + 1));
    const __m128 odd = _mm_loadu_ps(table + h / 4 + 4 * j);
    const __m128 two =
        _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double *>(table + h / 8 + 2 * j)));
    const __m128 four = _mm_load_ss(table + h / 16 + j);
    const __m128 rest = _mm_load_ss(table + ((h / 8) >> t) / 4 + (((j + 1) >> t) - 1) / 2);
    const __m128 evens = _mm_unpacklo_ps(two, _mm_unpacklo_ps(four, rest));
    *lo = _mm256_cvtps_pd(_mm_unpacklo_ps(odd, evens));
    *hi = _mm256_cvtps_pd(_mm_unpackhi_ps(odd, evens));
}

// The butterflies k = 1 .. 4 of stage h = 8 have their entries at
// positions 2, 1, 3 and 0.
VELKOR_AVX2_INLINE __m256d stage8_entries(const float *table)
{
    return _mm256_cvtps_pd(_mm_set_ps(table[0], table[3], table[1], table[2]));
}

// The twiddles of eight neighbouring butterflies, k0 .. k0 + 3 (lo) and
// k0 + 4 .. k0 + 7 (hi).
struct twiddles8 {
    __m256d c_lo, s_lo, c_hi, s_hi;
};

// Butterflies k0 .. k0 + 7 of every block of the stage (at least two),
// software pipelined: each step finishes one block, forms the products of
// the next and widens the one after, so that no instruction waits long on
// the one before it.  The blocks are disjoint, so their order does not
// matter.
VELKOR_AVX2_FMA_INLINE void group_blocks(float *x, int len, int h, int k0, const twiddles8 &t)
{
    const int step = 2 * h;
    products8 p = products8d(widen8(x, h, k0), t.c_lo, t.s_lo, t.c_hi, t.s_hi);
    widened8 w = widen8(x + step, h, k0);
    for (int b = 2 * step; b < len; b += step) {
        finish8(x + b - 2 * step, h, k0, p);
        p = products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi);
        w = widen8(x + b, h, k0);
    }
    finish8(x + len - 2 * step, h, k0, p);
    finish8(x + len - step, h, k0, products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi));
}

// Every group k0 = 1, 9, .. h/2 - 7 of a stage: over the blocks as above,
// or where the stage is one block (len = 2h) pipelined over the groups the
// same way (the groups touch disjoint elements, the lane k = h/2 of the
// last group only its own).  group_twiddles(from, h, k0) gives a group's
// twiddles.
template <typename Tables>
VELKOR_AVX2_FMA_INLINE void stage_steps(float *x, int len, int h, const Tables &from)
{
    if (len > 2 * h) {
        for (int k0 = 1; k0 <= h / 2; k0 += 8)
            group_blocks(x, len, h, k0, group_twiddles(from, h, k0));
        return;
    }
    twiddles8 t = group_twiddles(from, h, 1);
    widened8 w = widen8(x, h, 1);
    if (h / 2 == 8) {
        finish8(x, h, 1, products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi));
        return;
    }
    products8 p = products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi);
    t = group_twiddles(from, h, 9);
    w = widen8(x, h, 9);
    for (int k0 = 17; k0 <= h / 2; k0 += 8) {
        finish8(x, h, k0 - 16, p);
        p = products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi);
        t = group_twiddles(from, h, k0);
        w = widen8(x, h, k0);
    }
    finish8(x, h, h / 2 - 15, p);
    finish8(x, h, h / 2 - 7, products8d(w, t.c_lo, t.s_lo, t.c_hi, t.s_hi));
}

// A stage's twiddles from the float tables in the stage layout, gathered
// and widened, and from a plan's widened part of the stage.
struct stage_layout {
    const float *cos_table, *sin_table;
};

struct wide_part {
    const double *twiddles;
};

VELKOR_AVX2_INLINE twiddles8 group_twiddles(const stage_layout &f, int h, int k0)
{
    twiddles8 t;
    stage_entries8(f.cos_table, h, k0, &t.c_lo, &t.c_hi);
    stage_entries8(f.sin_table, h, k0, &t.s_lo, &t.s_hi);
    return t;
}

// Eight neighbouring twiddles from a plan's stage part (fht_tables.h),
// from butterfly k0 on.
VELKOR_AVX2_INLINE twiddles8 wide8(const double *part, int h, int k0)
{
    const double *c = part + fht_wide_pos(k0);
    const double *s = c + fht_wide_sines(h);
    return {_mm256_loadu_pd(c), _mm256_loadu_pd(s), _mm256_loadu_pd(c + 4),
            _mm256_loadu_pd(s + 4)};
}

VELKOR_AVX2_INLINE twiddles8 group_twiddles(const wide_part &f, int h, int k0)
{
    return wide8(f.twiddles, h, k0);
}

} // namespace

// Eight butterflies at a time, so that each chunk's twiddles, gathered and
// widened once, serve every block; the blocks are disjoint, so their order
// does not matter.
VELKOR_AVX2_FMA void fht_stage_avx2(float *x, int len, int h, const float *cos_table,
                                    const float *sin_table)
{
    if (h == 8) {
        stage8(x, len, stage8_entries(cos_table), stage8_entries(sin_table));
        return;
    }
    first_butterflies(x, len, h);
    stage_steps(x, len, h, stage_layout{cos_table, sin_table});
}

// The same stage with the twiddles already widened, in butterfly order
// (fht_tables.h): no gathering and no widening left.
VELKOR_AVX2_FMA void fht_stage_wide_avx2(float *x, int len, int h, const double *twiddles)
{
    if (h == 8) {
        stage8(x, len, _mm256_loadu_pd(twiddles), _mm256_loadu_pd(twiddles + 4));
        return;
    }
    first_butterflies(x, len, h);
    stage_steps(x, len, h, wide_part{twiddles});
}

namespace {

// u = f(b c + e s) and v = f(b s - e c) for four lanes, as in products8d and
// finish8.
VELKOR_AVX2_FMA_INLINE void twiddle4(__m128 b, __m128 e, __m256d c, __m256d s, __m128 *u, __m128 *v)
{
    const __m256d bd = _mm256_cvtps_pd(b);
    const __m256d ed = _mm256_cvtps_pd(e);
    *u = _mm256_cvtpd_ps(product_sum(bd, c, ed, s));
    *v = _mm256_cvtpd_ps(product_difference(bd, s, ed, c));
}

// Two halves of eight butterflies' results joined into vectors: u in lane
// order, v reversed across all eight lanes (the order of the mirror
// elements it is added to).
VELKOR_AVX2_INLINE void join_halves(__m128 u_lo, __m128 u_hi, __m128 v_lo, __m128 v_hi, __m256 *u,
                                    __m256 *v)
{
    *u = _mm256_set_m128(u_hi, u_lo);
    const __m256 vr = _mm256_set_m128(v_lo, v_hi);
    *v = _mm256_shuffle_ps(vr, vr, _MM_SHUFFLE(0, 1, 2, 3));
}

// Stage h and then stage 2h on the thirty-two elements k, h - k, h + k and
// 2h - k (k = k0 .. k0 + 7) of both blocks of stage h in the 4h elements
// at x: the eight butterflies of each block at stage h, then the stage 2h
// butterflies k and h - k, which read exactly those elements, each loaded
// and stored once for the two stages.  Every lane is the operation of
// products8d and finish8, operands and rounding alike.  The stage h results of the
// second block are formed by 128-bit halves, in the order the stage 2h
// products read them (k ascending for k' = k, descending for k' = h - k),
// so they are widened with no instruction that crosses register halves;
// the first block's feed only sums and stay 256 bits wide, in the order of
// memory where they go.  In the last group (k0 + 7 = h/2) lane 7 is the
// butterfly k = h/2, where A = D and B = E: there u is replaced by v, so
// that A and B take d + v and d - v, what the later stores give at stage h;
// then the stage 2h butterfly h/2 is in both sets (k' = k in lane 7, k' = h
// - k in lane 0), formed twice from the same operands, and stored twice,
// the same bits.
// What stage h leaves for stage 2h in the 4h elements of a step: the first
// block's results in the order of memory where they go, the second's by
// halves in the order the products of stage 2h read them.
struct pair_half {
    __m256 A0, B0, D0, E0;
    __m128 A1_lo, A1_hi, E1_lo, E1_hi; // k ascending (k' = k)
    __m128 D1_lo, D1_hi, B1_lo, B1_hi; // k' = h - k ascending
};

template <bool LAST>
VELKOR_AVX2_FMA_INLINE void pair8_first(const float *x, int h, int k0, const twiddles8 &t1,
                                        pair_half *o)
{
    const float *const y = x + 2 * h; // the second block
    // Block 0 at stage h: b from memory, e reversed within its halves.
    __m128 u0_lo, v0_lo, u0_hi, v0_hi;
    twiddle4(_mm_loadu_ps(x + h + k0), reverse4(_mm_loadu_ps(x + 2 * h - k0 - 3)), t1.c_lo,
             t1.s_lo, &u0_lo, &v0_lo);
    twiddle4(_mm_loadu_ps(x + h + k0 + 4), reverse4(_mm_loadu_ps(x + 2 * h - k0 - 7)), t1.c_hi,
             t1.s_hi, &u0_hi, &v0_hi);
    // Block 1 at stage h, by halves, k ascending.
    __m128 u1_lo, v1_lo, u1_hi, v1_hi;
    twiddle4(_mm_loadu_ps(y + h + k0), reverse4(_mm_loadu_ps(y + 2 * h - k0 - 3)), t1.c_lo,
             t1.s_lo, &u1_lo, &v1_lo);
    twiddle4(_mm_loadu_ps(y + h + k0 + 4), reverse4(_mm_loadu_ps(y + 2 * h - k0 - 7)), t1.c_hi,
             t1.s_hi, &u1_hi, &v1_hi);
    if (LAST) {
        u0_hi = _mm_blend_ps(u0_hi, v0_hi, 8);
        u1_hi = _mm_blend_ps(u1_hi, v1_hi, 8);
    }
    __m256 u0, v0;
    join_halves(u0_lo, u0_hi, v0_lo, v0_hi, &u0, &v0);
    const __m256 a0 = _mm256_loadu_ps(x + k0);
    const __m256 d0 = _mm256_loadu_ps(x + h - k0 - 7);
    o->A0 = _mm256_add_ps(a0, u0); // at x + k0
    o->B0 = _mm256_sub_ps(a0, u0); // at x + h + k0
    o->D0 = _mm256_add_ps(d0, v0); // at x + h - k0 - 7
    o->E0 = _mm256_sub_ps(d0, v0); // at x + 2h - k0 - 7
    const __m128 a1_lo = _mm_loadu_ps(y + k0), a1_hi = _mm_loadu_ps(y + k0 + 4);
    const __m128 d1_lo = reverse4(_mm_loadu_ps(y + h - k0 - 3));
    const __m128 d1_hi = reverse4(_mm_loadu_ps(y + h - k0 - 7));
    o->A1_lo = _mm_add_ps(a1_lo, u1_lo);
    o->A1_hi = _mm_add_ps(a1_hi, u1_hi);
    o->E1_lo = _mm_sub_ps(d1_lo, v1_lo);
    o->E1_hi = _mm_sub_ps(d1_hi, v1_hi);
    o->D1_lo = reverse4(_mm_add_ps(d1_hi, v1_hi));
    o->D1_hi = reverse4(_mm_add_ps(d1_lo, v1_lo));
    o->B1_lo = reverse4(_mm_sub_ps(a1_hi, u1_hi));
    o->B1_hi = reverse4(_mm_sub_ps(a1_lo, u1_lo));
}

VELKOR_AVX2_FMA_INLINE void pair8_second(float *x, int h, int k0, const twiddles8 &t2,
                                         const twiddles8 &t3, const pair_half &o)
{
    // Stage 2h, k' = k: a = A0, b = A1, d = E0, e = E1 (b, e k ascending).
    __m128 p_lo, q_lo, p_hi, q_hi;
    twiddle4(o.A1_lo, o.E1_lo, t2.c_lo, t2.s_lo, &p_lo, &q_lo);
    twiddle4(o.A1_hi, o.E1_hi, t2.c_hi, t2.s_hi, &p_hi, &q_hi);
    __m256 p, q;
    join_halves(p_lo, p_hi, q_lo, q_hi, &p, &q);
    // Stage 2h, k' = h - k, from k0' = h - k0 - 7 up: a = D0, b = D1, d =
    // B0, e = B1 (b, e k' ascending, k descending).
    __m128 r_lo, w_lo, r_hi, w_hi;
    twiddle4(o.D1_lo, o.B1_lo, t3.c_lo, t3.s_lo, &r_lo, &w_lo);
    twiddle4(o.D1_hi, o.B1_hi, t3.c_hi, t3.s_hi, &r_hi, &w_hi);
    __m256 r, w;
    join_halves(r_lo, r_hi, w_lo, w_hi, &r, &w);
    _mm256_storeu_ps(x + h - k0 - 7, _mm256_add_ps(o.D0, r));
    _mm256_storeu_ps(x + 3 * h - k0 - 7, _mm256_sub_ps(o.D0, r));
    _mm256_storeu_ps(x + h + k0, _mm256_add_ps(o.B0, w));
    _mm256_storeu_ps(x + 3 * h + k0, _mm256_sub_ps(o.B0, w));
    _mm256_storeu_ps(x + k0, _mm256_add_ps(o.A0, p));
    _mm256_storeu_ps(x + 2 * h + k0, _mm256_sub_ps(o.A0, p));
    _mm256_storeu_ps(x + 2 * h - k0 - 7, _mm256_add_ps(o.E0, q));
    _mm256_storeu_ps(x + 4 * h - k0 - 7, _mm256_sub_ps(o.E0, q));
}

// The butterflies k = 0 of both blocks at stage h and k' = 0 and k' = h at
// stage 2h, which close over the elements 0, h, 2h and 3h of every 4h
// elements; c and s are the twiddles of k' = h (the angle pi_f/2).  At k'
// = h, A = D and B = E, and the stores of d + v and d - v win.
VELKOR_AVX2_INLINE void pair_first(float *x, int len, int h, double c, double s)
{
    for (int b = 0; b < len; b += 4 * h) {
        float *z = x + b;
        const float y0 = z[0] + z[h];
        const float y1 = z[0] - z[h];
        const float y2 = z[2 * h] + z[3 * h];
        const float y3 = z[2 * h] - z[3 * h];
        const double bd = y3;
        const float v = static_cast<float>(bd * s - bd * c);
        z[0] = y0 + y2;
        z[2 * h] = y0 - y2;
        z[h] = y1 + v;
        z[3 * h] = y1 - v;
    }
}

// Every step of stages h and 2h over x[0 .. len): the groups k0 = 1, 9, ..
// h/2 - 7, each over every 4h elements, software pipelined: stage h of one
// step runs beside stage 2h of the step before, which it does not depend
// on, so that the long chain of a step (two twiddle products and four
// conversions deep) overlaps the next one's, across groups too.
// group_twiddles(from, h, k0, t) gathers a group's twiddles where they
// must be gathered, group_twiddle(from, h, k0, t, j) gives them: stage h's
// (j = 0), stage 2h's of k' = k (1) and of k' = h - k (2).
template <typename Tables>
VELKOR_AVX2_FMA_INLINE void pair_steps(float *x, int len, int h, const Tables &from)
{
    twiddles8 t[2][3];
    pair_half half[2];
    int g = 0; // the group's slot in t
    int i = 0; // the step's slot in half
    float *last_x = nullptr;
    int last_k0 = 0, last_g = 0;
    for (int k0 = 1; k0 <= h / 2; k0 += 8, g ^= 1) {
        group_twiddles(from, h, k0, t[g]);
        const bool last_group = k0 + 7 == h / 2;
        for (int b = 0; b < len; b += 4 * h, i ^= 1) {
            if (last_group)
                pair8_first<true>(x + b, h, k0, group_twiddle(from, h, k0, t[g], 0), &half[i]);
            else
                pair8_first<false>(x + b, h, k0, group_twiddle(from, h, k0, t[g], 0), &half[i]);
            if (last_x)
                pair8_second(last_x, h, last_k0, group_twiddle(from, h, last_k0, t[last_g], 1),
                             group_twiddle(from, h, last_k0, t[last_g], 2), half[i ^ 1]);
            last_x = x + b;
            last_k0 = k0;
            last_g = g;
        }
    }
    pair8_second(last_x, h, last_k0, group_twiddle(from, h, last_k0, t[last_g], 1),
                 group_twiddle(from, h, last_k0, t[last_g], 2), half[i ^ 1]);
}

// The table entries of butterflies k0' .. k0' + 7 of stage 2h, k0' = h - k0
// - 7 = 8 m (k0 = 8 j + 1), from the stage layout, widened in two halves:
// the four odd k0' + 1, + 3, + 5, + 7 adjacent at stage 2h (positions h/2 +
// 4 m on), k0' + 2 and + 6 at stage h (h/4 + 2 m on), k0' + 4 at stage h/2
// (h/8 + m), and k0' = 8 m wherever the odd part of m puts it.
VELKOR_AVX2_INLINE void mirror_entries8(const float *table, int h, int k0, __m256d *lo,
                                        __m256d *hi)
{
    const int m = (h - k0 - 7) / 8;
    const int t = __builtin_ctz(static_cast<unsigned>(m));
    const __m128 odd = _mm_loadu_ps(table + h / 2 + 4 * m);
    const __m128 two =
        _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double *>(table + h / 4 + 2 * m)));
    const __m128 four = _mm_load_ss(table + h / 8 + m);
    const __m128 rest = _mm_load_ss(table + ((h / 4) >> t) / 4 + ((m >> t) - 1) / 2);
    const __m128 evens = _mm_unpacklo_ps(_mm_unpacklo_ps(rest, four), two);
    *lo = _mm256_cvtps_pd(_mm_unpacklo_ps(evens, odd));
    *hi = _mm256_cvtps_pd(_mm_unpackhi_ps(evens, odd));
}

// A plan's parts of stages h and 2h.
struct wide_tables {
    const double *stage, *next;
};

// A group's twiddles of a stage pair: stage h's, stage 2h's of k' = k and of
// k' = h - k.
VELKOR_AVX2_INLINE void group_twiddles(const stage_layout &f, int h, int k0, twiddles8 *t)
{
    t[0] = group_twiddles(f, h, k0);
    t[1] = group_twiddles(f, 2 * h, k0);
    mirror_entries8(f.cos_table, h, k0, &t[2].c_lo, &t[2].c_hi);
    mirror_entries8(f.sin_table, h, k0, &t[2].s_lo, &t[2].s_hi);
}

VELKOR_AVX2_INLINE twiddles8 group_twiddle(const stage_layout &, int, int, const twiddles8 *t,
                                           int j)
{
    return t[j];
}

// A plan's are loaded where they are used, straight from the plan: a copy
// on the stack would be twelve more stores a group, through the port the
// conversions take, and above the leaves, where a pair is one span of 4h
// elements, a group is one step.
VELKOR_AVX2_INLINE void group_twiddles(const wide_tables &, int, int, twiddles8 *) {}

VELKOR_AVX2_INLINE twiddles8 group_twiddle(const wide_tables &f, int h, int k0, const twiddles8 *,
                                           int j)
{
    if (j == 0)
        return wide8(f.stage, h, k0);
    return wide8(f.next, 2 * h, j == 1 ? k0 : h - k0 - 7);
}

} // namespace

// Stages h and 2h in one sweep, eight butterflies of each block a step;
// each group's twiddles of both stages, gathered and widened once, serve
// every 4h elements.
VELKOR_AVX2_FMA void fht_stage_pair_avx2(float *x, int len, int h, const float *cos_table,
                                         const float *sin_table)
{
    pair_first(x, len, h, cos_table[0], sin_table[0]);
    pair_steps(x, len, h, stage_layout{cos_table, sin_table});
}

// The same with a plan's widened twiddles: stage h's part, stage 2h's
// right after it.
VELKOR_AVX2_FMA void fht_stage_pair_wide_avx2(float *x, int len, int h, const double *twiddles)
{
    const double *next = twiddles + (fht_wide_stage(2 * h) - fht_wide_stage(h));
    pair_first(x, len, h, next[fht_wide_pos(h)], next[fht_wide_pos(h) + fht_wide_sines(2 * h)]);
    pair_steps(x, len, h, wide_tables{twiddles, next});
}

#endif
