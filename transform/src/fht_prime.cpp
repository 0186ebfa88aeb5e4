// fht_prime.cpp - the Hartley transform of a prime count n, and of twice a
// prime, by Rader's permutation, in double precision.
//
// With g a primitive root modulo n, the indices 1 .. n-1 are the powers
// g^m, and H[g^p] = x[0] + sum_q x[g^-q] cas(2 pi g^(p-q) / n): a cyclic
// convolution of length L = n - 1 of two real sequences, the permuted
// samples and the kernel cas(2 pi g^m / n).  H[0] is the plain sum.
// Both sequences are real, so the convolution is done by complex transforms
// of half its length, each real sequence packed as even + i odd: three of
// them (samples, kernel, product), where a complex convolution of the
// complex chirp would take three of twice the length.  When L / 2 has only
// small prime factors the convolution is cyclic at length L itself;
// otherwise both sequences are zero-padded to a length M >= 2L - 1 of
// factors 2, 3 and 5 with the kernel wrapped around its end.
//
// The spectra stay in the long transform's split order (cfft.h) between
// the forward transforms and the backward one; the pairs k, M/2 - k that
// the real-sequence separation needs are found in that order directly; the
// product of the two spectra there is a kernel (rader_product.h), this
// file's the portable kind.
// Scratch: one heap block of two M/2 complex values, the n - 1 powers of g
// as 32-bit indices, and small tables.
//
// Twice a prime p (paired samples, z[j] = x[2j] + i x[2j + 1]): the Fourier
// transform Z of the p complex values is, the same way, Z[0] = sum z and
// Z[g^k] = z[0] + sum_q z[g^-q] exp(-2 pi i g^(k-q) / p), a complex cyclic
// convolution of length p - 1, done with complex transforms of that length
// (or zero-padded to M >= 2 (p - 1) - 1 of factors 2, 3 and 5, the kernel
// wrapped); the Hartley spectrum then comes from Z as for other paired
// counts.  Where the chirp convolution took three transforms of about 2 p
// points, this takes three of p - 1 (two with a plan).
#include "drivers.h"
#include "cfft.h"
#include "kernels.h"
#include "scratch.h"

#include <cstdint>
#include <cstring>

namespace {

// powers[e] = g^e mod n for e < count = n - 1.  Since g^(count / 2) = -1
// mod n (g is a primitive root), the second half is n less the first, so
// only the first is multiplied out (rader_powers).
void fill_powers(std::uint32_t *powers, std::uint64_t g, std::uint64_t n, std::size_t count,
                 simd_kind kind)
{
    const std::size_t half = count / 2;
    kernels_of(kind).rader_powers(powers, g, n, half);
    const std::uint32_t n32 = static_cast<std::uint32_t>(n);
    for (std::size_t e = 0; e < half; e++)
        powers[half + e] = n32 - powers[e];
}

// The permutation's reads and writes land anywhere in the samples, which
// beyond a few hundred thousand do not fit in the nearer caches: the entry
// GATHER_AHEAD steps on is asked for while this one is taken, so that many
// of those misses are in flight at once (the powers say where they are).
const std::size_t GATHER_AHEAD = 64;

template <typename T>
inline void fetch_ahead(const T *base, const std::uint32_t *powers, std::size_t e, std::size_t len,
                        std::size_t scale, bool write)
{
    if (e + GATHER_AHEAD < len) {
        const T *at = base + scale * powers[e + GATHER_AHEAD];
        if (write)
            __builtin_prefetch(at, 1);
        else
            __builtin_prefetch(at, 0);
    }
}

// Entry q of a packed real sequence (even entries real parts, odd ones
// imaginary).
inline void put(cpx *z, std::size_t q, double v)
{
    if (q & 1)
        z[q >> 1].im = v;
    else
        z[q >> 1].re = v;
}

#define RADER_FN inline
#include "rader_product.h"

// The convolution's lengths for the count n, a prime or (paired) twice a
// prime: cyclic at len = prime - 1 when the transforms can take it (len /
// 2 for the real convolution, len for the complex one), else zero-padded to
// m; the transforms are of h = m / 2 (real) or m (complex), with roots of
// order m at step 2 or of order h at step 1.
struct prime_plan {
    std::size_t n;
    bool paired;
    std::size_t prime;
    std::size_t len;
    bool cyclic;
    std::uint64_t m;
    std::uint64_t h;
    std::uint64_t order;
    std::size_t step;
};

void plan_prime(prime_plan *p, std::size_t n)
{
    p->n = n;
    p->paired = n % 2 == 0;
    p->prime = p->paired ? n / 2 : n;
    p->len = p->prime - 1;
    if (p->paired) {
        p->cyclic = cfft_smooth(p->len) != 0;
        p->m = p->cyclic ? p->len : cfft_fast_length(2 * static_cast<std::uint64_t>(p->len) - 1);
        p->h = p->m;
        p->order = p->h;
        p->step = 1;
        return;
    }
    p->cyclic = cfft_smooth(p->len / 2) != 0;
    p->m = p->cyclic ? p->len : 2 * cfft_fast_length(p->len);
    p->h = p->m / 2;
    p->order = p->m;
    p->step = 2;
}

// The tables, which a plan keeps: the kernel's packed spectrum (in split
// order), the split tables for length h, the roots of order m and of order
// n, and the n - 1 powers of g; the work of a run: the samples' packed
// sequence and the split's work space, the long arrays each from a cache
// line on (arena_take_line).  fht takes both in its one block, in
// this order.  (Where m does not fit in a size_t, the take of the kernel
// already marks the arena too large, and what follows is not used.)
struct prime_tables {
    cpx *zk;
    cpx *split;
    cpx *roots_m;
    cpx *roots_n;
    std::uint32_t *powers;
};

struct prime_work {
    cpx *za;
    cpx *values; // paired: the p complex values' transform
    cpx *split;
};

struct prime_layout {
    prime_tables t;
    prime_work w;
};

void lay_out_tables(scratch_arena *a, prime_tables *t, const prime_plan *p)
{
    t->zk = arena_take_line<cpx>(a, p->h);
    t->split = arena_take<cpx>(a, cfft_split_tables_size(static_cast<std::size_t>(p->h)));
    t->roots_m = arena_take<cpx>(a, root_gen_size(static_cast<std::size_t>(p->order)));
    t->roots_n = arena_take<cpx>(a, root_gen_size(p->n));
    t->powers = arena_take<std::uint32_t>(a, p->len);
}

void lay_out_work(scratch_arena *a, prime_work *w, const prime_plan *p)
{
    const std::size_t h = static_cast<std::size_t>(p->h);
    w->za = arena_take_line<cpx>(a, p->h);
    w->values = p->paired ? arena_take_line<cpx>(a, p->prime) : nullptr;
    w->split = arena_take_line<cpx>(a, cfft_split_size(h) - cfft_split_tables_size(h));
}

void lay_out(scratch_arena *a, prime_layout *l, const prime_plan *p)
{
    lay_out_tables(a, &l->t, p);
    lay_out_work(a, &l->w, p);
}

} // namespace

