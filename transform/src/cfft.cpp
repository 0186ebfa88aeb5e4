// cfft.cpp - mixed-radix complex Fourier transform in double precision
// (self-sorting Stockham passes of radix 8, 4, 2, 3, 5 and any odd prime up to
// cfft_max_prime, written once in cfft_passes.h; their portable kind is
// built here), the two-table roots of unity it takes its twiddle factors
// from, and the split of long transforms into short ones in cache.
//
// A pass of radix p splits each sub-transform of length m * p, interleaved
// at stride s, into p of length m: output index s * (p * j + t) + q gets
// butterfly t of the inputs s * (j + r * m) + q, r = 0 .. p-1, times the
// twiddle exp(-2 pi i j t s / n).  Passes alternate between two arrays, so
// no bit-reversed reordering is needed and the inner loop runs over q with
// unit stride.
//
// Long transforms split as m = p * q: with j = q j1 + j2 and k = k1 + p k2,
// exp(-2 pi i j k / m) factors into exp(-2 pi i j1 k1 / p)
// exp(-2 pi i j2 k1 / m) exp(-2 pi i j2 k2 / q), so the transform is p-point
// transforms down the q columns, a twiddle, and q-point transforms along the
// p rows, each short enough to stay in cache.  Natural order in gives the
// result with X[k1 + p k2] at q k1 + k2 ("split order"); running the steps
// backwards takes input in split order to natural order out.  A convolution
// goes forward one way and back the other, so nothing is ever transposed.
// Columns on the way back are transformed eight at a time, interleaved, so
// that every pass holds whole vectors of them, and paired samples are
// loaded a block of rows at a time, each block transformed while in cache.
#include "cfft.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const double two_pi = 6.28318530717958647692528676655900577;

// The portable passes: one complex value a lane, the arithmetic of cpx.h.
const std::size_t LANES = 1;
typedef cpx lane;
#define LANE_FN VELKOR_ALWAYS_INLINE
#define LANE_PASS

inline cpx mul_parts(cpx a, cpx b)
{
    return {a.re * b.re, a.im * b.im};
}
inline cpx zero()
{
    return {0.0, 0.0};
}
inline cpx load(const cpx *p)
{
    return *p;
}
inline cpx load_one(const cpx *p)
{
    return *p;
}
inline cpx load_apart(const cpx *p, std::size_t)
{
    return *p;
}
inline cpx load_pair(const cpx *p, const cpx *)
{
    return *p;
}
inline cpx widen(const float *x)
{
    return {x[0], x[1]};
}
inline cpx broadcast(const cpx *p)
{
    return *p;
}
inline void store(cpx *p, cpx a)
{
    *p = a;
}
inline void store_one(cpx *p, cpx a)
{
    *p = a;
}
inline void store_apart(cpx *p, std::size_t, cpx a)
{
    *p = a;
}
inline void store_two_apart(cpx *p, std::size_t, cpx a, cpx b)
{
    p[0] = a;
    p[1] = b;
}
inline void store_sums_one(float *minus, float *plus, cpx a)
{
    *minus = static_cast<float>(a.re - a.im);
    *plus = static_cast<float>(a.re + a.im);
}
inline void store_sums(float *minus, float *plus, std::ptrdiff_t, cpx a)
{
    store_sums_one(minus, plus, a);
}

#include "cfft_passes.h"

} // namespace

void cfft_pass_portable(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                        std::size_t m, std::size_t p)
{
    pass(x, y, roots, n, s, m, p, 1);
}

void cfft_pass_interleaved_portable(const cpx *x, cpx *y, const cpx *roots, std::size_t n,
                                    std::size_t s, std::size_t m, std::size_t p, std::size_t b)
{
    pass(x, y, roots, n, s, m, p, b);
}

void cfft_twiddle_portable(cpx *y, const cpx *x, std::size_t count, const root_gen *g,
                           std::size_t stride, const cpx *kept)
{
    twiddle(y, x, count, g, stride, kept);
}

void odd_sums_portable(const double *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out)
{
    odd_sums(y, m, p, w_ab, out);
}

