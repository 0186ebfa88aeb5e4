// fht_any.cpp - the Hartley transform for counts that are not powers of two,
// through a complex Fourier transform in double precision.
//
// Why this way: the radix-2 butterflies of the power-of-two path do not
// generalise, and a direct Hartley butterfly for every factor would need a
// family of cas-based kernels.  The Hartley spectrum of real samples is
// H[k] = Re F[k] - Im F[k] of their Fourier transform F, so the work is
// done by one complex transform:
//   - Odd N without prime factors above cfft_max_prime: split by a factor
//     so that half the complex work suffices for real samples (fht_odd.cpp).
//   - Prime N above cfft_max_prime: Rader's permutation turns the transform
//     into a real cyclic convolution (fht_prime.cpp).
//   - Even N: the samples are packed as L = N/2 complex values
//     x[2n] + i x[2n+1], transformed at half length, and the two interleaved
//     spectra separated again (one twiddle per pair of outputs); this halves
//     the work.  Other odd N: L = N complex values with zero imaginary parts.
//   - When the complex length has only prime factors up to cfft_max_prime,
//     the mixed-radix passes of cfft.cpp take it directly.
//   - When it is a prime above (twice a prime: paired), Rader's permutation
//     turns it into a complex cyclic convolution of length L - 1
//     (fht_prime.cpp).
//   - When it is a prime P above cfft_max_prime times a smooth Q (coprime
//     to P, since Q has no factor above cfft_max_prime), Good and Thomas's
//     index maps make it P transforms of length Q and Q of length P with no
//     twiddles between, and Rader's permutation makes each of length P a
//     cyclic convolution of length P - 1 (zero-padded where P - 1 is not
//     smooth), where that costs less than the chirp below: for even counts
//     of a prime below EVEN_COLUMNS_MIN.  Odd counts of this shape, even
//     ones of a longer prime, and every count N = P Q with Q a smooth
//     cofactor times 1, a second such prime or P again, are taken as Q real
//     columns of length P instead, each by the prime path's real
//     convolution at half that length, and transforms of length Q across
//     them (fht_prime.cpp).
//   - Otherwise (three or more large prime factors, with multiplicity)
//     Bluestein's chirp-z identity nk = (n^2 + k^2 - (k-n)^2) / 2 turns the transform
//     into a circular convolution, done with three transforms of the
//     smallest 2^a 3^b 5^c length M >= 2L - 1; the time stays O(N log N)
//     for every N.
//   - Long transforms are split into short ones that run in cache (cfft.cpp);
//     the samples are loaded, and the convolution's factors multiplied, in
//     the split order, so the scratch is the data itself and small tables:
//     16 bytes per complex value, plus the chirp for the convolution.
// Everything between the float input and the float output is double: each
// output rounds once to float, so the error stays close to the float
// rounding of the result (about 6e-8 of the largest |H[k]|), where a float
// pipeline would lose accuracy with log N.  The angles use the double
// nearest pi, since the target is the exact spectrum; the power-of-two path
// keeps its own float pi for its fixed results.  Roots of unity come from
// two tables of about sqrt(n) entries each computed directly (the index
// reduced modulo the order in integers first), and chirp phases from
// n^2 mod 2L in integers, so no angle grows large and no recurrence drifts.
//
// All scratch comes from one heap block per call, released before return.
#include "drivers.h"
#include "cfft.h"
#include "kernels.h"
#include "scratch.h"

#include <cmath>
#include <cstdint>

