// fht_avx2.cpp - the AVX2 kernels of the radix-2 transform: the table
// builder (its runs and its head), the first three stages, the general
// butterfly stage and two general stages in one sweep.  Each butterfly lane
// does the operations of the portable code, in the same order and precision
// (the twiddle products in double, rounded once to float; where a product
// is added by a fused multiply-add, the sum it rounds is the same, see
// product_sum), so both give the same bits; the table builder's
// lanes decide each entry as the portable builder does.  Compiled with
// target attributes and called only when the CPU has AVX2 and FMA.
#include "fht_tables.h"
#include "kernels.h"

#if VELKOR_HAVE_AVX2

namespace {

// The table polynomials of fht_tables.h are evaluated with poly8: fused
// multiply-adds, so not the portable code's roundings, but within the same
// error bound, which is all the decision below needs.  The sine's from p =
// poly8(z, SIN_TAYLOR), the cosine's from p = poly8(z, COS_TAYLOR).
VELKOR_AVX2_FMA_INLINE __m256d poly_sin_of(__m256d x, __m256d z, __m256d p)
{
    return _mm256_fmadd_pd(_mm256_mul_pd(x, z), p, x);
}

VELKOR_AVX2_FMA_INLINE __m256d poly_cos_of(__m256d z, __m256d p)
{
    return _mm256_fmadd_pd(z, _mm256_fmsub_pd(p, z, _mm256_set1_pd(0.5)), _mm256_set1_pd(1.0));
}

VELKOR_AVX2_FMA_INLINE __m256d poly_sin(__m256d x, __m256d z)
{
    return poly_sin_of(x, z, poly8(z, SIN_TAYLOR));
}

VELKOR_AVX2_FMA_INLINE __m256d poly_cos(__m256d z)
{
    return poly_cos_of(z, poly8(z, COS_TAYLOR));
}

// All ones in the lanes where both c and s lie far enough from a float
// midpoint (not fht_table_undecided): below is midpoint - margin, span
// 2 margin.
VELKOR_AVX2_INLINE __m256i decided_lanes(__m256d c, __m256d s, __m256i below, __m256i span)
{
    const __m256i low = _mm256_set1_epi64x(static_cast<long long>(FHT_TABLE_LOW_BITS));
    const __m256i dc = _mm256_and_si256(_mm256_sub_epi64(_mm256_castpd_si256(c), below), low);
    const __m256i ds = _mm256_and_si256(_mm256_sub_epi64(_mm256_castpd_si256(s), below), low);
    return _mm256_and_si256(_mm256_cmpgt_epi64(dc, span), _mm256_cmpgt_epi64(ds, span));
}

// The same decision for many vectors at a time, in fewer operations: the
// 29 bits below a float's last place lie in the low 32 bits of a double,
// so the distance of fht_table_undecided is formed in 32-bit lanes, c's
// and s's low halves side by side, and only the smallest of all is
// compared.  midpoint_distance gives the eight distances of c and s
// (below32 midpoint - margin in every 32-bit lane); the entries they come
// from are decided when the least of them, over as many as are gathered
// by _mm256_min_epu32, exceeds 2 margin everywhere (all_decided).
VELKOR_AVX2_INLINE __m256i midpoint_distance(__m256d c, __m256d s, __m256i below32)
{
    const __m256i low = _mm256_set1_epi32(static_cast<int>(FHT_TABLE_LOW_BITS));
    const __m256i halves = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castpd_ps(c), _mm256_castpd_ps(s), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm256_and_si256(_mm256_sub_epi32(halves, below32), low);
}

VELKOR_AVX2_INLINE bool all_decided(__m256i least, __m256i span32)
{
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(least, span32))) == 0xFF;
}

// Nothing gathered yet: the largest distance.
VELKOR_AVX2_INLINE __m256i no_distance()
{
    return _mm256_set1_epi32(-1);
}

// The lanes of c or s (a bit each) whose double lies too near a float
// midpoint.
VELKOR_AVX2_INLINE int undecided_lanes(__m256d c, __m256d s, __m256i below, __m256i span)
{
    return ~_mm256_movemask_pd(_mm256_castsi256_pd(decided_lanes(c, s, below, span))) & 0xF;
}