void odd_sums_float_portable(const float *y, std::size_t m, std::size_t p, const cpx *w_ab,
                             double *out)
{
    odd_sums(y, m, p, w_ab, out);
}

void odd_sums_across_portable(const cpx *uv, double a0, std::size_t half, const cpx *w_ab, cpx *out)
{
    odd_sums_across(uv, a0, half, w_ab, out);
}

void odd_sums_gathered_portable(const cpx *uv, std::size_t columns, std::size_t half, const cpx *wp,
                                std::size_t p, const root_gen *g, std::size_t twist,
                                std::size_t first, cpx *z, std::size_t at_j)
{
    odd_sums_gathered(uv, columns, half, wp, p, g, twist, first, z, at_j);
}

void cfft_widen_pairs_portable(cpx *values, const float *x, std::size_t p, std::size_t rows,
                               std::size_t q)
{
    widen_pairs(values, x, p, rows, q);
}

void cfft_roots_portable(cpx *out, std::size_t count, const root_gen *g, std::size_t step)
{
    roots(out, count, g, step);
}

void cfft_unit_roots_portable(cpx *out, std::size_t count, std::size_t stride, std::size_t count2,
                              std::size_t stride2, std::size_t n)
{
    for (std::size_t k = 0; k < count; k++)
        out[k] = unit_root(two_pi * (static_cast<double>(k * stride) / static_cast<double>(n)));
    for (std::size_t k = 0; k < count2; k++)
        out[count + k] =
            unit_root(two_pi * (static_cast<double>(k * stride2) / static_cast<double>(n)));
}

void hartley_pairs_portable(const cpx *f, float *data, std::size_t n, std::size_t len,
                            const root_gen *g, const cpx *kept)
{
    hartley_pairs(f, data, n, len, g, kept);
}