namespace {

bool prime(std::size_t n)
{
    for (std::size_t d = 2; d * d <= n; d++)
        if (n % d == 0)
            return false;
    return n > 1;
}

// The complex values the transform starts from: the samples in pairs for
// even counts, the samples as real parts otherwise.
cpx sample_value(const float *data, std::size_t k, bool paired)
{
    if (paired)
        return {data[2 * k], data[2 * k + 1]};
    return {data[k], 0.0};
}

// Writes the Hartley spectrum of the n samples from the Fourier transform f
// of length len of their complex form (sample_value): for paired samples
// the kernel separates the spectra of the even and the odd samples
// (cfft_passes.h), with twiddles from g (order n), or read from kept where
// a plan holds them.
void store_hartley(const cpx *f, float *data, std::size_t n, std::size_t len, bool paired,
                   const root_gen *g, const cpx *kept, simd_kind kind)
{
    if (paired) {
        kernels_of(kind).hartley_pairs(f, data, n, len, g, kept);
        return;
    }
    for (std::size_t k = 0; k < n; k++)
        data[k] = static_cast<float>(f[k].re - f[k].im);
}

// The lengths of a path through one complex transform: n samples as len
// complex values (paired or not), and for the chirp convolution its length m;
// for Rader's permutation inside a composite length, len = big * small with
// big the prime, its convolution's length conv and the primitive root of
// big that orders it.
struct any_plan {
    std::size_t n;
    std::size_t len;
    bool paired;
    std::uint64_t m;
    std::size_t big, small, conv, root;
    std::size_t e_big, e_small; // 1 mod big and 0 mod small, and the reverse
};

// The path of a count n >= 1 that is not a power of two, with its plan.
enum any_path {
    ANY_ODD,    // odd and smooth: fht_odd.cpp
    ANY_SMOOTH, // a smooth complex length: one complex transform
    ANY_PRIME,  // a prime above cfft_max_prime, or twice one: fht_prime.cpp
    ANY_RADER,  // a large prime times a smooth cofactor, by Rader's permutation
    ANY_COLUMNS, // the same by the prime's real columns (odd counts, and even ones
                 // of a longer prime), and others with one or two such primes,
                 // or one twice (fht_prime.cpp)
    ANY_CHIRP   // the rest: the chirp convolution
};

// The cofactors of the permutation's path are transformed by one plain
// cfft each, so they stay short enough to run in cache.
const std::size_t RADER_SMALL_MAX = 1u << 15;

// Even counts of such a prime from this on, or with a cofactor of a costly
// radix, take its real columns rather than the paired rows: at 4 1031 to 4
// 65537 and 2 31 83 they took 0.58 to 0.90 of the rows' time, at 4 67, 6 67
// and 20 67 more (the columns' own steps, a gather and scatter each, cost
// more than the rows' at so short a prime).
const std::size_t EVEN_COLUMNS_MIN = 1000;

// Twice a prime from this on takes Rader's convolution even where the
// passes could take the prime as a radix: at 2 * 29 to 2 * 61 it took less
// than half the time of the radix's pass, at 2 * 17 to 2 * 23 more (the
// convolution's tables, formed on every call, then cost more than the pass).
const std::size_t PAIRED_RADER_MIN = 29;

// Sets big, small and conv for Rader's permutation when len is a prime
// above cfft_max_prime times a smooth cofactor up to RADER_SMALL_MAX and its
// transforms, by the count of their butterflies (length times its log), come
// to less than the chirp's three of length m: 2 small + 1 of length conv (the
// kernel's too), and big of length small.
// The inverse of a mod q (a and q coprime, q > 1), by Euclid's algorithm.
std::size_t inverse_mod(std::size_t a, std::size_t q)
{
    long long r0 = static_cast<long long>(q), r1 = static_cast<long long>(a % q);
    long long t0 = 0, t1 = 1;
    while (r1 != 0) {
        const long long k = r0 / r1;
        const long long r2 = r0 - k * r1, t2 = t0 - k * t1;
        r0 = r1;
        r1 = r2;
        t0 = t1;
        t1 = t2;
    }
    return static_cast<std::size_t>(t0 < 0 ? t0 + static_cast<long long>(q) : t0);
}

bool rader_fits(any_plan *p)
{
    std::size_t small = 1, rest = p->len;
    for (std::size_t d = 2; d <= cfft_max_prime; d++)
        while (rest % d == 0) {
            rest /= d;
            small *= d;
        }
    if (small == 1 || small > RADER_SMALL_MAX || !prime(rest))
        return false;
    const std::size_t conv = rader_cyclic(rest - 1)
                                 ? rest - 1
                                 : static_cast<std::size_t>(cfft_fast_length(2 * rest - 3));
    const double lc = static_cast<double>(conv), ls = static_cast<double>(small);
    const double lm = static_cast<double>(p->m);
    const double rader =
        (2 * ls + 1) * lc * std::log2(lc) + static_cast<double>(rest) * ls * std::log2(ls);
    if (!(rader < 3 * lm * std::log2(lm)))
        return false;
    p->big = rest;
    p->small = small;
    p->conv = conv;
    // e_big = small (small^-1 mod big), e_small = big (big^-1 mod small),
    // each below len (len < 2^31, so the products fit).
    p->e_big = small * inverse_mod(small, rest) % p->len;
    p->e_small = rest * inverse_mod(rest, small) % p->len;
    return true;
}

// Sets big for a count that the paths before it do not take where its
// largest prime factor P is above cfft_max_prime and the rest is a smooth S
// times 1, a second such prime or P again: the real columns of P
// (fht_prime_columns), the transforms across them by the passes and by
// Rader's permutation of the other prime.
bool columns_fit(any_plan *p)
{
    std::size_t rest = p->n;
    for (std::size_t d = 2; d <= cfft_max_prime; d++)
        while (rest % d == 0)
            rest /= d;
    std::size_t large[2], count = 0;
    for (std::size_t d = cfft_max_prime + 1; d * d <= rest; d++)
        while (rest % d == 0) {
            if (count == 2)
                return false;
            large[count++] = d;
            rest /= d;
        }
    if (rest > 1) {
        if (count == 2)
            return false;
        large[count++] = rest;
    }
    if (count == 0)
        return false;
    p->big = large[count - 1];
    return true;
}

any_path plan_any(any_plan *p, std::size_t count)
{
    p->n = count;
    p->paired = count % 2 == 0;
    p->len = p->paired ? count / 2 : count;
    p->m = 0;
    p->big = p->small = p->conv = p->root = p->e_big = p->e_small = 0;
    if (!p->paired && count > 1 && cfft_smooth(count))
        return ANY_ODD;
    // Twice a prime that is a radix of the passes, but a costly one, goes
    // through Rader's convolution too (its length p - 1 of cheap radices).
    if (p->paired && p->len >= PAIRED_RADER_MIN && prime(p->len))
        return ANY_PRIME;
    if (cfft_smooth(p->len))
        return ANY_SMOOTH;
    if (prime(p->len))
        return ANY_PRIME;
    p->m = cfft_fast_length(2 * static_cast<std::uint64_t>(p->len) - 1);
    if (rader_fits(p)) {
        p->m = 0;
        if (!p->paired || p->big >= EVEN_COLUMNS_MIN || !rader_cyclic(p->small))
            return ANY_COLUMNS;
        p->root = static_cast<std::size_t>(primitive_root(p->big));
        return ANY_RADER;
    }
    if (columns_fit(p)) {
        p->m = 0;
        return ANY_COLUMNS;
    }
    return ANY_CHIRP;
}

// A path's tables (which a plan keeps) and a run's work space (the
// transformed values and the split's work).  fht takes both in its one
// block, the tables first.
//  - smooth: the split tables for length len and the roots of order n;
//  - chirp: the chirp (len), the kernel's spectrum (m, in split order), the
//    split tables for length m, the roots of order m and of order 2 len.
//    (Where m does not fit in a size_t, the take of the kernel already
//    marks the arena too large, and what follows is not used.)
//  - Rader's: the kernel's spectrum (conv, in split order), the split
//    tables for length conv, the roots of order conv and of order n, those
//    of order small, and the permutations in and out (big - 1 each).
struct any_tables {
    cpx *chirp;
    cpx *kernel;
    cpx *split;
    cpx *roots_m;
    cpx *roots;
    cpx *roots_small;
    std::uint32_t *order_in;  // g^-q mod big
    std::uint32_t *order_out; // g^q mod big
};

// Rader's path takes besides: the spectrum in natural order (len), the
// convolution (conv) and a column and its work (small each).
struct any_work {
    cpx *values;
    cpx *split;
    cpx *natural;
    cpx *conv;
    cpx *column;
    cpx *column_work;
};

struct any_layout {
    any_tables t;
    any_work w;
};

// The length of the path's complex transform.
std::size_t transform_length(const any_plan *p)
{
    return p->big ? p->conv : p->m ? static_cast<std::size_t>(p->m) : p->len;
}

void lay_out_tables(scratch_arena *a, any_tables *t, const any_plan *p)
{
    const std::size_t m = transform_length(p);
    t->roots_small = nullptr;
    t->order_in = t->order_out = nullptr;
    if (p->big) {
        t->chirp = nullptr;
        t->kernel = arena_take<cpx>(a, m);
        t->split = arena_take<cpx>(a, cfft_split_tables_size(m));
        t->roots_m = arena_take<cpx>(a, root_gen_size(m));
        t->roots = arena_take<cpx>(a, root_gen_size(p->n));
        t->roots_small = arena_take<cpx>(a, p->small);
        t->order_in = arena_take<std::uint32_t>(a, p->big - 1);
        t->order_out = arena_take<std::uint32_t>(a, p->big - 1);
        return;
    }
    t->chirp = p->m ? arena_take<cpx>(a, p->len) : nullptr;
    t->kernel = p->m ? arena_take<cpx>(a, p->m) : nullptr;
    t->split = arena_take<cpx>(a, cfft_split_tables_size(m));
    t->roots_m = p->m ? arena_take<cpx>(a, root_gen_size(m)) : nullptr;
    t->roots = arena_take<cpx>(a, root_gen_size(p->m ? 2 * p->len : p->n));
}

void lay_out_work(scratch_arena *a, any_work *w, const any_plan *p)
{
    const std::size_t m = transform_length(p);
    w->values = arena_take<cpx>(a, p->m ? p->m : p->len);
    w->split = arena_take<cpx>(a, cfft_split_size(m) - cfft_split_tables_size(m));
    w->natural = w->conv = w->column = w->column_work = nullptr;
    if (p->big) {
        w->natural = arena_take<cpx>(a, p->len);
        w->conv = arena_take<cpx>(a, m);
        w->column = arena_take<cpx>(a, p->small);
        w->column_work = arena_take<cpx>(a, p->small);
    }
}

void lay_out(scratch_arena *a, any_layout *l, const any_plan *p)
{
    lay_out_tables(a, &l->t, p);
    lay_out_work(a, &l->w, p);
}

} // namespace

