// fht_tables.h - the cosine and sine tables of the radix-2 transform, built
// without one libm call per entry yet equal, entry for entry, to the double
// cosine and sine of each angle rounded to float.
//
// The tables hold the cosine and the sine of t = 2 pi_f K / n for K = 1 ..
// n/4, formed in double (exact, n being a power of two), each rounded to
// float: f(cos t) and f(sin t), cos and sin being the correctly rounded
// double functions (and so the C library's, wherever it rounds correctly).
//
// Layout: stage h of the transform needs, for k = 1 .. h/2, the entries of
// pi_f k / h; those with odd k are new at that stage, the others are the
// entries of stage h/2.  So the table is laid out by stage: position 0 holds
// the angle pi_f/2, then for g = 4, 8, .. n/2 the entries of the odd k of
// stage g in ascending order, at positions g/4 .. g/2 - 1.  Stage h's
// entries are then the first h/2 positions, packed, and entry k of stage h
// sits at fht_table_pos(k, h).
//
// The fast path evaluates each cosine and sine with a Taylor polynomial in
// double: for t <= pi_f/4 of t itself, above it of r = pi/2 - t, with pi/2
// in two parts (simd.h) (the first subtraction is exact, so r carries one rounding).
// Its relative error stays below 8 units of 2^-53 (truncation below 2^-63,
// about 3 units from the evaluation, 1 from r and its effect).  Rounding the
// double a to float then gives the same float as the exact value would,
// unless a lies within that error of the midpoint between two floats.  Any
// entry whose double lies within 1024 units of the last place of such a
// midpoint (32 times the largest bound below) is recomputed by the exact
// path in double-double: about one entry in 250000.
//
// Both builders take the polynomials only for the base angles; the entries
// of a long run follow by angle addition (fht_tables.cpp, fht_tables_avx2.cpp): a
// run is cut into blocks of FHT_TABLE_BLOCK entries, each block's base
// angle b and the run's FHT_TABLE_BLOCK offsets j d (d the run's angle
// step) have their cosine and sine from the polynomials, and each entry is
//   cos(b + j d) = cos b cos j d - sin b sin j d,
//   sin(b + j d) = sin b cos j d + cos b sin j d,
// by two products rounded and their sum (the vector builder: one product
// rounded and one fused multiply-add, a rounding fewer).  Below pi_f/4 the
// base is the block's first angle t and the offsets go up; above it the
// base is the block's last (smallest) r and the offsets go up in r, so that
// both b and j d are >= 0 and every angle b + j d <= pi/4 + 2^-25.  Then:
// - take each polynomial value within 7 units of 2^-53 of the function of
//   the argument it was given (truncation and evaluation; the eighth unit
//   above is r's rounding), and that rounding, in the reduced blocks, as a
//   shift of b by at most one unit of b, which moves sin(b + j d) by at
//   most pi/2 units relative (sin x >= 2 x / pi) and cos(b + j d) by at
//   most one;
// - the sum whose terms have one sign (sin(b + j d)) loses nothing to
//   cancellation: each product of two factors is within 14 units, then two
//   roundings and the shift: below 18 units;
// - the difference (cos(b + j d)) has terms of at most cos(b - j d) <= 1
//   and a result of at least cos(pi/4 + 2^-25) > 0.7071, so its error of at
//   most (14 + 1) units of each term, one rounding and the shift is below
//   15 / 0.7071 + 2 < 24 units.
// Both stay below 32 units, so the margin of 1024 still decides every entry
// it lets through.  A block whose r would be negative (only from n = 2^27
// on, where pi/2 - pi_f/2 exceeds an angle step) takes the polynomials.
//
// The runs of the stages up to g = 128 are too short for the addition (at
// most 16 entries, and 1, 1, 2, 2, 4, .. of them, run after run): their
// FHT_TABLE_HEAD positions, the whole table up to n = 256, are the head.
// Its angle at position p is pi_f k / g (K = k n / (2 g), the same double),
// so it does not depend on n beyond which positions there are.  The vector
// builder takes the head in one sweep of four positions a lane group: the
// stages up to 16 from the polynomials, each lane's t or r chosen by its
// angle; from g = 32 on only the lower half of each stage (k <= g/4) from
// the polynomials, and its upper half by a mirror: entry k > g/4 has r =
// pi/2 - pi_f k / g = t' + delta, with t' = pi_f k' / g the angle of the
// lower entry k' = g/2 - k and delta = pi/2 - pi_f/2 (about -4.4e-8 for
// the library's pi_f), so its cosine is sin(t' + delta) and its sine
// cos(t' + delta), by angle addition from the lower entry's polynomial
// values and cos delta = 1 - delta^2/2, sin delta = delta - delta^3/6
// (the terms left out are far below 2^-53 of them).  Where |delta| <= pi_f
// / 1024, which every t' >= pi_f / 128 exceeds eight times over: the
// cosine's two terms have opposite signs where delta < 0, but the smaller
// one, at most |delta| <= t'/8 <= sin t' / 7.2, costs the sum at most a
// factor 1.32 of the terms' 7 + 0.5 + 1 units, with the last rounding
// below 14 units; the sine's difference, of terms at most 1 and a result
// above 0.707, stays below 15.  Both under 32: the same margin decides.
// A pi_f farther from pi takes the polynomials for the whole head.
//
// Where |delta| <= pi_f / 2048 (the mirrored runs' guard at g = 128, below)
// and the head is whole (n >= 256), the vector builder takes the
// polynomials for four groups only: the first eight positions, stage 32's
// lower half (the angles m d, d = pi_f / 128, of m = 4, 12, 20, 28) and the
// offsets d, 2 d, 3 d.  Stage 64's lower half is stage 32's plus and minus
// 2 d, stage 128's plus and minus d and 3 d, by the angle addition of the
// runs, all from polynomial values (within 7 units each), all angles
// positive and at most pi/4: each product of two within 14 units, so the
// sums of terms of one sign (the sines of b + j d, the cosines of b - j d)
// stay below 16 units and the cosines of b + j d below 24 as in the runs;
// the sines of b - j d lose to cancellation at most the factor (sin b + sin
// j d) / sin(b - j d) <= (b + j d) / (b - j d), within 24 units for every
// m but m = 1 (b = 4 d, j = 3) and m = 2 (b = 4 d, j = 2), which take the
// offsets' own values instead (worst m = 3 and m = 9: (14 * 4 + 14.5) / 3 +
// 0.5 and (14 * 12 + 14.5 * 3) / 9 + 0.5, both 24.0).  Their upper halves
// are mirrored as in the mirrored runs: with lower entries within 24 units
// the upper cosine stays within (24 + 1.5 + 24 / 14.4) / (1 - 1 / 14.4) + 1
// < 31 units and the upper sine within 27.  Measured over the 25736 values
// of pi_f the path takes: at most 3.3 units of the double's last place.
// The cosine and sine of delta take the series to delta^5 (delta^4 / 24
// alone is some 5000 units where |delta| nears pi_f / 1024).
//
// The vector builder forms the upper half of every longer stage from its
// lower half the same way (a mirrored run), the lower entries now from
// the angle addition, within 18 units (sine) and 24 (cosine): where
// |delta| is at most a sixteenth of the stage's smallest angle pi_f / g
// (for the library's pi_f every stage up to g = 2^22), the smaller term
// of the upper cosine is at most sin t' / 14.4, so its error stays within
// (18 + 1.5 + 24 / 14.4) / (1 - 1 / 14.4) + 1 < 25 units, and the upper
// sine's within 24 + 1.5 + 1 < 27.  Farther from pi, or for shorter runs,
// the upper half is a run of its own.
#ifndef VELKOR_FHT_TABLES_H
#define VELKOR_FHT_TABLES_H