namespace {

// The radix of the next pass for a remaining length rest > 1 that is smooth.
std::size_t next_radix(std::size_t rest)
{
    if (rest % 8 == 0)
        return 8;
    if (rest % 4 == 0)
        return 4;
    if (rest % 2 == 0)
        return 2;
    for (std::size_t p = 3; p <= cfft_max_prime; p += 2)
        if (rest % p == 0)
            return p;
    return rest;
}

// Lengths up to this stay one row (p = 1): a plain cfft, whose passes then
// already run in cache.
const std::size_t split_min = 1u << 15;

// The largest divisor p of m with p * p <= m, or 1 for short lengths:
// sought down from the square root, since every run lays out its split
// (at 10^6 samples 83 trials instead of 706).
std::size_t split_rows(std::size_t m)
{
    if (m <= split_min)
        return 1;
    std::size_t d = static_cast<std::size_t>(std::sqrt(static_cast<double>(m)));
    while (d * d > m)
        d--;
    while ((d + 1) * (d + 1) <= m)
        d++;
    while (m % d != 0)
        d--;
    return d;
}

// Transforms row r (q entries at x + q r) in place; with twiddles set, entry
// j2 is then multiplied by exp(-2 pi i j2 r / m), read from the kept rows'
// twiddles where s has them.
void transform_row(const cfft_split *s, cpx *x, std::size_t r, bool twiddles)
{
    cpx *row = x + s->q * r;
    const cpx *f = cfft(row, s->work, s->roots_q, s->q, s->kind);
    if (!twiddles || r == 0) {
        if (f != row)
            std::memcpy(row, f, s->q * sizeof(cpx));
        return;
    }
    const cpx *kept = s->row_twiddles ? s->row_twiddles + s->q * (r - 1) : nullptr;
    kernels_of(s->kind).cfft_twiddle(row, f, s->q, &s->g, r * s->step, kept);
}

// Transforms column c (p entries at stride q from x + c) through the column
// buffer; with twiddles set, entry k1 is then multiplied by
// exp(-2 pi i c k1 / m).  Neighbouring columns share cache lines, so taking
// them in order reads and writes each line from the near caches, unless the
// stride puts the lines in too few sets of the caches (columns_together).
void transform_column(const cfft_split *s, cpx *x, std::size_t c, bool twiddles)
{
    const std::size_t p = s->p;
    const std::size_t q = s->q;
    for (std::size_t j1 = 0; j1 < p; j1++)
        s->column[j1] = x[q * j1 + c];
    cpx *f = cfft(s->column, s->work, s->roots_p, p, s->kind);
    if (twiddles && c != 0)
        kernels_of(s->kind).cfft_twiddle(f, f, p, &s->g, c * s->step, nullptr);
    for (std::size_t k1 = 0; k1 < p; k1++)
        x[q * k1 + c] = f[k1];
}

// Four complex doubles fill a 64-byte cache line.
const std::size_t line_columns = 4;

// Columns transformed at once, interleaved (transform_columns_interleaved):
// two cache lines of each row.  Eight were a few per cent faster than four
// at 3 2^16 and 10^6 samples; their two buffers take 16 p entries.
const std::size_t batch_columns = 8;

// Whether columns of rows of q entries are taken line_columns at a time.
// At a stride of a multiple of 64 entries (1 KB) a column's lines fall in
// few sets of the caches, so alone each column would find the lines its
// neighbour read already evicted from all but the last level (at 65536
// entries, 256 by 256, the convolution of 131074 samples, the columns took
// 59 % of a plan's run; together, a run was 2.5 times as fast).  At other
// strides the lines stay in the near caches and one column's buffer is
// enough.
bool columns_together(std::size_t q)
{
    return q % 64 == 0;
}

// Columns c .. c + line_columns - 1 as transform_column takes each, through
// line_columns buffers (column t in entries t p .. t p + p - 1), gathered
// and scattered together so that each line is read and written once; each
// column goes through the same steps as alone, so the bits are the same.
void transform_line_of_columns(const cfft_split *s, cpx *x, std::size_t c, bool twiddles)
{
    const std::size_t p = s->p;
    const std::size_t q = s->q;
    for (std::size_t j1 = 0; j1 < p; j1++)
        for (std::size_t t = 0; t < line_columns; t++)
            s->column[p * t + j1] = x[q * j1 + c + t];
    // Each result where the next column's transform leaves it: in the work
    // space only for the last one.
    const cpx *out[line_columns];
    for (std::size_t t = 0; t < line_columns; t++) {
        cpx *column = s->column + p * t;
        cpx *f = cfft(column, s->work, s->roots_p, p, s->kind);
        cpx *keep = t + 1 < line_columns ? column : f;
        if (twiddles && c + t != 0)
            kernels_of(s->kind).cfft_twiddle(keep, f, p, &s->g, (c + t) * s->step, nullptr);
        else if (keep != f)
            std::memcpy(keep, f, p * sizeof(cpx));
        out[t] = keep;
    }
    for (std::size_t k1 = 0; k1 < p; k1++)
        for (std::size_t t = 0; t < line_columns; t++)
            x[q * k1 + c + t] = out[t][k1];
}

// Columns c .. c + b - 1 (b <= batch_columns) without twiddles, as one
// transform of b interleaved ones in the column buffer: each row's b
// entries are copied in and out together, and every pass holds whole
// vectors of columns (alone, a column's first pass pairs neighbouring
// butterflies in the lanes, with their shuffles).  Each column's values
// take the steps they take alone (cfft_interleaved), so the bits are the
// same.
void transform_columns_interleaved(const cfft_split *s, cpx *x, std::size_t c, std::size_t b)
{
    const std::size_t p = s->p;
    const std::size_t q = s->q;
    cpx *buffer = s->column;
    for (std::size_t j1 = 0; j1 < p; j1++)
        for (std::size_t t = 0; t < b; t++)
            buffer[b * j1 + t] = x[q * j1 + c + t];
    const cpx *f = cfft_interleaved(buffer, s->work, s->roots_p, p, b, s->kind);
    for (std::size_t k1 = 0; k1 < p; k1++)
        for (std::size_t t = 0; t < b; t++)
            x[q * k1 + c + t] = f[b * k1 + t];
}

// Every column: without twiddles batch_columns at a time, interleaved;
// with them line_columns at a time where columns_together (q is then a
// multiple of line_columns), else one at a time.
void transform_all_columns(const cfft_split *s, cpx *x, bool twiddles)
{
    if (s->p <= 1)
        return;
    if (!twiddles) {
        for (std::size_t c = 0; c < s->q; c += batch_columns)
            transform_columns_interleaved(s, x, c,
                                          s->q - c < batch_columns ? s->q - c : batch_columns);
        return;
    }
    if (columns_together(s->q)) {
        for (std::size_t c = 0; c < s->q; c += line_columns)
            transform_line_of_columns(s, x, c, twiddles);
        return;
    }
    for (std::size_t c = 0; c < s->q; c++)
        transform_column(s, x, c, twiddles);
}

} // namespace