// What a run of the smooth or the chirp path needs besides its work: the
// lengths, the tables and the roots and split set up on them; for the
// other paths, theirs.
struct any_prepared {
    any_path path;
    any_plan p;
    simd_kind kind;
    any_tables t;
    root_gen g;       // order n (smooth) or 2 len (chirp): the Hartley step's
    root_gen g_m;     // order m (chirp)
    cfft_split split; // tables only
    prime_prepared *prime;
    odd_prepared *odd;
    columns_prepared *columns;
    void *block; // the tables' block, for a plan
    // A plan's alone, so that fht's scratch does not grow: the Hartley
    // step's twiddles (paired samples) and, on the smooth path, the split's
    // rows' twiddles, in the one block kept (null without a plan).
    const cpx *hartley_twiddles;
    void *kept;
};

namespace {

// Rader's tables: with g the primitive root of P = big, the permutations
// g^-q and g^q mod P, and the kernel c[s] = w_P^(g^s) (s < P - 1) as a
// cyclic sequence of length P - 1 laid out for a circular convolution of
// length conv (negative offsets at its top where it is padded), its
// spectrum in split order.
void prepare_rader(any_prepared *r, const any_work *w)
{
    const any_plan &p = r->p;
    const std::size_t big = p.big, conv = p.conv;
    root_gen_init(&r->g, r->t.roots, p.n, r->kind);
    root_gen_init(&r->g_m, r->t.roots_m, conv, r->kind);
    cfft_split_init_tables(&r->split, r->t.split, conv, &r->g_m, 1, r->kind);
    fill_roots(r->t.roots_small, p.small, &r->g, p.n / p.small);
    // g^q mod P by multiplying by g, reduced by subtraction where g is
    // below 64 (the smallest primitive root mostly is), else by division;
    // g^-q is g^(P - 1 - q).
    cpx *kernel = r->t.kernel;
    for (std::size_t j = 0; j < conv; j++)
        kernel[j] = {0.0, 0.0};
    const std::size_t g = p.root, step = p.n / big;
    std::size_t power = 1;
    for (std::size_t q = 0; q + 1 < big; q++) {
        r->t.order_out[q] = static_cast<std::uint32_t>(power);
        r->t.order_in[q == 0 ? 0 : big - 1 - q] = static_cast<std::uint32_t>(power);
        const cpx c = root_at(&r->g, power * step);
        kernel[q] = c;
        if (conv != big - 1 && q > 0)
            kernel[conv - (big - 1) + q] = c;
        if (g < 64) {
            power *= g;
            while (power >= big)
                power -= big;
        } else {
            power = static_cast<std::size_t>(static_cast<std::uint64_t>(power) * g % big);
        }
    }
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);
    cfft_to_split(&split, kernel);
}

