// cfft.h - complex discrete Fourier transform in double precision for
// lengths whose prime factors are all small, and the accurate roots of unity
// it and the any-length Hartley transform are built from.  Internal to the
// library; nothing here keeps state between calls.
#ifndef VELKOR_CFFT_H
#define VELKOR_CFFT_H

#include "cpx.h"
#include "simd.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Largest prime factor that the mixed-radix transform takes as a radix.
const std::size_t cfft_max_prime = 61;

// The odd split's sums (kernels.h): how many columns a call takes, and the
// row length of its tables of roots: entry [a][b - 1] for a, b = 1 ..
// (p - 1) / 2 holds a part of w_p^(ab), which is the same read as [t][r]
// or as [r][t]; rows of cfft_max_prime / 2 entries rounded up to whole
// vectors of four, zero past (p - 1) / 2.
const std::size_t ODD_COLUMNS = 4;
const std::size_t ODD_ROOTS = (cfft_max_prime / 2 + 3) / 4 * 4;

// 1 when every prime factor of n >= 1 is at most cfft_max_prime, else 0.
int cfft_smooth(std::size_t n);

// The smallest 2^a 3^b 5^c that is at least target (target >= 1): the
// lengths the passes are fastest at, for padded convolutions.
std::uint64_t cfft_fast_length(std::uint64_t target);

// exp(-2 pi i k / n) for 0 <= k < n as the product of two table entries,
// hi[k >> shift] * lo[k & mask]: two tables of about sqrt(n) entries, each
// entry computed directly with its angle reduced in integers first.
struct root_gen {
    const cpx *lo;
    const cpx *hi;
    int shift;
    std::size_t mask;
};

// Entries of scratch that root_gen_init needs for order n >= 1.
std::size_t root_gen_size(std::size_t n);

// Sets g up for order n in space (root_gen_size(n) entries), the entries
// by the kernels of the given kind (every kind gives the same bits).
void root_gen_init(root_gen *g, cpx *space, std::size_t n, simd_kind kind);

// exp(-i theta) = cos theta - i sin theta for 0 <= theta < 2 pi, within about
// an ulp: theta less the nearest multiple q of pi/2 (in two parts), the sine
// and cosine of that rest r (|r| <= pi/4) by their Taylor series to r^15 and
// r^16, and the quadrant q mod 4.  Every operation is a plain double one in
// this order, so the vector kernels that take four angles at a time give the
// same bits; the C library's sine and cosine would differ between systems.
inline cpx unit_root(double theta)
{
    const double q = std::nearbyint(theta * ROOT_TWO_OVER_PI);
    const double r = (theta - q * ROOT_HALF_PI_HI) - q * ROOT_HALF_PI_LO;
    const double z = r * r;
    double s = SIN_TAYLOR[6];
    double c = COS_TAYLOR[6];
    for (int j = 5; j >= 0; j--) {
        s = s * z + SIN_TAYLOR[j];
        c = c * z + COS_TAYLOR[j];
    }
    const double sin_r = r + (r * z) * s;
    const double cos_r = (1.0 - 0.5 * z) + (z * z) * c;
    switch (static_cast<int>(q) & 3) {
    case 0: return {cos_r, -sin_r};
    case 1: return {-sin_r, -cos_r};
    case 2: return {-cos_r, sin_r};
    default: return {sin_r, cos_r};
    }
}

inline cpx root_at(const root_gen *g, std::size_t k)
{
    return cmul(g->hi[k >> g->shift], g->lo[k & g->mask]);
}

// roots[k] = exp(-2 pi i k / count) for k < count, from g set up for order
// count * step.
void fill_roots(cpx *roots, std::size_t count, const root_gen *g, std::size_t step);

// Forward transform X[k] = sum_j x[j] exp(-2 pi i j k / n) of the n entries
// of x, n smooth (cfft_smooth), with roots from fill_roots for order n and a
// work array of n entries, by the passes of the given kind (both kinds give
// the same bits).  The passes alternate between x and work, the last in
// place where that leaves the result in x: the result is always in x, the
// pointer returned, and work holds garbage.
cpx *cfft(cpx *x, cpx *work, const cpx *roots, std::size_t n, simd_kind kind);

// The same for b transforms of length n interleaved in x (entry e of
// transform c at e b + c) and a work array of b n entries, each
// transform's result the bits cfft gives it alone.
cpx *cfft_interleaved(cpx *x, cpx *work, const cpx *roots, std::size_t n, std::size_t b,
                      simd_kind kind);

// A long transform of smooth length m split as m = p * q,
// with its small tables and work space.  Lengths up to a few ten thousand
// are not split (p = 1, q = m), and split order is then natural order.
struct cfft_split {
    std::size_t m, p, q;
    cpx *roots_p; // order p
    cpx *roots_q; // order q
    cpx *work;    // max(p, q) entries
    cpx *column;  // p entries for each column gathered at once (1 or 4)
    // Where kept (cfft_split_keep_row_twiddles), the twiddles of rows 1 ..
    // p - 1 of cfft_from_split, q each; else null and formed from g.
    const cpx *row_twiddles;
    root_gen g; // order m * step: exp(-2 pi i k / m) is entry k * step
    std::size_t step;
    simd_kind kind; // of the passes
};

// Entries of scratch that cfft_split_init needs for length m >= 1: its
// tables (cfft_split_tables_size) and then its work space.
std::size_t cfft_split_size(std::size_t m);
std::size_t cfft_split_tables_size(std::size_t m);

// Sets s up for length m in space, with g set up for order m * step.
void cfft_split_init(cfft_split *s, cpx *space, std::size_t m, const root_gen *g, std::size_t step,
                     simd_kind kind);

// The same with the tables alone, in tables: s then has no work space
// until cfft_split_attach gives it some (cfft_split_size(m) -
// cfft_split_tables_size(m) entries), so that one set of tables serves
// transforms that run at once, each with a copy of s and work of its own.
void cfft_split_init_tables(cfft_split *s, cpx *tables, std::size_t m, const root_gen *g,
                            std::size_t step, simd_kind kind);
void cfft_split_attach(cfft_split *s, cpx *work);

// Entries of the table of s's rows' twiddles (0 when s is one row), and the
// table filled and kept in s: the twiddles cfft_from_split multiplies by,
// each the same bits as formed from g, read instead of formed.
std::size_t cfft_split_row_twiddles_size(const cfft_split *s);
void cfft_split_keep_row_twiddles(cfft_split *s, cpx *table);

// Forward transform of the m entries of x in place, natural order in; out,
// X[k1 + p k2] is at q k1 + k2 (split order).
void cfft_to_split(const cfft_split *s, cpx *x);

// Forward transform of the m entries of x in place, the input in split
// order (entry k1 + p k2 at q k1 + k2); out, natural order.
void cfft_from_split(const cfft_split *s, cpx *x);

// The same of the m pairs samples[2j] + i samples[2j + 1] in natural
// order, loaded into x in split order (kernels.h's widen_pairs) as the
// rows are transformed: the bits of loading them all first.
void cfft_from_split_pairs(const cfft_split *s, cpx *x, const float *samples);

#endif