// Trial division only while p p <= n: what is left then is 1 or a prime.
int cfft_smooth(std::size_t n)
{
    while (n > 1 && n % 2 == 0)
        n /= 2;
    // In 32 bits where n fits (every count of the fht): a 64-bit division
    // takes several times as long, and at 111 this search was 2 % of fht.
    if (n <= UINT32_MAX) {
        std::uint32_t rest = static_cast<std::uint32_t>(n);
        for (std::uint32_t p = 3; p <= cfft_max_prime && p * p <= rest; p += 2)
            while (rest % p == 0)
                rest /= p;
        return rest >= 1 && rest <= cfft_max_prime;
    }
    for (std::size_t p = 3; p <= cfft_max_prime && p * p <= n; p += 2)
        while (n % p == 0)
            n /= p;
    return n >= 1 && n <= cfft_max_prime;
}

std::uint64_t cfft_fast_length(std::uint64_t target)
{
    std::uint64_t best = 1;
    while (best < target)
        best *= 2;
    for (std::uint64_t p5 = 1; p5 < best; p5 *= 5)
        for (std::uint64_t p35 = p5; p35 < best; p35 *= 3) {
            std::uint64_t m = p35;
            while (m < target)
                m *= 2;
            if (m < best)
                best = m;
        }
    return best;
}

std::size_t root_gen_size(std::size_t n)
{
    std::size_t lo = 1;
    while (lo * lo < n)
        lo *= 2;
    return lo + (n + lo - 1) / lo;
}

void root_gen_init(root_gen *g, cpx *space, std::size_t n, simd_kind kind)
{
    int shift = 0;
    std::size_t lo = 1;
    while (lo * lo < n) {
        lo *= 2;
        shift++;
    }
    const std::size_t hi = (n + lo - 1) / lo;
    cpx *lo_table = space;
    cpx *hi_table = space + lo;
    // Both tables by one call, hi's right after lo's (lo <= n: for n = 1
    // both hold the root of 0).
    kernels_of(kind).cfft_unit_roots(lo_table, lo, 1, hi, lo, n);
    g->lo = lo_table;
    g->hi = hi_table;
    g->shift = shift;
    g->mask = lo - 1;
}

void fill_roots(cpx *roots, std::size_t count, const root_gen *g, std::size_t step)
{
    for (std::size_t k = 0; k < count; k++)
        roots[k] = root_at(g, k * step);
}

cpx *cfft(cpx *x, cpx *work, const cpx *roots, std::size_t n, simd_kind kind)
{
    return cfft_interleaved(x, work, roots, n, 1, kind);
}

cpx *cfft_interleaved(cpx *x, cpx *work, const cpx *roots, std::size_t n, std::size_t b,
                      simd_kind kind)
{
    const kernel_set &k = kernels_of(kind);
    // The last pass (m = 1) reads each butterfly's inputs from the places
    // its outputs go to, so where the passes alternating would leave the
    // result in work it runs in place instead: the result is always in x,
    // with no copy back (at 2^15 entries, five passes of 8, the copies of
    // the three transforms of a prime's convolution were 6 % of the call).
    std::size_t passes = 0;
    for (std::size_t rest = n; rest > 1; rest /= next_radix(rest))
        passes++;
    cpx *src = x;
    cpx *dst = work;
    std::size_t s = 1;
    std::size_t rest = n;
    while (rest > 1) {
        const std::size_t p = next_radix(rest);
        const std::size_t m = rest / p;
        if (m == 1 && passes % 2 == 1)
            dst = src;
        k.cfft_pass_interleaved(src, dst, roots, n, s, m, p, b);
        cpx *t = src;
        src = dst;
        dst = t;
        s *= p;
        rest = m;
    }
    return src;
}