VELKOR_AVX2_INLINE __m128 reverse4(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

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

// From the tile t of middle bits rev(mid), the groups of middle mid through
// the first stages, stored over their tile: element c of group a is t's
// element (rev c, rev a).  So register c is row rev c, whose lane l holds
// group rev l; the passes work lane by lane, and the stores put each
// group, a column of the registers, at its own row.
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void tile_first_stages(float *x, int n, int mid, const __m256 t[8], __m256d c1d,
                                          __m256d s1d, __m256d c2d, __m256d s2d)
{
    static const int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    __m256 r[8];
    float *row[8];
    VELKOR_UNROLL
    for (int c = 0; c < 8; c++) {
        r[c] = t[rev3[c]];
        row[c] = x + rev3[c] * (n / 8) + 8 * mid;
    }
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

// Every pair of tiles (mid, rev mid) of the reordering through the first
// stages.
template <bool IN_CACHE>
VELKOR_AVX2_INLINE void reverse_tiles(float *x, int n, __m256d c1d, __m256d s1d, __m256d c2d,
                                      __m256d s2d)
{
    int m = 0;
    while ((1 << m) < n)
        m++;
    const int mid_bits = m - 6;
    for (int mid = 0; mid < (1 << mid_bits); mid++) {
        int rmid = 0;
        for (int b = 0; b < mid_bits; b++)
            rmid |= ((mid >> b) & 1) << (mid_bits - 1 - b);
        if (rmid < mid)
            continue;
        __m256 one[8], two[8];
        load_tile(x, n, mid, one);
        load_tile(x, n, rmid, two);
        tile_first_stages<IN_CACHE>(x, n, mid, two, c1d, s1d, c2d, s2d);
        if (rmid != mid)
            tile_first_stages<IN_CACHE>(x, n, rmid, one, c1d, s1d, c2d, s2d);
    }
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
    else
        reverse_tiles<false>(x, n, c1d, s1d, c2d, s2d);
}

namespace {

// The entries at positions at + j of run, for each lane j set in lanes, by
// the exact path.
void exact_lanes(const fht_table_run &run, int at, int lanes)
{
    for (int j = 0; j < 4; j++) {
        if (lanes & (1 << j)) {
            fht_table_run one = run;
            one.cos_out += at + j;
            one.sin_out += at + j;
            one.first = run.first + (at + j) * run.step;
            one.count = 1;
            fht_table_run_exact(one);
        }
    }
}

struct decision {
    __m256i below; // midpoint - margin
    __m256i span;  // 2 margin
    __m256i below32, span32; // the same in 32-bit lanes
};

VELKOR_AVX2_INLINE decision decision_of(std::uint64_t margin)
{
    return {_mm256_set1_epi64x(static_cast<long long>(FHT_TABLE_MIDPOINT - margin)),
            _mm256_set1_epi64x(static_cast<long long>(2 * margin)),
            _mm256_set1_epi32(static_cast<int>(FHT_TABLE_MIDPOINT - margin)),
            _mm256_set1_epi32(static_cast<int>(2 * margin))};
}

// Every entry of run from the polynomials (fht_tables.h).
VELKOR_AVX2_FMA void table_run_polynomials(const fht_table_run &run)
{
    const __m256d unit = _mm256_set1_pd(2.0 * static_cast<double>(run.pi_f) / run.n);
    const double step = run.step;
    const __m256d lane = _mm256_set_pd(3.0 * step, 2.0 * step, step, 0.0);
    const decision dec = decision_of(run.margin);
    // A last group of fewer than four computes all four lanes and keeps its
    // own: the lanes past the run take finite angles and are dropped.
    for (int i = 0; i < run.count; i += 4) {
        const int lanes = run.count - i < 4 ? run.count - i : 4;
        const int base = run.first + i * run.step;
        const __m256d t = _mm256_mul_pd(_mm256_add_pd(_mm256_set1_pd(base), lane), unit);
        __m256d c, s;
        if (run.reduced) {
            const __m256d r = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(HALF_PI_HI), t),
                                            _mm256_set1_pd(HALF_PI_MID));
            const __m256d z = _mm256_mul_pd(r, r);
            c = poly_sin(r, z);
            s = poly_cos(z);
        } else {
            const __m256d z = _mm256_mul_pd(t, t);
            c = poly_cos(z);
            s = poly_sin(t, z);
        }
        if (lanes == 4) {
            _mm_storeu_ps(run.cos_out + i, _mm256_cvtpd_ps(c));
            _mm_storeu_ps(run.sin_out + i, _mm256_cvtpd_ps(s));
        } else {
            float cv[4], sv[4];
            _mm_storeu_ps(cv, _mm256_cvtpd_ps(c));
            _mm_storeu_ps(sv, _mm256_cvtpd_ps(s));
            for (int j = 0; j < lanes; j++) {
                run.cos_out[i + j] = cv[j];
                run.sin_out[i + j] = sv[j];
            }
        }
        const int doubt = undecided_lanes(c, s, dec.below, dec.span) & ((1 << lanes) - 1);
        if (doubt)
            exact_lanes(run, i, doubt);
    }
}

// Four blocks of the angle addition, one base angle a lane (a last group
// of fewer blocks computes all four bases and uses its own).
constexpr int TABLE_GROUP = 4 * FHT_TABLE_BLOCK;

// The shortest run the angle addition takes: below it the offsets' own
// polynomials would cost more than they save.
constexpr int TABLE_LEAST = 2 * FHT_TABLE_BLOCK;

// cos(b + j d) and sin(b + j d) from the cosine p and sine q of b and
// those of j d: one product rounded and one fused multiply-add each.
VELKOR_AVX2_FMA_INLINE void add_angles(__m256d p, __m256d q, __m256d oc, __m256d os, __m256d *x,
                                       __m256d *y)
{
    *x = _mm256_fmsub_pd(p, oc, _mm256_mul_pd(q, os));
    *y = _mm256_fmadd_pd(q, oc, _mm256_mul_pd(p, os));
}

// Where the head and the mirrored runs take a stage's upper half from its
// lower one (fht_tables.h): delta = pi/2 - pi_f/2, its cosine and sine,
// whether delta is small enough for the head's bound (|delta| <= pi_f /
// 1024), and for the mirrored runs' bound at every stage of the head (at
// most a sixteenth of the smallest angle, pi_f / 128), where the whole head
// can take its stages 64 and 128 by angle addition (head_whole).
struct head_mirror {
    double delta;
    __m256d cos_delta, sin_delta;
    bool usable, added;
};

VELKOR_AVX2_INLINE head_mirror head_mirror_of(float pi_f)
{
    // The first difference is exact (Sterbenz).  The series' terms in
    // delta^4 and delta^5 are far below the last place for the library's
    // pi_f (and then change nothing, being added last), but not where
    // |delta| nears pi_f / 1024 (delta^4 / 24 there some 5000 units of
    // 2^-53); the next terms are below a hundredth of a unit throughout.
    const double delta = (HALF_PI_HI - 0.5 * static_cast<double>(pi_f)) + HALF_PI_MID;
    const double d2 = delta * delta;
    const double cos_delta = (1.0 - 0.5 * d2) + d2 * d2 / 24.0;
    const double sin_delta = (delta - delta * (d2 / 6.0)) + delta * (d2 * d2 / 120.0);
    return {delta, _mm256_set1_pd(cos_delta), _mm256_set1_pd(sin_delta),
            std::fabs(delta) <= static_cast<double>(pi_f) / 1024,
            16 * std::fabs(delta) <= static_cast<double>(pi_f) / (FHT_TABLE_HEAD_END / 2)};
}

// The lanes of four positions in the reverse order.
VELKOR_AVX2_INLINE __m256d reverse4d(__m256d v)
{
    return _mm256_permute4x64_pd(v, _MM_SHUFFLE(0, 1, 2, 3));
}

// The upper entries of four lower ones (cosines c, sines s, k' ascending),
// lane for lane: k = g/2 - k' descending, each cosine sin(t' + delta) and
// sine cos(t' + delta) by angle addition (fht_tables.h).
VELKOR_AVX2_FMA_INLINE void mirror_values(__m256d c, __m256d s, const head_mirror &m, __m256d *uc,
                                          __m256d *us)
{
    *uc = _mm256_fmadd_pd(s, m.cos_delta, _mm256_mul_pd(c, m.sin_delta));
    *us = _mm256_fmsub_pd(c, m.cos_delta, _mm256_mul_pd(s, m.sin_delta));
}

// The lanes set in lanes, in the reverse order.
inline int reverse_lanes(int lanes)
{
    return ((lanes & 1) << 3) | ((lanes & 2) << 1) | ((lanes & 4) >> 1) | ((lanes & 8) >> 3);
}

// The cosines p and sines q of the bases of the four blocks from entry i of
// run (lanes past the run take finite angles); false when a base r of the
// reduced range is negative.
VELKOR_AVX2_FMA_INLINE bool group_bases(const fht_table_run &run, int i, double unit, int base_at,
                                        __m256d block_lanes, __m256d *p, __m256d *q)
{
    const __m256d t = _mm256_mul_pd(
        _mm256_add_pd(_mm256_set1_pd(run.first + (i + base_at) * run.step), block_lanes),
        _mm256_set1_pd(unit));
    const int blocks = run.count - i < TABLE_GROUP ? (run.count - i) / FHT_TABLE_BLOCK : 4;
    if (run.reduced) {
        const __m256d r = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(HALF_PI_HI), t),
                                        _mm256_set1_pd(HALF_PI_MID));
        const __m256d z = _mm256_mul_pd(r, r);
        *p = poly_cos(z);
        *q = poly_sin(r, z);
        return (_mm256_movemask_pd(r) & ((1 << blocks) - 1)) == 0;
    }
    const __m256d z = _mm256_mul_pd(t, t);
    *p = poly_cos(z);
    *q = poly_sin(t, z);
    return true;
}

} // namespace

