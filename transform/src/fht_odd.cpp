// fht_odd.cpp - the Hartley transform of an odd count whose prime factors
// are all small, without spending a complex transform on real samples.
//
// Split n = p m with p odd.  With y_t[j] = w_n^(jt) sum_r x[j + r m] w_p^(rt)
// (w_a = exp(-2 pi i / a)), the Fourier transform is F[t + p k] =
// DFT_m(y_t)[k].  For real x, y_0 is real and its own Hartley transform gives
// H[p k] directly; F at t and at p - t are conjugate mirrors, so only the
// (p - 1) / 2 complex transforms of length m for t = 1 .. (p - 1) / 2 are
// needed, and each gives H at t + p k and at n - t - p k.  The real y_0 is
// split again the same way, down to length 1: in all, about half the work
// of one complex transform of length n.
//
// Each level's p is the count's largest prime factor (9 for powers of
// three), so the remaining complex transforms avoid the slow large-prime
// passes and the scratch stays under 8 n + 32 n / p bytes.
#include "drivers.h"
#include "cfft.h"
#include "kernels.h"
#include "scratch.h"

#include <cstdint>
#include <cstring>

namespace {

// An odd count below 2^31 has at most 19 prime factors (3^20 > 2^31).
const std::size_t max_levels = 20;

// Up to this many outputs a butterfly (p up to 9), the scalar sums are
// formed one output at a time; above, a column's sums are the kernel's,
// across its outputs.
const std::size_t SUMS_ONE_AT_A_TIME = 4;

// Up to this m (odd, so 3, 5 or 7: a prime, one pass of the complex
// transform), a level's (p - 1) / 2 transforms of length m are one pass
// over all of them, through a buffer of this many on the stack, rather than
// a call each: each is the first and only pass of its own transform, with
// the same twiddles (the root of 0), so the bits are the same.
const std::size_t TOGETHER_MAX = 7;

// Levels of up to this many columns (unsplit, so 1 or, transformed
// together, 3, 5 or 7) take their sums by odd_sums_gathered, ODD_GATHERED
// columns a call, and build no table of roots.
const std::size_t GATHERED_MAX = TOGETHER_MAX;
const std::size_t ODD_GATHERED = ODD_COLUMNS - 1;

// Each level's p is the largest prime factor of what is left of the count,
// 9 where only threes are left and at least two of them.
struct odd_plan {
    std::size_t count;  // n at the top
    std::size_t levels; // lengths len[0] = n > len[1] > ... > 1
    std::size_t len[max_levels];
    std::size_t radix[max_levels];
    std::size_t m[max_levels];      // len / radix, the next level's len
    std::size_t stride[max_levels]; // count / len, where the level's H go
    std::size_t values;             // complex entries for the y_t of the first level
    std::size_t split;              // entries of the largest level's split tables
};

// The odd count n >= 1 (below 2^31) factored once, in 32 bits, and its
// levels multiplied out: at 111 the search for each level's factor again
// took 3 % of the transform.
void plan_levels(odd_plan *o, std::size_t n)
{
    // n's prime factors in ascending order: trial division while d d <=
    // what is left, which is then 1 or a prime.
    std::uint32_t factor[max_levels];
    std::size_t factors = 0;
    std::uint32_t rest = static_cast<std::uint32_t>(n);
    for (std::uint32_t d = 3; d * d <= rest; d += 2)
        while (rest % d == 0) {
            rest /= d;
            factor[factors++] = d;
        }
    if (rest > 1)
        factor[factors++] = rest;
    o->count = n;
    o->levels = 0;
    o->split = 0;
    std::size_t stride = 1;
    while (factors > 0) {
        std::size_t p = factor[--factors];
        if (p == 3 && factors > 0) {
            p = 9;
            factors--;
        }
        const std::size_t m = static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(p);
        o->len[o->levels] = n;
        o->radix[o->levels] = p;
        o->m[o->levels] = m;
        o->stride[o->levels] = stride;
        o->levels++;
        const std::size_t size = cfft_split_size(m);
        if (size > o->split)
            o->split = size;
        stride *= p;
        n = m;
    }
    o->values = o->levels ? (o->radix[0] - 1) / 2 * o->m[0] : 0;
}

// The odd split's sums of the kernels, for the level's input as doubles or
// as floats.
void odd_sums_of(const kernel_set &k, const double *y, std::size_t m, std::size_t p,
                 const cpx *w_ab, double *out)
{
    k.odd_sums(y, m, p, w_ab, out);
}

void odd_sums_of(const kernel_set &k, const float *y, std::size_t m, std::size_t p, const cpx *w_ab,
                 double *out)
{
    k.odd_sums_float(y, m, p, w_ab, out);
}

// The sums of a level of at most GATHERED_MAX columns (plan not split)
// and more than SUMS_ONE_AT_A_TIME outputs, by odd_sums_gathered with the
// roots read from wp; as in table_sums, sequence t - 1 of column j goes to
// z[(t - 1) + j at_j] (at such a level the sequences are one apart in t),
// times w_n^(jt) (root jt twist of g), and y_0 to y0.
template <typename T>
void gathered_sums(const T *y, double *y0, cpx *z, std::size_t m, std::size_t p, const cpx *wp,
                   const root_gen *g, std::size_t twist, std::size_t at_j, simd_kind kind)
{
    const std::size_t half = (p - 1) / 2;
    // Column j's {a0, 0} at [j][0] and {u_r, v_r} at [j][r].
    cpx uv[TOGETHER_MAX][ODD_ROOTS];
    double sum[TOGETHER_MAX];
    for (std::size_t j = 0; j < m; j++) {
        const double a0 = y[j];
        uv[j][0] = {a0, 0.0};
        sum[j] = a0;
        for (std::size_t r = 1; r <= half; r++) {
            const double ar = y[j + r * m];
            const double br = y[j + (p - r) * m];
            uv[j][r] = {ar + br, ar - br};
            sum[j] += uv[j][r].re;
        }
    }
    // Up to ODD_GATHERED columns a call.
    for (std::size_t j = 0; j < m; j += ODD_GATHERED) {
        const std::size_t columns = m - j < ODD_GATHERED ? m - j : ODD_GATHERED;
        kernels_of(kind).odd_sums_gathered(&uv[j][0], columns, half, wp, p, g, twist, j,
                                           z + j * at_j, at_j);
    }
    for (std::size_t j = 0; j < m; j++)
        y0[j] = sum[j];
}

// The sums of a level through its table of roots: ODD_COLUMNS columns at a
// time by the kernel where the level is not split, the others one at a
// time, for a few outputs in registers, for many by the kernel across the
// outputs.  Sequence t - 1 of column j goes to z[(t - 1) at_t + j' at_j],
// j' its place in split order, times w_n^(jt) (root jt twist of g), and
// y_0 to y0.
template <typename T>
void table_sums(const T *y, double *y0, cpx *z, std::size_t m, std::size_t p, const cpx *wp,
                const root_gen *g, std::size_t twist, const cfft_split *plan, std::size_t at_t,
                std::size_t at_j, simd_kind kind)
{
    const std::size_t half = (p - 1) / 2;
    // w_ab[a][b - 1] = w_p^(ab), looked up rather than indexed by a b mod
    // p in the inner loop; the same read as [t][r - 1] (the sums of four
    // columns and the scalar ones) and as [r][t - 1] (those of one column
    // across its outputs), so each entry is found once for both halves.
    // Zero past half, to whole vectors.
    const bool across = (plan->p > 1 || m % ODD_COLUMNS != 0) && half > SUMS_ONE_AT_A_TIME;
    const std::size_t width = (half + 3) / 4 * 4;
    cpx w_ab[ODD_ROOTS][ODD_ROOTS];
    for (std::size_t a = 1; a <= half; a++) {
        for (std::size_t b = a, ab = a * a % p; b <= half;
             b++, ab = ab + a < p ? ab + a : ab + a - p)
            w_ab[a][b - 1] = w_ab[b][a - 1] = wp[ab];
        for (std::size_t b = half; b < width; b++)
            w_ab[a][b] = {0.0, 0.0};
    }
    // Unsplit (split order is natural order), ODD_COLUMNS columns at a time
    // through the kernels, the same sums in the same order as below.
    std::size_t first = 0;
    if (plan->p == 1) {
        double out[8 * (cfft_max_prime / 2 + 1)];
        for (; first + ODD_COLUMNS <= m; first += ODD_COLUMNS) {
            odd_sums_of(kernels_of(kind), y + first, m, p, &w_ab[0][0], out);
            for (std::size_t l = 0; l < ODD_COLUMNS; l++) {
                const std::size_t j = first + l;
                for (std::size_t t = 1; t <= half; t++)
                    z[(t - 1) * at_t + j * at_j] =
                        cmul({out[8 * t + l], out[8 * t + 4 + l]}, root_at(g, j * t * twist));
                y0[j] = out[l];
            }
        }
    }
    cpx uv[ODD_ROOTS]; // {u_r, v_r}
    for (std::size_t k1 = 0; k1 < plan->p; k1++)
        for (std::size_t k2 = k1 == 0 ? first : 0; k2 < plan->q; k2++) {
            const std::size_t j = k1 + plan->p * k2;
            const double a0 = y[j];
            double sum = a0;
            for (std::size_t r = 1; r <= half; r++) {
                const double ar = y[j + r * m];
                const double br = y[j + (p - r) * m];
                uv[r] = {ar + br, ar - br};
                sum += uv[r].re;
            }
            // Each output's sums in ascending r: for a few outputs one at a
            // time (in registers), for many by the kernel, across the
            // outputs.  f[t - 1] holds output t.
            cpx f[ODD_ROOTS];
            if (!across) {
                for (std::size_t t = 1; t <= half; t++) {
                    double a = a0, b = 0.0;
                    for (std::size_t r = 1; r <= half; r++) {
                        a += uv[r].re * w_ab[t][r - 1].re;
                        b += uv[r].im * w_ab[t][r - 1].im;
                    }
                    f[t - 1] = {a, b};
                }
            } else {
                kernels_of(kind).odd_sums_across(uv, a0, half, &w_ab[0][0], f);
            }
            for (std::size_t t = 1; t <= half; t++) {
                // j t < n: the twiddle's index needs no reduction.
                z[(t - 1) * at_t + (plan->q * k1 + k2) * at_j] =
                    cmul(f[t - 1], root_at(g, j * t * twist));
            }
            y0[j] = sum;
        }
}

// One level of length n = p m: reads the real input y (all of it before
// any store), leaves y_0 in y0 (m entries; y0 may be y), and stores H at
// t + p k and at n - t - p k, t = 1 .. (p - 1) / 2, at data[stride * index].
// z has room for the (p - 1) / 2 sequences; g has order top, tables is set
// up for length m (its tables only) and work has room for its work.
template <typename T>
void level(const T *y, double *y0, cpx *z, float *data, const odd_plan *o, std::size_t at,
           const root_gen *g, const cfft_split *tables, cpx *work, simd_kind kind)
{
    const std::size_t n = o->len[at];
    const std::size_t p = o->radix[at];
    const std::size_t m = o->m[at];
    const std::size_t half = (p - 1) / 2;
    const std::size_t stride = o->stride[at]; // top / n, for g of order top
    // w_p^k at wp[k] and again at wp[p + k], for the sums that read roots
    // by their exponent mod p.
    cpx wp[2 * cfft_max_prime];
    kernels_of(kind).cfft_roots(wp, p, g, stride * m);
    std::memcpy(wp + p, wp, p * sizeof(cpx));
    cfft_split plan = *tables;
    cfft_split_attach(&plan, work);
    // Sequence t - 1 at z[(t - 1) m + j], or, for the transforms together,
    // interleaved at z[j half + t - 1].
    const bool together = plan.p == 1 && m > 1 && m <= TOGETHER_MAX;
    const std::size_t at_t = together ? 1 : m;
    const std::size_t at_j = together ? half : 1;

    // A level of few columns: its sums read each root from wp where it
    // falls, with no table of roots to build (at 111 = 3 37 the table took
    // as long as a column's sums).  Its sequences are one apart in t
    // (at_t = 1: one column, or transformed together).
    if (plan.p == 1 && m <= GATHERED_MAX && half > SUMS_ONE_AT_A_TIME) {
        gathered_sums(y, y0, z, m, p, wp, g, stride, at_j, kind);
    } else {
        table_sums(y, y0, z, m, p, wp, g, stride, &plan, at_t, at_j, kind);
    }
    if (together) {
        // Output k of transform t - 1 at f[k half + t - 1].
        cpx f[TOGETHER_MAX * (cfft_max_prime / 2)];
        kernels_of(kind).cfft_pass(z, f, plan.roots_q, m, half, 1, m);
        for (std::size_t t = 1; t <= half; t++)
            for (std::size_t k = 0; k < m; k++) {
                const cpx h = f[k * half + t - 1];
                const std::size_t index = t + p * k;
                data[stride * index] = static_cast<float>(h.re - h.im);
                data[stride * (n - index)] = static_cast<float>(h.re + h.im);
            }
        return;
    }
    for (std::size_t t = 1; t <= half; t++) {
        cpx *f = z + (t - 1) * m;
        if (plan.p == 1)
            f = cfft(f, plan.work, plan.roots_q, m, kind); // no copy back
        else
            cfft_from_split(&plan, f);
        for (std::size_t k = 0; k < m; k++) {
            const std::size_t index = t + p * k;
            data[stride * index] = static_cast<float>(f[k].re - f[k].im);
            data[stride * (n - index)] = static_cast<float>(f[k].re + f[k].im);
        }
    }
}

// The scratch: the (p - 1) / 2 sequences of the first level, the real y_0
// (m entries), the largest level's split tables and work, and the roots of
// order n.
struct odd_layout {
    cpx *z;
    double *y0;
    cpx *space;
    cpx *roots;
};

void lay_out(scratch_arena *a, odd_layout *l, const odd_plan *o)
{
    l->z = arena_take<cpx>(a, o->values);
    l->y0 = arena_take<double>(a, o->m[0]);
    l->space = arena_take<cpx>(a, o->split);
    l->roots = arena_take<cpx>(a, root_gen_size(o->count));
}

// What a plan keeps: the roots of order n and every level's split tables;
// and what a run takes: the sequences, y_0 and the largest level's split
// work.
struct odd_tables {
    cpx *roots;
    cfft_split *levels; // each level's split, set up on its tables
    cpx *split[max_levels];
};

struct odd_work {
    cpx *z;
    double *y0;
    cpx *split;
};

std::size_t level_length(const odd_plan *o, std::size_t at)
{
    return o->m[at];
}

void lay_out_tables(scratch_arena *a, odd_tables *t, const odd_plan *o)
{
    t->roots = arena_take<cpx>(a, root_gen_size(o->count));
    t->levels = arena_take<cfft_split>(a, o->levels);
    for (std::size_t at = 0; at < o->levels; at++)
        t->split[at] = arena_take<cpx>(a, cfft_split_tables_size(level_length(o, at)));
}

void lay_out_work(scratch_arena *a, odd_work *w, const odd_plan *o)
{
    std::size_t work = 0;
    for (std::size_t at = 0; at < o->levels; at++) {
        const std::size_t m = level_length(o, at);
        const std::size_t size = cfft_split_size(m) - cfft_split_tables_size(m);
        work = size > work ? size : work;
    }
    w->z = arena_take<cpx>(a, o->values);
    w->y0 = arena_take<double>(a, level_length(o, 0));
    w->split = arena_take<cpx>(a, work);
}

} // namespace