std::size_t cfft_split_tables_size(std::size_t m)
{
    const std::size_t p = split_rows(m);
    return p + m / p;
}

// Entries of a split's work space (rows, and columns on their own or
// interleaved) and of its column buffer.
std::size_t split_work_size(std::size_t p, std::size_t q)
{
    const std::size_t columns = p > 1 ? batch_columns * p : p;
    return q > columns ? q : columns;
}
std::size_t split_column_size(std::size_t p, std::size_t q)
{
    const std::size_t alone = (columns_together(q) ? line_columns : 1) * p;
    const std::size_t interleaved = p > 1 ? batch_columns * p : p;
    return alone > interleaved ? alone : interleaved;
}

std::size_t cfft_split_size(std::size_t m)
{
    const std::size_t p = split_rows(m);
    const std::size_t q = m / p;
    return cfft_split_tables_size(m) + split_work_size(p, q) + split_column_size(p, q);
}

void cfft_split_init_tables(cfft_split *s, cpx *tables, std::size_t m, const root_gen *g,
                            std::size_t step, simd_kind kind)
{
    s->kind = kind;
    s->m = m;
    s->p = split_rows(m);
    s->q = m / s->p;
    s->roots_p = tables;
    s->roots_q = s->roots_p + s->p;
    s->work = nullptr;
    s->column = nullptr;
    s->row_twiddles = nullptr;
    s->g = *g;
    s->step = step;
    const kernel_set &k = kernels_of(kind);
    k.cfft_roots(s->roots_p, s->p, g, s->q * step);
    k.cfft_roots(s->roots_q, s->q, g, s->p * step);
}

std::size_t cfft_split_row_twiddles_size(const cfft_split *s)
{
    return s->p > 1 ? (s->p - 1) * s->q : 0;
}

// Row r's twiddles as transform_row's cfft_twiddle would form them: the
// roots of stride r step by cfft_roots, which forms each as the same
// product of the same two entries of g.
void cfft_split_keep_row_twiddles(cfft_split *s, cpx *table)
{
    const kernel_set &k = kernels_of(s->kind);
    for (std::size_t r = 1; r < s->p; r++)
        k.cfft_roots(table + s->q * (r - 1), s->q, &s->g, r * s->step);
    s->row_twiddles = table;
}

void cfft_split_attach(cfft_split *s, cpx *work)
{
    s->work = work;
    s->column = work + split_work_size(s->p, s->q);
}

void cfft_split_init(cfft_split *s, cpx *space, std::size_t m, const root_gen *g, std::size_t step,
                     simd_kind kind)
{
    cfft_split_init_tables(s, space, m, g, step, kind);
    cfft_split_attach(s, space + cfft_split_tables_size(m));
}

void cfft_to_split(const cfft_split *s, cpx *x)
{
    transform_all_columns(s, x, true);
    for (std::size_t r = 0; r < s->p; r++)
        transform_row(s, x, r, false);
}

// Rows loaded a block at a time, each block transformed while its values
// are still in the near caches: the same values in the same steps as
// loading all and then cfft_from_split.
void cfft_from_split_pairs(const cfft_split *s, cpx *x, const float *samples)
{
    const kernel_set &k = kernels_of(s->kind);
    const std::size_t block = 8;
    for (std::size_t r = 0; r < s->p; r += block) {
        const std::size_t rows = s->p - r < block ? s->p - r : block;
        k.widen_pairs(x + s->q * r, samples + 2 * r, s->p, rows, s->q);
        for (std::size_t t = r; t < r + rows; t++)
            transform_row(s, x, t, true);
    }
    transform_all_columns(s, x, false);
}

void cfft_from_split(const cfft_split *s, cpx *x)
{
    for (std::size_t r = 0; r < s->p; r++)
        transform_row(s, x, r, true);
    transform_all_columns(s, x, false);
}