// Runs of whole groups by angle addition from the polynomials' values at
// each block's base and at the run's offsets (fht_tables.h), shorter runs
// and blocks of negative r by the polynomials.
VELKOR_AVX2_FMA void fht_table_run_avx2(const fht_table_run &run)
{
    const double unit = 2.0 * static_cast<double>(run.pi_f) / run.n;
    const head_mirror m = head_mirror_of(run.pi_f);
    // A mirrored run takes its upper half from its lower one (fht_tables.h)
    // where delta is at most a sixteenth of the run's smallest angle.
    const bool mirror = run.mirrored && run.count % FHT_TABLE_BLOCK == 0 &&
                        run.count >= TABLE_LEAST && 16 * std::fabs(m.delta) <= run.first * unit;
    if (run.mirrored && !mirror) {
        fht_table_run_avx2(fht_table_lower_half(run));
        fht_table_run_avx2(fht_table_upper_half(run));
        return;
    }
    if (run.count % FHT_TABLE_BLOCK != 0 || run.count < TABLE_LEAST) {
        table_run_polynomials(run);
        return;
    }
    const fht_table_run upper = fht_table_upper_half(run);
    // The offsets j d, exact (j below 2^4, d a float times a power of two):
    // ascending for the blocks below pi_f/4, descending above it, where the
    // base is the block's last entry.
    const __m256d d = _mm256_set1_pd(run.step * unit);
    const __m256d ascending = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    __m256d off_cos[FHT_TABLE_BLOCK / 4], off_sin[FHT_TABLE_BLOCK / 4];
    for (int v = 0; v < FHT_TABLE_BLOCK / 4; v++) {
        const __m256d j =
            run.reduced ? _mm256_sub_pd(_mm256_set1_pd(FHT_TABLE_BLOCK - 1.0 - 4 * v), ascending)
                        : _mm256_add_pd(_mm256_set1_pd(4.0 * v), ascending);
        const __m256d a = _mm256_mul_pd(j, d);
        const __m256d z = _mm256_mul_pd(a, a);
        off_cos[v] = poly_cos(z);
        off_sin[v] = poly_sin(a, z);
    }
    const int base_at = run.reduced ? FHT_TABLE_BLOCK - 1 : 0;
    const __m256d block_lanes =
        _mm256_mul_pd(ascending, _mm256_set1_pd(static_cast<double>(FHT_TABLE_BLOCK) * run.step));
    const decision dec = decision_of(run.margin);
    // x = cos(b + j d), y = sin(b + j d) (add_angles): below pi_f/4 the
    // entry's cosine and sine, above it (b and j d in r) its sine and
    // cosine.  In locals, so that the stores are not taken to change them.
    float *const x_out = run.reduced ? run.sin_out : run.cos_out;
    float *const y_out = run.reduced ? run.cos_out : run.sin_out;
    __m256d p, q;
    bool whole = group_bases(run, 0, unit, base_at, block_lanes, &p, &q);
    for (int i = 0; i < run.count; i += TABLE_GROUP) {
        const int blocks = run.count - i < TABLE_GROUP ? (run.count - i) / FHT_TABLE_BLOCK : 4;
        alignas(32) double pb[4], qb[4];
        _mm256_store_pd(pb, p);
        _mm256_store_pd(qb, q);
        const bool this_whole = whole;
        // The next group's bases while this group is formed: their
        // polynomials' latency would otherwise stand before its first block.
        if (i + TABLE_GROUP < run.count)
            whole = group_bases(run, i + TABLE_GROUP, unit, base_at, block_lanes, &p, &q);
        if (!this_whole) {
            fht_table_run part = run;
            part.cos_out += i;
            part.sin_out += i;
            part.first = run.first + i * run.step;
            part.count = blocks * FHT_TABLE_BLOCK;
            table_run_polynomials(part);
            continue;
        }
        for (int l = 0; l < blocks; l++) {
            const __m256d pl = _mm256_broadcast_sd(pb + l);
            const __m256d ql = _mm256_broadcast_sd(qb + l);
            const int at = i + l * FHT_TABLE_BLOCK;
            __m256i least = no_distance();
            VELKOR_UNROLL
            for (int v = 0; v < FHT_TABLE_BLOCK / 4; v++) {
                __m256d x, y;
                add_angles(pl, ql, off_cos[v], off_sin[v], &x, &y);
                _mm_storeu_ps(x_out + at + 4 * v, _mm256_cvtpd_ps(x));
                _mm_storeu_ps(y_out + at + 4 * v, _mm256_cvtpd_ps(y));
                least = _mm256_min_epu32(least, midpoint_distance(x, y, dec.below32));
                if (mirror) {
                    // The upper entries lane for lane, reversed as floats
                    // (within 128 bits) to their ascending places.
                    __m256d uc, us;
                    mirror_values(x, y, m, &uc, &us);
                    const int up = run.count - at - 4 * v - 4;
                    _mm_storeu_ps(upper.cos_out + up, reverse4(_mm256_cvtpd_ps(uc)));
                    _mm_storeu_ps(upper.sin_out + up, reverse4(_mm256_cvtpd_ps(us)));
                    least = _mm256_min_epu32(least, midpoint_distance(uc, us, dec.below32));
                }
            }
            if (!all_decided(least, dec.span32)) {
                // Rare: find the undecided entries again, vector by vector.
                for (int v = 0; v < FHT_TABLE_BLOCK / 4; v++) {
                    __m256d x, y;
                    add_angles(pl, ql, off_cos[v], off_sin[v], &x, &y);
                    exact_lanes(run, at + 4 * v, undecided_lanes(x, y, dec.below, dec.span));
                    if (mirror) {
                        __m256d uc, us;
                        mirror_values(x, y, m, &uc, &us);
                        exact_lanes(upper, run.count - at - 4 * v - 4,
                                    reverse_lanes(undecided_lanes(uc, us, dec.below, dec.span)));
                    }
                }
            }
        }
    }
}