struct odd_prepared {
    odd_plan o;
    simd_kind kind;
    root_gen g;
    const cfft_split *split; // each level's, tables only, in the block
    void *block;
};

namespace {

// The levels in turn, each with its split tables and work.
void run_levels(float *data, const odd_plan *o, const root_gen *g, const cfft_split *split,
                const odd_work *w, simd_kind kind)
{
    level<float>(data, w->y0, w->z, data, o, 0, g, &split[0], w->split, kind);
    for (std::size_t at = 1; at < o->levels; at++)
        level<double>(w->y0, w->y0, w->z, data, o, at, g, &split[at], w->split, kind);
    data[0] = static_cast<float>(w->y0[0]);
}

} // namespace

std::uint64_t fht_odd_scratch(std::size_t n)
{
    odd_plan o;
    plan_levels(&o, n);
    return o.levels == 0 ? 0 : arena_reservation(&o, lay_out);
}

int fht_odd(float *data, std::size_t n, simd_kind kind)
{
    odd_plan o;
    plan_levels(&o, n);
    if (o.levels == 0)
        return 0;
    scratch_arena a;
    odd_layout l;
    if (!arena_open(&a, &l, &o, lay_out))
        return -1;
    root_gen g;
    root_gen_init(&g, l.roots, n, kind);
    // One level's tables at a time, in the space of the largest, with its
    // work after them.
    cfft_split split[max_levels];
    odd_work w = {l.z, l.y0, nullptr};
    for (std::size_t at = 0; at < o.levels; at++) {
        const std::size_t m = level_length(&o, at);
        cfft_split_init_tables(&split[0], l.space, m, &g, o.stride[at] * o.radix[at], kind);
        w.split = l.space + cfft_split_tables_size(m);
        if (at == 0)
            level<float>(data, w.y0, w.z, data, &o, 0, &g, &split[0], w.split, kind);
        else
            level<double>(w.y0, w.y0, w.z, data, &o, at, &g, &split[0], w.split, kind);
    }
    data[0] = static_cast<float>(w.y0[0]);
    arena_release(&a);
    return 0;
}