#include "simd.h"

#include <cstdint>

// Both tables for n a power of two >= 4, by the builder of the given kind.
void fht_fill_tables(float *cos_table, float *sin_table, int n, float pi_f, simd_kind kind);

// Both tables with margin in place of FHT_TABLE_MARGIN as the distance from
// a midpoint that sends an entry to the exact path (for the tests: the
// midpoint itself sends every entry there, the stated error bound only
// those it cannot decide).
void fht_fill_tables_with_margin(float *cos_table, float *sin_table, int n, float pi_f,
                                 simd_kind kind, std::uint64_t margin);

// Both tables by the exact path alone (for the tests).
void fht_fill_tables_exact(float *cos_table, float *sin_table, int n, float pi_f);

// Position of entry k (1 <= k <= h/2) of stage h in the tables.
inline int fht_table_pos(int k, int h)
{
    while ((k & 1) == 0) {
        k >>= 1;
        h >>= 1;
    }
    return h / 4 + (k - 1) / 2;
}

// The widened tables of a plan, in butterfly order: for each general stage
// h = 8, 16, .. n/2, the cosines of its butterflies k = 1 .. h/2 in
// ascending k, then their sines, in double (each the float entry, widened),
// so that any eight neighbouring k, from whichever k they start, are two
// plain loads of each.  Stage h's part starts at fht_wide_stage(h); n - 8
// doubles in all.
inline int fht_wide_stage(int h)
{
    return h - 8;
}