// Sets up the roots and the split on the tables of r (laid out already)
// and, for the chirp, fills the chirp and the kernel's spectrum with the
// work w as scratch.
void prepare(any_prepared *r, const any_work *w)
{
    const any_plan &p = r->p;
    const std::size_t len = p.len;
    if (p.big) {
        prepare_rader(r, w);
        return;
    }
    if (!p.m) {
        root_gen_init(&r->g, r->t.roots, p.n, r->kind);
        cfft_split_init_tables(&r->split, r->t.split, len, &r->g, p.n / len, r->kind);
        return;
    }
    const std::size_t m = static_cast<std::size_t>(p.m);
    root_gen_init(&r->g_m, r->t.roots_m, m, r->kind);
    cfft_split_init_tables(&r->split, r->t.split, m, &r->g_m, 1, r->kind);
    // g has order 2 len, which is n for paired samples: it also gives the
    // twiddles of store_hartley.
    root_gen_init(&r->g, r->t.roots, 2 * len, r->kind);

    // c[j] = exp(-2 pi i (j^2 mod 2 len) / (2 len)), j^2 kept reduced.
    cpx *chirp = r->t.chirp;
    cpx *kernel = r->t.kernel;
    std::size_t phase = 0;
    for (std::size_t j = 0; j < len; j++) {
        chirp[j] = root_at(&r->g, phase);
        phase += 2 * j + 1;
        if (phase >= 2 * len)
            phase -= 2 * len;
    }
    for (std::size_t j = 0; j < m; j++)
        kernel[j] = {0.0, 0.0};
    kernel[0] = conj(chirp[0]);
    for (std::size_t j = 1; j < len; j++)
        kernel[j] = kernel[m - j] = conj(chirp[j]);
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);
    cfft_to_split(&split, kernel);
}