namespace {

// A group of four of the head's positions: the first p, their fractions f
// (the angles f pi_f) and their cosines c and sines s as doubles.
struct head_group {
    int p;
    __m256d f, c, s;
};

// The head's groups of four positions.
constexpr int HEAD_GROUPS = FHT_TABLE_HEAD / 4;

// How many groups' polynomials are evaluated side by side.  One group's
// chain of dependent operations alone left the units waiting on it (8
// cycles an entry, its operations needing about 2): the steps of three
// groups interleaved overlap their latencies.
constexpr int HEAD_BATCH = 3;

// The fraction f of each of the head's positions (its angle f pi_f):
// position 0 holds 1/2, positions g/4 .. g/2 - 1 the odd k of stage g, k /
// g ascending; every one exact.
struct head_fractions {
    alignas(32) double of[FHT_TABLE_HEAD];
};

constexpr head_fractions make_head_fractions()
{
    head_fractions h = {};
    h.of[0] = 0.5;
    for (int g = 4; g / 4 < FHT_TABLE_HEAD; g *= 2)
        for (int p = g / 4; p < g / 2; p++)
            h.of[p] = (2.0 * (p - g / 4) + 1) / g;
    return h;
}

constexpr head_fractions HEAD_FRACTIONS = make_head_fractions();

// Where the mirror is usable, the head's groups from the polynomials, by
// their first positions: the first eight positions (the stages up to 16,
// whose groups hold angles on both sides of pi_f/4), then the lower half of
// each stage g from 32 on (k <= g/4, positions g/4 .. 3g/8 - 1).  The
// upper half of each such stage is formed from its lower half: entry k
// there is entry k' = g/2 - k below with r = t' + delta, so its cosine is
// sin(t' + delta) and its sine cos(t' + delta), by angle addition from the
// lower entry's doubles, the group of k' = g/2 - k's reversed: the mirrored
// groups by their first positions and the lower group each is formed from.
// Both lists by stage, so that a shorter table's groups are their first
// ones.
constexpr int HEAD_LOWER[] = {0, 4, 8, 16, 20, 32, 36, 40, 44};

struct head_upper {
    int p, from;
};

constexpr head_upper HEAD_UPPER[] = {{12, 2}, {28, 3}, {24, 4}, {60, 5},
                                     {56, 6}, {52, 7}, {48, 8}};

// The head's groups, the cosines and sines left to head_values: the groups
// from the polynomials lower[0 .. *lowers) and the mirrored ones upper[0 ..
// *uppers), upper[i] formed from lower[from[i]]: as HEAD_LOWER and
// HEAD_UPPER where m.usable, otherwise every group of positions from the
// polynomials.
VELKOR_AVX2_INLINE void head_layout(int n, const head_mirror &m, head_group *lower, int *lowers,
                                    head_group *upper, int *from, int *uppers)
{
    const int count = n / 4 < FHT_TABLE_HEAD ? n / 4 : FHT_TABLE_HEAD;
    int nl = 0, nu = 0;
    if (!m.usable) {
        for (int p = 0; p < count; p += 4) {
            lower[nl].p = p;
            lower[nl++].f = _mm256_load_pd(HEAD_FRACTIONS.of + p);
        }
    } else {
        for (int p : HEAD_LOWER)
            if (p < count) {
                lower[nl].p = p;
                lower[nl++].f = _mm256_load_pd(HEAD_FRACTIONS.of + p);
            }
        for (const head_upper &u : HEAD_UPPER)
            if (u.p < count) {
                upper[nu].p = u.p;
                upper[nu].f = _mm256_load_pd(HEAD_FRACTIONS.of + u.p);
                from[nu++] = u.from;
            }
    }
    *lowers = nl;
    *uppers = nu;
}

// The cosines c and sines s of B groups at their fractions f: t
// = f pi_f, exact and so the double the runs form from K; above pi_f/4 (f >
// 1/4) the lane takes r = pi/2 - t and the polynomials' roles swap, as in a
// reduced run.  Both polynomials (poly_sin, poly_cos: the same operations)
// are evaluated in every lane either way, so the choice costs three
// blends.  Each step is taken for all the groups before the next.
template <int B>
VELKOR_AVX2_FMA_INLINE void head_values(head_group *g, __m256d pi_fd)
{
    const int b = B;
    __m256d a[B], red[B], z[B], z2[B], z4[B];
#pragma GCC unroll 4
    for (int i = 0; i < b; i++) {
        const __m256d t = _mm256_mul_pd(g[i].f, pi_fd);
        red[i] = _mm256_cmp_pd(g[i].f, _mm256_set1_pd(0.25), _CMP_GT_OQ);
        const __m256d r = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(HALF_PI_HI), t),
                                        _mm256_set1_pd(HALF_PI_MID));
        a[i] = _mm256_blendv_pd(t, r, red[i]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < b; i++)
        z[i] = _mm256_mul_pd(a[i], a[i]);
#pragma GCC unroll 4
    for (int i = 0; i < b; i++)
        z2[i] = _mm256_mul_pd(z[i], z[i]);
#pragma GCC unroll 4
    for (int i = 0; i < b; i++)
        z4[i] = _mm256_mul_pd(z2[i], z2[i]);
    __m256d ps[B], pc[B];
#pragma GCC unroll 4
    for (int i = 0; i < b; i++) {
        ps[i] = poly8_of_powers(z[i], z2[i], z4[i], SIN_TAYLOR);
        pc[i] = poly8_of_powers(z[i], z2[i], z4[i], COS_TAYLOR);
    }
#pragma GCC unroll 4
    for (int i = 0; i < b; i++) {
        ps[i] = poly_sin_of(a[i], z[i], ps[i]);
        pc[i] = poly_cos_of(z[i], pc[i]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < b; i++) {
        g[i].c = _mm256_blendv_pd(pc[i], ps[i], red[i]);
        g[i].s = _mm256_blendv_pd(ps[i], pc[i], red[i]);
    }
}

// Every group of the head (head_layout), its cosines and sines formed, the
// same doubles on every call; the groups in all[0 .. return value).
VELKOR_AVX2_FMA_INLINE int head_groups(int n, float pi_f, const head_mirror &m, head_group *all)
{
    head_group upper[HEAD_GROUPS];
    int from[HEAD_GROUPS];
    int lowers, uppers;
    // Room for a last batch past the groups: its lanes take finite angles.
    head_layout(n, m, all, &lowers, upper, from, &uppers);
    for (int i = lowers; i < lowers + HEAD_BATCH - 1; i++)
        all[i].f = _mm256_load_pd(HEAD_FRACTIONS.of);
    const __m256d pi_fd = _mm256_set1_pd(pi_f);
    for (int i = 0; i < lowers; i += HEAD_BATCH)
        head_values<HEAD_BATCH>(all + i, pi_fd);
    for (int i = 0; i < uppers; i++) {
        const head_group &l = all[from[i]];
        head_group &u = all[lowers + i];
        u.p = upper[i].p;
        u.f = upper[i].f;
        mirror_values(reverse4d(l.c), reverse4d(l.s), m, &u.c, &u.s);
    }
    return lowers + uppers;
}

// The fractions of the offsets d, 2 d and 3 d of head_whole (and 4 d,
// not used).
constexpr double HEAD_OFFSETS[4] = {1.0 / 128, 2.0 / 128, 3.0 / 128, 4.0 / 128};

// The floats of a and b into at[0 .. 7], a's lanes and b's alternating:
// ascending from at where up is set, descending from at + 7 otherwise.
VELKOR_AVX2_INLINE void store_alternating(float *at, __m256d a, __m256d b, bool up)
{
    const __m128 fa = _mm256_cvtpd_ps(a);
    const __m128 fb = _mm256_cvtpd_ps(b);
    const __m128 lo = _mm_unpacklo_ps(fa, fb);
    const __m128 hi = _mm_unpackhi_ps(fa, fb);
    if (up) {
        _mm_storeu_ps(at, lo);
        _mm_storeu_ps(at + 4, hi);
    } else {
        _mm_storeu_ps(at + 4, reverse4(lo));
        _mm_storeu_ps(at, reverse4(hi));
    }
}

// The floats of v0 .. v3 into at[0 .. 15]: lane j of vi at 4 j + i where
// up is set, at 15 - (4 j + i) otherwise.
VELKOR_AVX2_INLINE void store_transposed4(float *at, __m256d v0, __m256d v1, __m256d v2,
                                          __m256d v3, bool up)
{
    __m128 r0 = _mm256_cvtpd_ps(v0), r1 = _mm256_cvtpd_ps(v1);
    __m128 r2 = _mm256_cvtpd_ps(v2), r3 = _mm256_cvtpd_ps(v3);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    if (up) {
        _mm_storeu_ps(at, r0);
        _mm_storeu_ps(at + 4, r1);
        _mm_storeu_ps(at + 8, r2);
        _mm_storeu_ps(at + 12, r3);
    } else {
        _mm_storeu_ps(at + 12, reverse4(r0));
        _mm_storeu_ps(at + 8, reverse4(r1));
        _mm_storeu_ps(at + 4, reverse4(r2));
        _mm_storeu_ps(at, reverse4(r3));
    }
}

// Lane j of v in every lane.
template <int J>
VELKOR_AVX2_INLINE __m256d lane_of(__m256d v)
{
    return _mm256_permute4x64_pd(v, J * 0x55);
}

// The cosines c and sines s of a stage's vectors, and the least distance
// of all of them from a float midpoint gathered (midpoint_distance).
struct head_pair {
    __m256d c, s;
};

VELKOR_AVX2_INLINE __m256i gather_least(__m256i least, const head_pair *v, int count,
                                        __m256i below32)
{
    for (int i = 0; i < count; i++)
        least = _mm256_min_epu32(least, midpoint_distance(v[i].c, v[i].s, below32));
    return least;
}

// The whole head (n >= 256) where m.added, with the polynomials for four
// groups only (g): the first eight positions as head_groups takes them,
// stage 32's lower half (k = 1, 3, 5, 7: the angles m d, d = pi_f / 128,
// of m = 4, 12, 20, 28) and the offsets d, 2 d and 3 d.  Stage 64's lower
// half (m = 2, 6, .. 30) is stage 32's lower half plus and minus 2 d, stage
// 128's (m = 1, 3, .. 31) the same plus and minus d and 3 d, by angle
// addition (add_angles; minus: the sine of the offset negated), except m =
// 1 and 2, where the base is not much larger than the offset, which are
// the offsets' own values (fht_tables.h bounds the rest).  Each longer
// stage's upper half is mirrored from its lower half lane for lane.  v[0
// .. 1]: stage 32's upper half and its lower half; v[2 .. 5]: stage 64, m =
// 2, 10, 18, 26 and 6, 14, 22, 30, then their upper entries lane for lane;
// v[6 .. 13]: stage 128, m = 1, 9, 17, 25; 3, 11, 19, 27; 5, 13, 21, 29;
// 7, 15, 23, 31; then their upper entries.
constexpr int HEAD_WHOLE = 14;

VELKOR_AVX2_FMA_INLINE void head_whole_values(float pi_f, const head_mirror &m, head_group *g,
                                              head_pair *v)
{
    for (int i = 0; i < 3; i++)
        g[i].f = _mm256_load_pd(HEAD_FRACTIONS.of + 4 * i);
    g[3].f = _mm256_loadu_pd(HEAD_OFFSETS);
    head_values<4>(g, _mm256_set1_pd(pi_f));
    const head_group &a = g[2], &off = g[3];
    const head_pair d1 = {lane_of<0>(off.c), lane_of<0>(off.s)};
    const head_pair d2 = {lane_of<1>(off.c), lane_of<1>(off.s)};
    const head_pair d3 = {lane_of<2>(off.c), lane_of<2>(off.s)};
    const __m256d zero = _mm256_setzero_pd();
    mirror_values(reverse4d(a.c), reverse4d(a.s), m, &v[0].c, &v[0].s);
    v[1] = {a.c, a.s};
    add_angles(a.c, a.s, d2.c, _mm256_sub_pd(zero, d2.s), &v[2].c, &v[2].s);
    v[2] = {_mm256_blend_pd(v[2].c, d2.c, 1), _mm256_blend_pd(v[2].s, d2.s, 1)};
    add_angles(a.c, a.s, d2.c, d2.s, &v[3].c, &v[3].s);
    add_angles(a.c, a.s, d3.c, _mm256_sub_pd(zero, d3.s), &v[6].c, &v[6].s);
    v[6] = {_mm256_blend_pd(v[6].c, d1.c, 1), _mm256_blend_pd(v[6].s, d1.s, 1)};
    add_angles(a.c, a.s, d1.c, _mm256_sub_pd(zero, d1.s), &v[7].c, &v[7].s);
    add_angles(a.c, a.s, d1.c, d1.s, &v[8].c, &v[8].s);
    add_angles(a.c, a.s, d3.c, d3.s, &v[9].c, &v[9].s);
    for (int i = 0; i < 2; i++)
        mirror_values(v[2 + i].c, v[2 + i].s, m, &v[4 + i].c, &v[4 + i].s);
    for (int i = 0; i < 4; i++)
        mirror_values(v[6 + i].c, v[6 + i].s, m, &v[10 + i].c, &v[10 + i].s);
}

// The whole head by head_whole_values: its floats stored, and false when
// some entry is undecided (rare), which the caller then leaves to
// head_groups.
VELKOR_AVX2_FMA bool head_whole(float *cos_table, float *sin_table, float pi_f,
                                const head_mirror &m, const decision &dec)
{
    head_group g[4];
    head_pair v[HEAD_WHOLE];
    head_whole_values(pi_f, m, g, v);
    for (int i = 0; i < 2; i++) {
        _mm_storeu_ps(cos_table + 4 * i, _mm256_cvtpd_ps(g[i].c));
        _mm_storeu_ps(sin_table + 4 * i, _mm256_cvtpd_ps(g[i].s));
    }
    const int q = FHT_TABLE_HEAD / 4; // where stage 64 starts
    _mm_storeu_ps(cos_table + q / 2, _mm256_cvtpd_ps(v[1].c));
    _mm_storeu_ps(sin_table + q / 2, _mm256_cvtpd_ps(v[1].s));
    _mm_storeu_ps(cos_table + q / 2 + 4, _mm256_cvtpd_ps(v[0].c));
    _mm_storeu_ps(sin_table + q / 2 + 4, _mm256_cvtpd_ps(v[0].s));
    store_alternating(cos_table + q, v[2].c, v[3].c, true);
    store_alternating(sin_table + q, v[2].s, v[3].s, true);
    store_alternating(cos_table + q + 8, v[4].c, v[5].c, false);
    store_alternating(sin_table + q + 8, v[4].s, v[5].s, false);
    store_transposed4(cos_table + 2 * q, v[6].c, v[7].c, v[8].c, v[9].c, true);
    store_transposed4(sin_table + 2 * q, v[6].s, v[7].s, v[8].s, v[9].s, true);
    store_transposed4(cos_table + 3 * q, v[10].c, v[11].c, v[12].c, v[13].c, false);
    store_transposed4(sin_table + 3 * q, v[10].s, v[11].s, v[12].s, v[13].s, false);

    __m256i least = no_distance();
    for (int i = 0; i < 2; i++)
        least = _mm256_min_epu32(least, midpoint_distance(g[i].c, g[i].s, dec.below32));
    least = gather_least(least, v, HEAD_WHOLE, dec.below32);
    return all_decided(least, dec.span32);
}

// The entries of the lanes set in lanes of the head's positions p .. p + 3
// at fractions f by the exact path: K = f n / 2, an integer (g <= n / 2).
VELKOR_AVX2 void head_exact_lanes(float *cos_table, float *sin_table, int n, float pi_f, int p,
                                  __m256d f, int lanes)
{
    alignas(32) double fj[4];
    _mm256_store_pd(fj, f);
    for (int j = 0; j < 4; j++)
        if (lanes & (1 << j))
            fht_table_run_exact(fht_table_run{cos_table + p + j, sin_table + p + j, n, pi_f,
                                              static_cast<int>(fj[j] * (n / 2)), 1, 1, fj[j] > 0.25,
                                              FHT_TABLE_MARGIN});
}

} // namespace