// What a run needs besides its work: the lengths, the tables and the split
// set up on them.
struct prime_prepared {
    prime_plan p;
    prime_tables t;
    root_gen g_m;
    root_gen g_n;     // order n: the kernel's and, paired, the Hartley step's
    cfft_split split; // no work space of its own
    void *block;      // the tables' block, for a plan
};

namespace {

// Fills the tables of t (laid out already) with the work w as scratch: the
// powers of g and the kernel's spectrum.
void prepare(prime_prepared *r, const prime_work *w, simd_kind kind)
{
    const prime_plan &p = r->p;
    const std::size_t n = p.n, len = p.len;
    const std::size_t m = static_cast<std::size_t>(p.m);
    const std::size_t h = static_cast<std::size_t>(p.h);
    cpx *zk = r->t.zk;
    std::uint32_t *powers = r->t.powers;
    root_gen_init(&r->g_m, r->t.roots_m, static_cast<std::size_t>(p.order), kind);
    root_gen_init(&r->g_n, r->t.roots_n, n, kind);
    cfft_split_init_tables(&r->split, r->t.split, h, &r->g_m, p.step, kind);

    fill_powers(powers, primitive_root(p.prime), p.prime, len, kind);
    // g^(e + half) = -g^e, so the kernel's second half holds the conjugate
    // roots of its first: one root formed for each pair, and the two
    // halves exact mirrors of each other.
    const std::size_t half = len / 2;
    if (p.paired) {
        // exp(-2 pi i g^e / p) is the root 2 g^e of order n = 2 p.
        for (std::size_t j = len; j < m; j++)
            zk[j] = {0.0, 0.0};
        for (std::size_t e = 0; e < half; e++) {
            const cpx root = root_at(&r->g_n, 2 * static_cast<std::size_t>(powers[e]));
            zk[e] = root;
            zk[e + half] = conj(root);
            if (!p.cyclic) {
                if (e > 0)
                    zk[m - len + e] = root;
                zk[m - len + e + half] = conj(root);
            }
        }
    } else {
        kernels_of(kind).rader_cas(zk, powers, half, &r->g_n);
        if (!p.cyclic) {
            // Packed entries len .. m - len zero, and m - len + e for e >= 1
            // entry e again: whole doubles, copied as bytes.
            static_assert(sizeof(cpx) == 2 * sizeof(double), "cpx is its two parts");
            unsigned char *bytes = reinterpret_cast<unsigned char *>(zk);
            const std::size_t d = sizeof(double);
            std::memset(bytes + len * d, 0, (m - 2 * len + 1) * d);
            std::memcpy(bytes + (m - len + 1) * d, bytes + d, (len - 1) * d);
        }
    }
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);
    cfft_to_split(&split, zk);
}