// Transform of a smooth complex length len straight through cfft, the
// samples loaded in split order so that the result comes out in natural
// order.
void run_smooth(float *data, const any_prepared *r, const any_work *w)
{
    const std::size_t n = r->p.n, len = r->p.len;
    const bool paired = r->p.paired;
    cpx *values = w->values;
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);
    if (paired) {
        cfft_from_split_pairs(&split, values, data);
    } else {
        for (std::size_t k1 = 0; k1 < split.p; k1++)
            for (std::size_t k2 = 0; k2 < split.q; k2++)
                values[split.q * k1 + k2] = sample_value(data, k1 + split.p * k2, paired);
        cfft_from_split(&split, values);
    }
    store_hartley(values, data, n, len, paired, &r->g, r->hartley_twiddles, r->kind);
}

// Transform of any complex length len by Bluestein's convolution:
// F[k] = c[k] sum_j (x[j] c[j]) conj(c[k - j]) with c[j] = exp(-pi i j^2 / len),
// a circular convolution of length m once conj(c) is laid out for negative
// offsets at the top of its array.  Both factors go to split order, and
// their product comes back to natural order.
void run_chirp(float *data, const any_prepared *r, const any_work *w)
{
    const std::size_t n = r->p.n, len = r->p.len, m = static_cast<std::size_t>(r->p.m);
    const bool paired = r->p.paired;
    const cpx *chirp = r->t.chirp;
    const cpx *kernel = r->t.kernel;
    cpx *signal = w->values;
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);

    for (std::size_t j = 0; j < len; j++)
        signal[j] = cmul(sample_value(data, j, paired), chirp[j]);
    for (std::size_t j = len; j < m; j++)
        signal[j] = {0.0, 0.0};
    cfft_to_split(&split, signal);

    // The inverse transform as the conjugate of the forward transform of the
    // conjugate; the 1/m is applied with the final chirp.
    for (std::size_t j = 0; j < m; j++)
        signal[j] = conj(cmul(signal[j], kernel[j]));
    cfft_from_split(&split, signal);
    const double inv_m = 1.0 / static_cast<double>(m);
    for (std::size_t k = 0; k < len; k++) {
        const cpx c = signal[k];
        signal[k] = cmul(chirp[k], {c.re * inv_m, -c.im * inv_m});
    }
    store_hartley(signal, data, n, len, paired, &r->g, r->hartley_twiddles, r->kind);
}