// The head of the tables (fht_tables.h) in one sweep, four positions at a
// time, with no branch a group: the lanes' decisions are gathered over the
// sweep, and only when one of them is undecided (rare) are the groups gone
// through again to hand those lanes to the exact path.
VELKOR_AVX2_FMA void fht_table_head_avx2(float *cos_table, float *sin_table, int n, float pi_f,
                                         std::uint64_t margin)
{
    const int count = n / 4 < FHT_TABLE_HEAD ? n / 4 : FHT_TABLE_HEAD;
    const head_mirror mirror = head_mirror_of(pi_f);
    const decision dec = decision_of(margin);
    if (count == FHT_TABLE_HEAD && mirror.usable && mirror.added &&
        head_whole(cos_table, sin_table, pi_f, mirror, dec))
        return;
    head_group all[HEAD_GROUPS + HEAD_BATCH - 1];
    const int groups = head_groups(n, pi_f, mirror, all);
    if (count < 4) {
        // n = 4, 8: only the lanes of the positions there are.
        float cv[4], sv[4];
        _mm_storeu_ps(cv, _mm256_cvtpd_ps(all[0].c));
        _mm_storeu_ps(sv, _mm256_cvtpd_ps(all[0].s));
        for (int j = 0; j < count; j++) {
            cos_table[j] = cv[j];
            sin_table[j] = sv[j];
        }
        const int doubt = undecided_lanes(all[0].c, all[0].s, dec.below, dec.span) &
                          ((1 << count) - 1);
        if (doubt)
            head_exact_lanes(cos_table, sin_table, n, pi_f, 0, all[0].f, doubt);
        return;
    }
    __m256i least = no_distance();
    for (int i = 0; i < groups; i++) {
        _mm_storeu_ps(cos_table + all[i].p, _mm256_cvtpd_ps(all[i].c));
        _mm_storeu_ps(sin_table + all[i].p, _mm256_cvtpd_ps(all[i].s));
        least = _mm256_min_epu32(least, midpoint_distance(all[i].c, all[i].s, dec.below32));
    }
    if (all_decided(least, dec.span32))
        return;
    for (int i = 0; i < groups; i++) {
        const int doubt = undecided_lanes(all[i].c, all[i].s, dec.below, dec.span);
        if (doubt)
            head_exact_lanes(cos_table, sin_table, n, pi_f, all[i].p, all[i].f, doubt);
    }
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