// The transform of paired samples, twice a prime: the complex convolution,
// then the Hartley step of paired samples (cfft_passes.h).
void run_paired(float *data, const prime_prepared *r, const prime_work *w)
{
    const std::size_t len = r->p.len;
    const std::size_t h = static_cast<std::size_t>(r->p.h);
    const std::uint32_t *powers = r->t.powers;
    const cpx *zk = r->t.zk;
    cpx *za = w->za;
    cpx *values = w->values;
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);

    for (std::size_t j = len; j < h; j++)
        za[j] = {0.0, 0.0};
    const cpx z0 = {data[0], data[1]};
    cpx sum = z0;
    for (std::size_t e = 0; e < len; e++) {
        fetch_ahead(data, powers, e, len, 2, false);
        const std::size_t at = powers[e]; // g^e
        const cpx z = {data[2 * at], data[2 * at + 1]};
        sum = add(sum, z);
        za[e == 0 ? 0 : len - e] = z; // entry q holds z[g^-q]
    }
    cfft_to_split(&split, za);
    // The inverse transform as the conjugate of the forward transform of the
    // conjugate; the 1/h is applied as the values are formed.
    for (std::size_t j = 0; j < h; j++)
        za[j] = conj(cmul(za[j], zk[j]));
    cfft_from_split(&split, za);
    const double inv_h = 1.0 / static_cast<double>(h);
    values[0] = sum;
    for (std::size_t e = 0; e < len; e++) {
        fetch_ahead(values, powers, e, len, 1, true);
        values[powers[e]] = add(z0, {za[e].re * inv_h, -za[e].im * inv_h});
    }
    kernels_of(split.kind).hartley_pairs(values, data, r->p.n, r->p.prime, &r->g_n, nullptr);
}

// The transform of data with the tables of r and the work w.
void run(float *data, const prime_prepared *r, const prime_work *w)
{
    if (r->p.paired) {
        run_paired(data, r, w);
        return;
    }
    const std::size_t len = r->p.len;
    const std::size_t h = static_cast<std::size_t>(r->p.h);
    const std::uint32_t *powers = r->t.powers;
    cpx *za = w->za;
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);

    for (std::size_t j = len / 2; j < h; j++)
        za[j] = {0.0, 0.0};
    // Entry q holds x[g^-q] = x[g^(len - q)]: entry 0 and 1 the powers 0
    // and len - 1, and the pair at q - 1 and q (q odd) the powers len - q
    // + 1 and len - q, taken in rising order for the sum.
    const double first = data[powers[0]];
    double sum = data[0] + first;
    for (std::size_t e = 1; e + 1 < len; e += 2) {
        fetch_ahead(data, powers, e, len, 1, false);
        fetch_ahead(data, powers, e + 1, len, 1, false);
        const double odd = data[powers[e]], even = data[powers[e + 1]];
        sum += odd;
        sum += even;
        za[(len - e - 1) / 2] = {even, odd};
    }
    const double last = data[powers[len - 1]];
    sum += last;
    za[0] = {first, last};
    cfft_to_split(&split, za);
    kernels_of(split.kind).rader_products(za, r->t.zk, split.p, split.q, &r->g_m);
    cfft_from_split(&split, za);

    const double x0 = data[0];
    const double inv_h = 1.0 / static_cast<double>(h);
    data[0] = static_cast<float>(sum);
    for (std::size_t e = 0; e < len; e += 2) {
        // The backward transform is the conjugate of the forward one.
        const cpx v = za[e / 2];
        fetch_ahead(data, powers, e, len, 1, true);
        fetch_ahead(data, powers, e + 1, len, 1, true);
        data[powers[e]] = static_cast<float>(x0 + v.re * inv_h);
        data[powers[e + 1]] = static_cast<float>(x0 + -v.im * inv_h);
    }
}

} // namespace

std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t n)
{
    std::uint64_t r = 1;
    b %= n;
    while (e) {
        if (e & 1)
            r = r * b % n;
        b = b * b % n;
        e >>= 1;
    }
    return r;
}

// In POWER_RUNS interleaved runs (each starting at its own power) so that
// the multiplications modulo n do not wait on each other (eight measured
// faster than four at 65537, and sixteen slower than four: their states no
// longer stay in registers).  The remainder comes from a double-precision
// quotient corrected by one step either way: g < n < 2^31, so the product
// is below 2^62 and the quotient's error below one.
const std::size_t POWER_RUNS = 8;