// Transform of len = P Q (P = big prime, Q = small, coprime): sample
// (n1 Q + n2 P) mod len of the P x Q array is transformed along n2 (length
// Q) into row k2 at values + k2 P, each row then along n1 (length P) by
// Rader's permutation: X[0] = sum x, and X[g^q] = x[0] + sum_s x[g^-s]
// c[q - s], the cyclic convolution of a[s] = x[g^-s] with the kernel, by
// the split transform forward, the product with the kernel's spectrum, and
// the inverse as the conjugate of the forward transform of the conjugate
// (1 / conv applied with x[0]).  X[k1, k2] is F at the k with k = k1 mod P
// and k = k2 mod Q: (k1 Q (Q^-1 mod P) + k2 P (P^-1 mod Q)) mod len.
void run_rader(float *data, const any_prepared *r, const any_work *w)
{
    const any_plan &p = r->p;
    const std::size_t len = p.len, big = p.big, small = p.small, conv = p.conv;
    const cpx *kernel = r->t.kernel;
    cfft_split split = r->split;
    cfft_split_attach(&split, w->split);
    cpx *values = w->values;
    for (std::size_t n1 = 0; n1 < big; n1++) {
        std::size_t at = n1 * small; // (n1 Q + n2 P) mod len
        for (std::size_t n2 = 0; n2 < small; n2++) {
            w->column[n2] = sample_value(data, at, p.paired);
            at += big;
            if (at >= len)
                at -= len;
        }
        const cpx *f = cfft(w->column, w->column_work, r->t.roots_small, small, r->kind);
        for (std::size_t k2 = 0; k2 < small; k2++)
            values[k2 * big + n1] = f[k2];
    }
    const double inv = 1.0 / static_cast<double>(conv);
    cpx *a = w->conv;
    for (std::size_t k2 = 0; k2 < small; k2++) {
        cpx *row = values + k2 * big;
        cpx sum = row[0];
        for (std::size_t q = 0; q + 1 < big; q++) {
            a[q] = row[r->t.order_in[q]];
            sum = add(sum, a[q]);
        }
        for (std::size_t q = big - 1; q < conv; q++)
            a[q] = {0.0, 0.0};
        cfft_to_split(&split, a);
        for (std::size_t j = 0; j < conv; j++)
            a[j] = conj(cmul(a[j], kernel[j]));
        cfft_from_split(&split, a);
        const cpx first = row[0];
        row[0] = sum;
        for (std::size_t q = 0; q + 1 < big; q++)
            row[r->t.order_out[q]] = {first.re + a[q].re * inv, first.im - a[q].im * inv};
    }
    // The k of (k1, k2) from that of (k1 - 1, k2) by adding e_big, and
    // from that of (0, k2 - 1) by adding e_small (mod len).
    const std::size_t e1 = p.e_big, e2 = p.e_small;
    std::size_t start = 0;
    for (std::size_t k2 = 0; k2 < small; k2++) {
        const cpx *row = values + k2 * big;
        std::size_t k = start;
        for (std::size_t k1 = 0; k1 < big; k1++) {
            w->natural[k] = row[k1];
            k += e1;
            if (k >= len)
                k -= len;
        }
        start += e2;
        if (start >= len)
            start -= len;
    }
    store_hartley(w->natural, data, p.n, len, p.paired, &r->g, r->hartley_twiddles, r->kind);
}