// Where the cosine of butterfly k sits within its stage's part.
inline int fht_wide_pos(int k)
{
    return k - 1;
}

// How far the sines of stage h lie past its cosines.
inline int fht_wide_sines(int h)
{
    return h / 2;
}

// The widened tables of n (a power of two >= 16) from the stage layout.
void fht_fill_wide(double *wide, int n, const float *cos_table, const float *sin_table);

// --- shared by the portable and the vector builders -----------------------

// The entries of K = first, first + step, ... (count of them) into
// cos_out[0 ..] and sin_out[0 ..]; all of them with t above pi_f/4 when
// reduced is set, none otherwise; entries whose double lies within margin
// units of a float midpoint go to the exact path.  Where mirrored is set
// (a run below pi_f/4 from first = step / 2, the lower half of its stage)
// the run stands for its whole stage: the upper half, the count entries
// from first + count step on, follows at cos_out + count, sin_out + count,
// which the vector builder forms from the lower half as the head's are.
struct fht_table_run {
    float *cos_out;
    float *sin_out;
    int n;
    float pi_f;
    int first;
    int step;
    int count;
    bool reduced;
    std::uint64_t margin;
    bool mirrored = false;
};

// The two halves of a mirrored run, each a run of its own.
inline fht_table_run fht_table_lower_half(const fht_table_run &run)
{
    fht_table_run lower = run;
    lower.mirrored = false;
    return lower;
}

inline fht_table_run fht_table_upper_half(const fht_table_run &run)
{
    return {run.cos_out + run.count,
            run.sin_out + run.count,
            run.n,
            run.pi_f,
            run.first + run.count * run.step,
            run.step,
            run.count,
            true,
            run.margin};
}

// By the exact path.
void fht_table_run_exact(const fht_table_run &run);

// The portable and the AVX2 fast paths are kernels (kernels.h).

// The midpoint between two floats, in the 29 bits below a float's last
// place, and how close (in units of the double's last place) counts as
// undecided; a margin is at most FHT_TABLE_MIDPOINT (which sends every
// entry to the exact path).
constexpr std::uint64_t FHT_TABLE_MIDPOINT = 0x10000000u;
constexpr std::uint64_t FHT_TABLE_MARGIN = 1024u;
constexpr std::uint64_t FHT_TABLE_LOW_BITS = 0x1FFFFFFFu;

// The largest error of the fast builders, in units of the double's last
// place (the bound above).
constexpr std::uint64_t FHT_TABLE_BOUND = 32u;

// Entries per block of the vector builder's angle addition.
constexpr int FHT_TABLE_BLOCK = 16;

// The positions of the head (the stages up to g = 128), and the first
// stage past it, the first whose runs take the angle addition.
constexpr int FHT_TABLE_HEAD = 64;
constexpr int FHT_TABLE_HEAD_END = 4 * FHT_TABLE_HEAD;

// The entries of positions 0 .. min(n/4, FHT_TABLE_HEAD) - 1 of both
// tables by the runs of the stage layout, each through the given builder
// (the portable head; the tests).
void fht_table_head_runs(float *cos_table, float *sin_table, int n, float pi_f,
                         std::uint64_t margin, void (*build)(const fht_table_run &));

// True when the double whose bits are a_bits is too close to the midpoint of
// two floats for its rounding to float to be trusted.  Every table value is
// a normal float, so the 29 bits below a float's last place decide: their
// distance above midpoint - margin, taken modulo 2^29, is at most 2 margin.
inline bool fht_table_undecided(std::uint64_t a_bits, std::uint64_t margin)
{
    return ((a_bits - (FHT_TABLE_MIDPOINT - margin)) & FHT_TABLE_LOW_BITS) <= 2 * margin;
}

#endif