void rader_powers_portable(std::uint32_t *powers, std::uint64_t g, std::uint64_t n,
                           std::size_t count)
{
    const std::size_t run = (count + POWER_RUNS - 1) / POWER_RUNS;
    const double inv_n = 1.0 / static_cast<double>(n);
    const std::int64_t sn = static_cast<std::int64_t>(n);
    std::uint64_t idx[POWER_RUNS];
    for (std::size_t c = 0; c < POWER_RUNS; c++)
        idx[c] = pow_mod(g, c * run, n);
    for (std::size_t i = 0; i < run; i++)
        for (std::size_t c = 0; c < POWER_RUNS; c++) {
            if (c * run + i < count)
                powers[c * run + i] = static_cast<std::uint32_t>(idx[c]);
            // Both below 2^62: the signed conversions, which are single
            // instructions, give the same values as the unsigned ones.
            const std::int64_t t = static_cast<std::int64_t>(idx[c] * g);
            const std::int64_t q = static_cast<std::int64_t>(static_cast<double>(t) * inv_n);
            std::int64_t r = t - q * sn;
            r += r < 0 ? sn : 0;
            r -= r >= sn ? sn : 0;
            idx[c] = static_cast<std::uint64_t>(r);
        }
}

void rader_cas_portable(cpx *packed, const std::uint32_t *powers, std::size_t half,
                        const root_gen *g)
{
    for (std::size_t e = 0; e < half; e++) {
        // w = exp(-2 pi i g^e / n); at -g^e it is conj w.
        const cpx w = root_at(g, powers[e]);
        put(packed, e, w.re - w.im);
        put(packed, e + half, w.re + w.im);
    }
}

void rader_products_portable(cpx *za, const cpx *zk, std::size_t p, std::size_t q,
                             const root_gen *g)
{
    const std::size_t h = p * q;
    rader_product_zero(za, zk);
    for (std::size_t k1 = 0; k1 < p; k1++)
        for (std::size_t k2 = k1 == 0 ? 1 : 0; k2 < q; k2++) {
            const std::size_t k = k1 + p * k2;
            if (2 * k > h)
                continue;
            rader_product_one(za, zk, rader_at(k1, k2, q), rader_mirror(k1, k2, p, q),
                              root_at(g, k));
        }
}

std::uint64_t primitive_root(std::uint64_t n)
{
    std::uint64_t factors[32];
    int count = 0;
    std::uint64_t rest = n - 1;
    for (std::uint64_t d = 2; d * d <= rest; d++)
        if (rest % d == 0) {
            factors[count++] = d;
            while (rest % d == 0)
                rest /= d;
        }
    if (rest > 1)
        factors[count++] = rest;
    for (std::uint64_t g = 2;; g++) {
        int i = 0;
        while (i < count && pow_mod(g, (n - 1) / factors[i], n) != 1)
            i++;
        if (i == count)
            return g;
    }
}

std::uint64_t fht_prime_scratch(std::size_t n)
{
    prime_plan p;
    plan_prime(&p, n);
    return arena_reservation(&p, lay_out);
}

int fht_prime(float *data, std::size_t n, simd_kind kind)
{
    prime_prepared r;
    plan_prime(&r.p, n);
    scratch_arena a;
    prime_layout l;
    if (!arena_open(&a, &l, &r.p, lay_out))
        return -1;
    r.t = l.t;
    prepare(&r, &l.w, kind);
    run(data, &r, &l.w);
    arena_release(&a);
    return 0;
}

prime_prepared *fht_prime_prepare(std::size_t n, simd_kind kind)
{
    prime_prepared *r = static_cast<prime_prepared *>(std::malloc(sizeof(prime_prepared)));
    if (!r)
        return nullptr;
    plan_prime(&r->p, n);
    scratch_arena tables, work;
    prime_work w;
    if (!arena_open(&tables, &r->t, &r->p, lay_out_tables)) {
        std::free(r);
        return nullptr;
    }
    if (!arena_open(&work, &w, &r->p, lay_out_work)) {
        arena_release(&tables);
        std::free(r);
        return nullptr;
    }
    prepare(r, &w, kind);
    arena_release(&work);
    r->block = tables.block;
    return r;
}

int fht_prime_run(float *data, const prime_prepared *r)
{
    scratch_arena a;
    prime_work w;
    if (!arena_open(&a, &w, &r->p, lay_out_work))
        return -1;
    run(data, r, &w);
    arena_release(&a);
    return 0;
}

void fht_prime_release(prime_prepared *r)
{
    if (r)
        std::free(r->block);
    std::free(r);
}