odd_prepared *fht_odd_prepare(std::size_t n, simd_kind kind)
{
    odd_prepared *r = static_cast<odd_prepared *>(std::malloc(sizeof(odd_prepared)));
    if (!r)
        return nullptr;
    plan_levels(&r->o, n);
    r->kind = kind;
    r->block = nullptr;
    if (r->o.levels == 0)
        return r;
    scratch_arena a;
    odd_tables t;
    if (!arena_open(&a, &t, &r->o, lay_out_tables)) {
        std::free(r);
        return nullptr;
    }
    root_gen_init(&r->g, t.roots, n, kind);
    for (std::size_t at = 0; at < r->o.levels; at++) {
        const std::size_t m = level_length(&r->o, at);
        cfft_split_init_tables(&t.levels[at], t.split[at], m, &r->g,
                               r->o.stride[at] * r->o.radix[at], kind);
    }
    r->split = t.levels;
    r->block = a.block;
    return r;
}

int fht_odd_run(float *data, const odd_prepared *r)
{
    if (r->o.levels == 0)
        return 0;
    scratch_arena a;
    odd_work w;
    if (!arena_open(&a, &w, &r->o, lay_out_work))
        return -1;
    run_levels(data, &r->o, &r->g, r->split, &w, r->kind);
    arena_release(&a);
    return 0;
}

void fht_odd_release(odd_prepared *r)
{
    if (r)
        std::free(r->block);
    std::free(r);
}