void run(float *data, const any_prepared *r, const any_work *w)
{
    if (r->p.big)
        run_rader(data, r, w);
    else if (r->p.m)
        run_chirp(data, r, w);
    else
        run_smooth(data, r, w);
}

// The smooth and the chirp path in one block.
int transform_once(float *data, any_prepared *r)
{
    scratch_arena a;
    any_layout l;
    if (!arena_open(&a, &l, &r->p, lay_out))
        return -1;
    r->t = l.t;
    prepare(r, &l.w);
    run(data, r, &l.w);
    arena_release(&a);
    return 0;
}

} // namespace

int fht_any_kind(float *data, int n, simd_kind kind)
{
    if (n < 1)
        return -1;
    any_prepared r;
    r.kind = kind;
    r.hartley_twiddles = nullptr;
    r.kept = nullptr;
    switch (r.path = plan_any(&r.p, static_cast<std::size_t>(n))) {
    case ANY_ODD: return fht_odd(data, r.p.n, kind);
    case ANY_PRIME: return fht_prime(data, r.p.n, kind);
    case ANY_COLUMNS: return fht_prime_columns(data, r.p.n, r.p.big, kind);
    case ANY_SMOOTH:
    case ANY_RADER:
    case ANY_CHIRP: break;
    }
    return transform_once(data, &r);
}

std::uint64_t fht_any_scratch(int n)
{
    if (n < 1)
        return 0;
    any_plan p;
    switch (plan_any(&p, static_cast<std::size_t>(n))) {
    case ANY_ODD: return fht_odd_scratch(p.n);
    case ANY_PRIME: return fht_prime_scratch(p.n);
    case ANY_COLUMNS: return fht_prime_columns_scratch(p.n, p.big);
    case ANY_SMOOTH:
    case ANY_RADER:
    case ANY_CHIRP: break;
    }
    return arena_reservation(&p, lay_out);
}

int fht_any(float *data, int n)
{
    return fht_any_kind(data, n, simd_level());
}

