// fht_tables_avx2.cpp - the AVX2 kernels of the radix-2 transform's table
// builder: a run of entries from the polynomials or by angle addition, with
// its upper half mirrored, and the tables' head in one sweep.  Each lane
// decides its entry as the portable builder does (fht_tables.h): the fast
// doubles within the stated bound, any double near a float midpoint handed
// to the exact path, so both give the same floats.  Compiled with target
// attributes and called only when the CPU has AVX2 and FMA.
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

} // namespace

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

#endif
