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
//
// A prime P times a cofactor Q (fht_prime_columns): Q real columns of P
// samples each by the real convolution, with one set of tables, then
// transforms of length Q across them (below); Q has small factors only,
// or besides them one second prime, or P once more.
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

} // namespace

bool rader_cyclic(std::size_t length)
{
    for (std::size_t d = 2; d <= CYCLIC_RADIX_MAX && length > 1; d++)
        while (length % d == 0)
            length /= d;
    return length == 1;
}

namespace {

void plan_prime(prime_plan *p, std::size_t n)
{
    p->n = n;
    p->paired = n % 2 == 0;
    p->prime = p->paired ? n / 2 : n;
    p->len = p->prime - 1;
    if (p->paired) {
        p->cyclic = rader_cyclic(p->len);
        p->m = p->cyclic ? p->len : cfft_fast_length(2 * static_cast<std::uint64_t>(p->len) - 1);
        p->h = p->m;
        p->order = p->h;
        p->step = 1;
        return;
    }
    p->cyclic = rader_cyclic(p->len / 2);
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

// The Hartley transform of the prime count of samples x into out (which
// may be x: every sample is read before the first output is written), by
// the real convolution with the tables of r and the work w.  out is float
// for the prime path itself and double for a column of a composite count
// (fht_prime_columns), where the outputs are summed further before they
// are rounded.
template <typename Out>
void run_real(const float *x, Out *out, const prime_prepared *r, const prime_work *w)
{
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
    const double first = x[powers[0]];
    double sum = x[0] + first;
    for (std::size_t e = 1; e + 1 < len; e += 2) {
        fetch_ahead(x, powers, e, len, 1, false);
        fetch_ahead(x, powers, e + 1, len, 1, false);
        const double odd = x[powers[e]], even = x[powers[e + 1]];
        sum += odd;
        sum += even;
        za[(len - e - 1) / 2] = {even, odd};
    }
    const double last = x[powers[len - 1]];
    sum += last;
    za[0] = {first, last};
    cfft_to_split(&split, za);
    kernels_of(split.kind).rader_products(za, r->t.zk, split.p, split.q, &r->g_m);
    cfft_from_split(&split, za);

    const double x0 = x[0];
    const double inv_h = 1.0 / static_cast<double>(h);
    out[0] = static_cast<Out>(sum);
    for (std::size_t e = 0; e < len; e += 2) {
        // The backward transform is the conjugate of the forward one.
        const cpx v = za[e / 2];
        fetch_ahead(out, powers, e, len, 1, true);
        fetch_ahead(out, powers, e + 1, len, 1, true);
        out[powers[e]] = static_cast<Out>(x0 + v.re * inv_h);
        out[powers[e + 1]] = static_cast<Out>(x0 + -v.im * inv_h);
    }
}

// The transform of data with the tables of r and the work w.
void run(float *data, const prime_prepared *r, const prime_work *w)
{
    if (r->p.paired)
        run_paired(data, r, w);
    else
        run_real(data, data, r, w);
}

} // namespace

namespace {

// a b mod n for a, b < n < 2^31: the product is below 2^62, so the quotient
// from its double-precision value is off by at most one, corrected either
// way (a division of 64 bits takes several times as long; a stateless fht
// at a small prime spent a tenth of its time in them).  Both conversions
// are signed, which are single instructions and exact below 2^62.
inline std::uint64_t mul_mod_31(std::uint64_t a, std::uint64_t b, std::uint64_t n, double inv_n)
{
    const std::int64_t sn = static_cast<std::int64_t>(n);
    const std::int64_t t = static_cast<std::int64_t>(a * b);
    const std::int64_t q = static_cast<std::int64_t>(static_cast<double>(t) * inv_n);
    std::int64_t r = t - q * sn;
    r += r < 0 ? sn : 0;
    r -= r >= sn ? sn : 0;
    return static_cast<std::uint64_t>(r);
}

} // namespace

std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t n)
{
    std::uint64_t r = 1;
    b %= n;
    if (n < (std::uint64_t(1) << 31)) {
        const double inv_n = 1.0 / static_cast<double>(n);
        while (e) {
            if (e & 1)
                r = mul_mod_31(r, b, n, inv_n);
            b = mul_mod_31(b, b, n, inv_n);
            e >>= 1;
        }
        return r;
    }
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
    // Each run's start g^(c run) from the one before it.
    std::uint64_t idx[POWER_RUNS];
    const std::uint64_t step = pow_mod(g, run, n);
    idx[0] = 1;
    for (std::size_t c = 1; c < POWER_RUNS; c++)
        idx[c] = mul_mod_31(idx[c - 1], step, n, inv_n);
    for (std::size_t i = 0; i < run; i++)
        for (std::size_t c = 0; c < POWER_RUNS; c++) {
            if (c * run + i < count)
                powers[c * run + i] = static_cast<std::uint32_t>(idx[c]);
            idx[c] = mul_mod_31(idx[c], g, n, inv_n);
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

// --- a prime times a coprime cofactor, by columns of the prime ----------
//
// n = P Q with P the prime and Q coprime to it: by Good and Thomas's index
// maps sample (n1 Q + n2 P) mod n is entry n1 of the real column n2, and
// the Fourier transform at the k with k = k1 mod P and k = k2 mod Q is
// X[k1, k2] = sum over n2 of C_n2[k1] w_Q^(n2 k2), C_n2 the transform of
// column n2 (length P), with no twiddles between.  Each column's Hartley
// transform is the prime path's real convolution above, its tables (the
// kernel's spectrum among them) made once for all Q columns, its outputs
// kept in double; C_n2[k1] = (H[k1] + H[-k1]) / 2 + i (H[-k1] - H[k1]) / 2.
// Real samples give X[-k1, -k2] = conj X[k1, k2], so the Q-point transforms
// across the columns are needed for k1 <= (P - 1) / 2 only, and each gives
// the outputs at k and at n - k.  Where the complex transform of all n
// samples would take transforms of length P - 1 (or padded) for each of Q
// rows, this takes real ones, at half that length, for each of Q columns.
// Q = S R, S with small factors only and R 1 or a prime above them: the
// transforms across, several at once, are the passes' where R is 1, Rader's
// complex convolutions of length R - 1 (zero-padded where that is not
// cyclic, rader_cyclic; their kernel's spectrum made once) where S is 1,
// and both by Good and Thomas's maps again where neither is.
// Where P divides Q (once: Q = S P), the maps are Cooley and Tukey's
// instead: column n2 holds samples n1 Q + n2, X[k1 + P k2] = sum over n2 of
// C_n2[k1] w_n^(n2 k1) w_Q^(n2 k2), the twiddles applied as the transforms
// across are filled, and X[-k1, Q - 1 - k2] = conj X[k1, k2] at k1 > 0
// gives the outputs at n - k the same way.
namespace {

// Transforms across the columns taken together, at most this many entries
// (Q of each, or the convolution's length), so that they and their work
// stay in the nearer caches.
const std::size_t ACROSS_ENTRIES = 1024;

struct columns_plan {
    prime_plan prime; // of P
    simd_kind kind;
    std::size_t n, q;
    std::size_t e_big, e_small; // 1 mod P and 0 mod Q, and the reverse
    bool twisted;               // P divides Q: Cooley and Tukey's maps instead
    std::size_t s, r;           // Q = s r
    std::size_t f_s, f_r;       // 1 mod s and 0 mod r, and the reverse (mod Q)
    std::size_t conv, root;     // r > 1: its convolution's length, primitive root
    std::size_t block;          // transforms across taken together
};

// u (u^-1 mod v) mod w for a prime v, u coprime to it, w = u v < 2^31.
std::size_t crt_unit(std::size_t u, std::size_t v, std::size_t w)
{
    return static_cast<std::size_t>(u * pow_mod(u % v, v - 2, v) % w);
}

void plan_columns(columns_plan *c, std::size_t n, std::size_t prime, simd_kind kind)
{
    plan_prime(&c->prime, prime);
    c->kind = kind;
    c->n = n;
    c->q = n / prime;
    // e_big = Q (Q^-1 mod P); with e_small their sum is 1 mod P and mod Q.
    // Where P divides Q, k = k1 + P k2 instead.
    c->twisted = c->q % prime == 0;
    c->e_big = c->twisted ? 1 : crt_unit(c->q, prime, n);
    c->e_small = c->twisted ? prime : (n + 1 - c->e_big) % n;
    c->s = 1;
    c->r = c->q;
    for (std::size_t d = 2; d <= cfft_max_prime && c->r > 1; d++)
        while (c->r % d == 0) {
            c->r /= d;
            c->s *= d;
        }
    c->f_s = c->f_r = c->conv = c->root = 0;
    std::size_t across = c->q;
    if (c->r > 1) {
        c->f_r = crt_unit(c->s, c->r, c->q);
        c->f_s = (c->q + 1 - c->f_r) % c->q;
        c->conv = rader_cyclic(c->r - 1) ? c->r - 1
                                         : static_cast<std::size_t>(cfft_fast_length(2 * c->r - 3));
        c->root = static_cast<std::size_t>(primitive_root(c->r));
        across = c->conv > across ? c->conv : across;
    }
    c->block = across < ACROSS_ENTRIES ? ACROSS_ENTRIES / across : 1;
}

// The prime's tables; the roots of order s with their generator; for r > 1
// the roots of order r and of order conv, each with its generator, the
// convolution's kernel spectrum and the permutations in and out (r - 1
// each).  The prime's work, a column's samples, every column's Hartley
// transform (n doubles), the transforms across with their work, for r > 1
// the convolutions with theirs, and for s, r > 1 the transforms across in
// the order of their own index maps.
struct columns_tables {
    prime_tables t;
    cpx *gen_n; // twisted: the twiddles' generator, order n
    cpx *roots_s;
    cpx *gen_s;
    cpx *roots_r;
    cpx *gen_r;
    cpx *kernel;
    cpx *roots_conv;
    cpx *gen_conv;
    std::uint32_t *order_in;  // g^-t mod r
    std::uint32_t *order_out; // g^t mod r
};

struct columns_work {
    prime_work w;
    float *column;
    double *hartley;
    cpx *across;
    cpx *across_work;
    cpx *mapped;
    cpx *conv;
    cpx *conv_work;
};

struct columns_layout {
    columns_tables t;
    columns_work w;
};

void lay_out_columns_tables(scratch_arena *a, columns_tables *t, const columns_plan *c)
{
    lay_out_tables(a, &t->t, &c->prime);
    t->gen_n = c->twisted ? arena_take<cpx>(a, root_gen_size(c->n)) : nullptr;
    t->roots_s = arena_take<cpx>(a, c->s);
    t->gen_s = arena_take<cpx>(a, root_gen_size(c->s));
    t->roots_r = t->gen_r = t->kernel = t->roots_conv = t->gen_conv = nullptr;
    t->order_in = t->order_out = nullptr;
    if (c->r > 1) {
        t->roots_r = arena_take<cpx>(a, c->r);
        t->gen_r = arena_take<cpx>(a, root_gen_size(c->r));
        t->kernel = arena_take<cpx>(a, c->conv);
        t->roots_conv = arena_take<cpx>(a, c->conv);
        t->gen_conv = arena_take<cpx>(a, root_gen_size(c->conv));
        t->order_in = arena_take<std::uint32_t>(a, c->r - 1);
        t->order_out = arena_take<std::uint32_t>(a, c->r - 1);
    }
}

void lay_out_columns_work(scratch_arena *a, columns_work *w, const columns_plan *c)
{
    lay_out_work(a, &w->w, &c->prime);
    w->column = arena_take<float>(a, c->prime.prime);
    w->hartley = arena_take<double>(a, c->n);
    w->across = arena_take<cpx>(a, c->q * c->block);
    w->across_work = arena_take<cpx>(a, c->q * c->block);
    w->mapped = w->conv = w->conv_work = nullptr;
    if (c->r > 1) {
        w->conv = arena_take<cpx>(a, c->conv * c->block);
        w->conv_work = arena_take<cpx>(a, c->conv * c->block);
        if (c->s > 1)
            w->mapped = arena_take<cpx>(a, c->q * c->block);
    }
}

void lay_out_columns(scratch_arena *a, columns_layout *l, const columns_plan *c)
{
    lay_out_columns_tables(a, &l->t, c);
    lay_out_columns_work(a, &l->w, c);
}

} // namespace

struct columns_prepared {
    columns_plan c;
    prime_prepared prime;
    columns_tables t;
    root_gen g_n; // twisted: order n
    void *block;  // the tables' block, for a plan
};

namespace {

// The roots of order count from a generator set up in gen.
void fill_roots_of(cpx *roots, cpx *gen, std::size_t count, simd_kind kind)
{
    root_gen g;
    root_gen_init(&g, gen, count, kind);
    fill_roots(roots, count, &g, 1);
}

// For r > 1: the permutations, and the kernel w_r^(g^t) (t < r - 1) laid
// out for a cyclic convolution of length conv (negative offsets at its top
// where it is padded), transformed.
void prepare_across_rader(columns_prepared *r, const columns_work *w)
{
    const columns_plan &c = r->c;
    const columns_tables &t = r->t;
    const std::size_t q = c.r, conv = c.conv;
    fill_roots_of(t.roots_r, t.gen_r, q, c.kind);
    fill_roots_of(t.roots_conv, t.gen_conv, conv, c.kind);
    for (std::size_t j = 0; j < conv; j++)
        t.kernel[j] = {0.0, 0.0};
    std::uint64_t power = 1;
    for (std::size_t s = 0; s + 1 < q; s++) {
        t.order_out[s] = static_cast<std::uint32_t>(power);
        t.order_in[s == 0 ? 0 : q - 1 - s] = static_cast<std::uint32_t>(power);
        t.kernel[s] = t.roots_r[power];
        if (conv != q - 1 && s > 0)
            t.kernel[conv - (q - 1) + s] = t.roots_r[power];
        power = power * c.root % q;
    }
    const cpx *f = cfft(t.kernel, w->conv_work, t.roots_conv, conv, c.kind);
    if (f != t.kernel)
        for (std::size_t j = 0; j < conv; j++)
            t.kernel[j] = f[j];
}

void prepare_columns(columns_prepared *r, const columns_tables *t, const columns_work *w)
{
    r->t = *t;
    r->prime.p = r->c.prime;
    r->prime.t = t->t;
    r->prime.block = nullptr;
    prepare(&r->prime, &w->w, r->c.kind);
    fill_roots_of(t->roots_s, t->gen_s, r->c.s, r->c.kind);
    if (r->c.twisted)
        root_gen_init(&r->g_n, t->gen_n, r->c.n, r->c.kind);
    if (r->c.r > 1)
        prepare_across_rader(r, w);
}

// Each column's Hartley transform into w->hartley + n2 P.
void transform_columns(const float *data, const columns_prepared *r, const columns_work *w)
{
    const std::size_t n = r->c.n, q = r->c.q, big = r->c.prime.prime;
    for (std::size_t n2 = 0; n2 < q; n2++) {
        // (n1 Q + n2 P) mod n, or twisted n1 Q + n2.
        std::size_t at = r->c.twisted ? n2 : n2 * big;
        for (std::size_t n1 = 0; n1 < big; n1++) {
            w->column[n1] = data[at];
            at += q;
            if (at >= n)
                at -= n;
        }
        run_real(w->column, w->hartley + n2 * big, &r->prime, &w->w);
    }
}

// The b transforms of the prime length r interleaved in x (entry e of
// transform j at e b + j), in place, by Rader's permutation:
// X[0] = sum v, X[g^s] = v[0] + sum_t v[g^-t] c[s - t], the cyclic
// convolution forward, times the kernel's spectrum, and the inverse as the
// conjugate of the forward transform of the conjugate (1 / conv applied
// with v[0]).
void rader_across(cpx *x, const columns_prepared *r, const columns_work *w, std::size_t b)
{
    const columns_plan &c = r->c;
    const columns_tables &t = r->t;
    const std::size_t q = c.r, conv = c.conv;
    cpx *a = w->conv;
    for (std::size_t s = 0; s + 1 < q; s++) {
        const cpx *from = x + t.order_in[s] * b;
        for (std::size_t j = 0; j < b; j++)
            a[s * b + j] = from[j];
    }
    for (std::size_t e = (q - 1) * b; e < conv * b; e++)
        a[e] = {0.0, 0.0};
    cpx *f = cfft_interleaved(a, w->conv_work, t.roots_conv, conv, b, c.kind);
    for (std::size_t k = 0; k < conv; k++)
        for (std::size_t j = 0; j < b; j++)
            f[k * b + j] = conj(cmul(f[k * b + j], t.kernel[k]));
    cpx *other = f == a ? w->conv_work : a;
    const cpx *g = cfft_interleaved(f, other, t.roots_conv, conv, b, c.kind);
    const double inv = 1.0 / static_cast<double>(conv);
    for (std::size_t j = 0; j < b; j++) {
        const cpx first = x[j];
        cpx sum = first;
        for (std::size_t e = 1; e < q; e++)
            sum = add(sum, x[e * b + j]);
        x[j] = sum;
        for (std::size_t s = 0; s + 1 < q; s++) {
            const cpx v = g[s * b + j];
            x[t.order_out[s] * b + j] = {first.re + v.re * inv, first.im - v.im * inv};
        }
    }
}

// The b transforms of length Q = s r interleaved in x, s, r > 1, into x:
// entry (e1 r + e2 s) mod Q to row e1, column e2, the s-point transforms
// along the rows, Rader's along the columns, and X[k1, k2] to
// (k1 f_s + k2 f_r) mod Q.
void mapped_across(cpx *x, const columns_prepared *r, const columns_work *w, std::size_t b)
{
    const columns_plan &c = r->c;
    const std::size_t q = c.q, s = c.s, rr = c.r;
    for (std::size_t e1 = 0; e1 < s; e1++) {
        std::size_t e = e1 * rr; // (e1 r + e2 s) mod Q
        for (std::size_t e2 = 0; e2 < rr; e2++) {
            for (std::size_t j = 0; j < b; j++)
                w->mapped[(e1 * rr + e2) * b + j] = x[e * b + j];
            e += s;
            if (e >= q)
                e -= q;
        }
    }
    cpx *z = cfft_interleaved(w->mapped, w->across_work, r->t.roots_s, s, rr * b, c.kind);
    for (std::size_t k1 = 0; k1 < s; k1++) {
        rader_across(z + k1 * rr * b, r, w, b);
        std::size_t k = k1 * c.f_s % q;
        for (std::size_t k2 = 0; k2 < rr; k2++) {
            for (std::size_t j = 0; j < b; j++)
                x[k * b + j] = z[(k1 * rr + k2) * b + j];
            k += c.f_r;
            if (k >= q)
                k -= q;
        }
    }
}

// The transforms across the columns for k1 = first .. first + b - 1, each
// at entry k1 of every column's transform, into the outputs at k and n - k;
// base is k of (first, 0).
void transform_across(float *data, const columns_prepared *r, const columns_work *w,
                      std::size_t first, std::size_t b, std::size_t base)
{
    const columns_plan &c = r->c;
    const std::size_t n = c.n, q = c.q, big = c.prime.prime;
    for (std::size_t n2 = 0; n2 < q; n2++) {
        const double *hc = w->hartley + n2 * big;
        cpx *row = w->across + n2 * b;
        for (std::size_t j = 0; j < b; j++) {
            const std::size_t k1 = first + j;
            const double h = hc[k1], hm = hc[k1 == 0 ? 0 : big - k1];
            row[j] = {(h + hm) * 0.5, (hm - h) * 0.5};
            // n2 k1 < n: the twiddle's index needs no reduction.
            if (c.twisted)
                row[j] = cmul(row[j], root_at(&r->g_n, n2 * k1));
        }
    }
    const cpx *f = w->across;
    if (c.r == 1)
        f = cfft_interleaved(w->across, w->across_work, r->t.roots_s, q, b, c.kind);
    else if (c.s == 1)
        rader_across(w->across, r, w, b);
    else
        mapped_across(w->across, r, w, b);
    for (std::size_t j = 0; j < b; j++) {
        std::size_t k = base;
        for (std::size_t k2 = 0; k2 < q; k2++) {
            const cpx v = f[k2 * b + j];
            data[k] = static_cast<float>(v.re - v.im);
            // k = k1 mod P with k1 > 0, so k > 0; at k1 = 0 every k2 is here.
            if (first + j > 0)
                data[n - k] = static_cast<float>(v.re + v.im);
            k += c.e_small;
            if (k >= n)
                k -= n;
        }
        base += c.e_big;
        if (base >= n)
            base -= n;
    }
}

void run_columns(float *data, const columns_prepared *r, const columns_work *w)
{
    const columns_plan &c = r->c;
    transform_columns(data, r, w);
    const std::size_t half = (c.prime.prime + 1) / 2; // k1 = 0 .. (P - 1) / 2
    std::size_t base = 0;                             // k of (first, 0): first e_big mod n
    for (std::size_t first = 0; first < half; first += c.block) {
        const std::size_t b = half - first < c.block ? half - first : c.block;
        transform_across(data, r, w, first, b, base);
        base = static_cast<std::size_t>((base + static_cast<std::uint64_t>(b) * c.e_big) % c.n);
    }
}

} // namespace

std::uint64_t fht_prime_columns_scratch(std::size_t n, std::size_t prime)
{
    columns_plan c;
    plan_columns(&c, n, prime, SIMD_PORTABLE);
    return arena_reservation(&c, lay_out_columns);
}

int fht_prime_columns(float *data, std::size_t n, std::size_t prime, simd_kind kind)
{
    columns_prepared r;
    plan_columns(&r.c, n, prime, kind);
    scratch_arena a;
    columns_layout l;
    if (!arena_open(&a, &l, &r.c, lay_out_columns))
        return -1;
    prepare_columns(&r, &l.t, &l.w);
    run_columns(data, &r, &l.w);
    arena_release(&a);
    return 0;
}

columns_prepared *fht_prime_columns_prepare(std::size_t n, std::size_t prime, simd_kind kind)
{
    columns_prepared *r = static_cast<columns_prepared *>(std::malloc(sizeof(columns_prepared)));
    if (!r)
        return nullptr;
    plan_columns(&r->c, n, prime, kind);
    scratch_arena tables, work;
    columns_tables t;
    columns_work w;
    if (!arena_open(&tables, &t, &r->c, lay_out_columns_tables)) {
        std::free(r);
        return nullptr;
    }
    if (!arena_open(&work, &w, &r->c, lay_out_columns_work)) {
        arena_release(&tables);
        std::free(r);
        return nullptr;
    }
    prepare_columns(r, &t, &w);
    arena_release(&work);
    r->block = tables.block;
    return r;
}

int fht_prime_columns_run(float *data, const columns_prepared *r)
{
    scratch_arena a;
    columns_work w;
    if (!arena_open(&a, &w, &r->c, lay_out_columns_work))
        return -1;
    run_columns(data, r, &w);
    arena_release(&a);
    return 0;
}

void fht_prime_columns_release(columns_prepared *r)
{
    if (r)
        std::free(r->block);
    std::free(r);
}