namespace {

// Entries of the twiddles a plan of r keeps besides its tables
// (any_prepared), laid out Hartley step's first.
std::size_t hartley_twiddles_size(const any_prepared *r)
{
    return r->p.paired ? r->p.len / 2 + 1 : 0;
}
std::size_t row_twiddles_size(const any_prepared *r)
{
    return r->path == ANY_SMOOTH ? cfft_split_row_twiddles_size(&r->split) : 0;
}

// The most twiddles a plan keeps formed (3 MB).  A run reads the kept ones
// as a stream where the products come from root tables of a few KB in the
// near caches, so they pay only while they stay in cache between runs:
// measured against forming them, runs were 7-11 % faster at 80000,
// 100000, 120000 and 150000 (1 to 1.8 MB kept), 6 % at 3 2^16 and 200000
// (2.4 MB) once the rows are loaded and transformed in cache; 1.5 % at
// 300000 (3.6 MB) and the same to 7 % slower at 3 2^17 (3.9 MB) in
// different runs, 6 % slower at 510510 (5 MB) and 9 % at 10^6 (12 MB).
const std::size_t KEPT_TWIDDLES_MAX = std::size_t(3) << 16;

// Forms the kept twiddles of r (prepared) in one block, or none where they
// would come to more than KEPT_TWIDDLES_MAX; false when the block cannot
// be had.  The Hartley step's from g with step 1 as hartley_pairs forms
// them, the rows' as cfft_from_split does, so the bits stay.
bool keep_twiddles(any_prepared *r)
{
    const std::size_t hartley = hartley_twiddles_size(r), rows = row_twiddles_size(r);
    if (hartley + rows == 0 || hartley + rows > KEPT_TWIDDLES_MAX)
        return true;
    cpx *block = static_cast<cpx *>(std::malloc((hartley + rows) * sizeof(cpx)));
    if (!block)
        return false;
    r->kept = block;
    if (hartley) {
        kernels_of(r->kind).cfft_roots(block, hartley, &r->g, 1);
        r->hartley_twiddles = block;
    }
    if (rows)
        cfft_split_keep_row_twiddles(&r->split, block + hartley);
    return true;
}

} // namespace

any_prepared *fht_any_prepare(int n, simd_kind kind)
{
    if (n < 1)
        return nullptr;
    any_prepared *r = static_cast<any_prepared *>(std::malloc(sizeof(any_prepared)));
    if (!r)
        return nullptr;
    r->kind = kind;
    r->prime = nullptr;
    r->odd = nullptr;
    r->columns = nullptr;
    r->block = nullptr;
    r->hartley_twiddles = nullptr;
    r->kept = nullptr;
    r->path = plan_any(&r->p, static_cast<std::size_t>(n));
    if (r->path == ANY_ODD) {
        r->odd = fht_odd_prepare(r->p.n, kind);
        if (!r->odd) {
            std::free(r);
            return nullptr;
        }
        return r;
    }
    if (r->path == ANY_PRIME) {
        r->prime = fht_prime_prepare(r->p.n, kind);
        if (!r->prime) {
            std::free(r);
            return nullptr;
        }
        return r;
    }
    if (r->path == ANY_COLUMNS) {
        r->columns = fht_prime_columns_prepare(r->p.n, r->p.big, kind);
        if (!r->columns) {
            std::free(r);
            return nullptr;
        }
        return r;
    }
    scratch_arena tables, work;
    any_work w;
    if (!arena_open(&tables, &r->t, &r->p, lay_out_tables)) {
        std::free(r);
        return nullptr;
    }
    if (!arena_open(&work, &w, &r->p, lay_out_work)) {
        arena_release(&tables);
        std::free(r);
        return nullptr;
    }
    prepare(r, &w);
    arena_release(&work);
    r->block = tables.block;
    if (!keep_twiddles(r)) {
        fht_any_release(r);
        return nullptr;
    }
    return r;
}

int fht_any_run(float *data, const any_prepared *r)
{
    switch (r->path) {
    case ANY_ODD: return fht_odd_run(data, r->odd);
    case ANY_PRIME: return fht_prime_run(data, r->prime);
    case ANY_COLUMNS: return fht_prime_columns_run(data, r->columns);
    case ANY_SMOOTH:
    case ANY_RADER:
    case ANY_CHIRP: break;
    }
    scratch_arena a;
    any_work w;
    if (!arena_open(&a, &w, &r->p, lay_out_work))
        return -1;
    run(data, r, &w);
    arena_release(&a);
    return 0;
}

void fht_any_release(any_prepared *r)
{
    if (!r)
        return;
    fht_prime_release(r->prime);
    fht_odd_release(r->odd);
    fht_prime_columns_release(r->columns);
    std::free(r->block);
    std::free(r->kept);
    std::free(r);
}
