// fht_prime.cpp - the Hartley transform of a prime count n by Rader's
// permutation, in double precision.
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
// the real-sequence separation needs are found in that order directly.
// Scratch: one heap block of two M/2 complex values, the n - 1 powers of g
// as 32-bit indices, and small tables.
#include "drivers.h"
#include "cfft.h"
#include "scratch.h"

#include <cstdint>

namespace {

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

// powers[e] = g^e mod n for e < count, in four interleaved runs (each
// starting at its own power) so that the multiplications modulo n do not
// wait on each other.  The remainder comes from a double-precision quotient
// corrected by one step either way: g < n < 2^31, so the product is below
// 2^62 and the quotient's error below one.
void fill_powers(std::uint32_t *powers, std::uint64_t g, std::uint64_t n, std::size_t count)
{
    const std::size_t run = (count + 3) / 4;
    const double inv_n = 1.0 / static_cast<double>(n);
    const std::int64_t sn = static_cast<std::int64_t>(n);
    std::uint64_t idx[4];
    for (int c = 0; c < 4; c++)
        idx[c] = pow_mod(g, c * run, n);
    for (std::size_t i = 0; i < run; i++)
        for (std::size_t c = 0; c < 4; c++) {
            if (c * run + i < count)
                powers[c * run + i] = static_cast<std::uint32_t>(idx[c]);
            const std::uint64_t t = idx[c] * g;
            const std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(t) * inv_n);
            std::int64_t r = static_cast<std::int64_t>(t - q * n);
            r += r < 0 ? sn : 0;
            r -= r >= sn ? sn : 0;
            idx[c] = static_cast<std::uint64_t>(r);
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

// The real spectrum at k and h - k (h = M / 2) of a packed real sequence
// from its half-length transform Z at k and h - k: with e and o the spectra
// of the even and odd entries, S[k] = e + w o and S[h - k] = conj(e - w o),
// w = exp(-2 pi i k / M).
inline void real_pair(cpx zk, cpx zm, cpx w, cpx *sk, cpx *sm)
{
    const cpx e = scale(add(zk, conj(zm)), 0.5);
    const cpx t = cmul(w, scale(times_minus_i(sub(zk, conj(zm))), 0.5));
    *sk = add(e, t);
    *sm = conj(sub(e, t));
}

// Multiplies the real spectra of the packed sequences za and zk (their
// half-length transforms, in split order) and leaves in za the conjugate
// of the half-length spectrum of the packed product, ready for the
// backward transform.  g has order M.
void multiply_spectra(cpx *za, const cpx *zk, const cfft_split *plan, const root_gen *g)
{
    const std::size_t p = plan->p;
    const std::size_t q = plan->q;
    const std::size_t h = plan->m;
    // k = 0: the spectra at 0 and h are real.
    {
        const double a0 = za[0].re + za[0].im, ah = za[0].re - za[0].im;
        const double b0 = zk[0].re + zk[0].im, bh = zk[0].re - zk[0].im;
        const double c0 = a0 * b0, ch = ah * bh;
        za[0] = conj(add(scale({c0 + ch, 0.0}, 0.5), scale(times_i({c0 - ch, 0.0}), 0.5)));
    }
    for (std::size_t k1 = 0; k1 < p; k1++)
        for (std::size_t k2 = k1 == 0 ? 1 : 0; k2 < q; k2++) {
            const std::size_t k = k1 + p * k2;
            if (2 * k > h)
                continue;
            const std::size_t at = q * k1 + k2;
            const std::size_t mirror = k1 == 0 ? q - k2 : q * (p - k1) + (q - 1 - k2);
            const cpx w = root_at(g, k);
            cpx ak, am, bk, bm;
            real_pair(za[at], za[mirror], w, &ak, &am);
            real_pair(zk[at], zk[mirror], w, &bk, &bm);
            const cpx ck = cmul(ak, bk);
            const cpx cm = cmul(am, bm);
            // Y[k] = (C[k] + conj C[h-k]) / 2 + i conj(w) (C[k] - conj C[h-k]) / 2,
            // and at h - k the same with the roles swapped and -w for conj(w).
            const cpx yk = add(scale(add(ck, conj(cm)), 0.5),
                               cmul(conj(w), scale(times_i(sub(ck, conj(cm))), 0.5)));
            const cpx ym =
                sub(scale(add(cm, conj(ck)), 0.5), cmul(w, scale(times_i(sub(cm, conj(ck))), 0.5)));
            za[at] = conj(yk);
            za[mirror] = conj(ym);
        }
}

// The convolution's lengths for the prime n: cyclic at len = n - 1 when
// len / 2 is smooth, else zero-padded to m; the transforms are of h = m / 2.
struct prime_plan {
    std::size_t n;
    std::size_t len;
    bool cyclic;
    std::uint64_t m;
    std::uint64_t h;
};

void plan_prime(prime_plan *p, std::size_t n)
{
    p->n = n;
    p->len = n - 1;
    p->cyclic = cfft_smooth(p->len / 2) != 0;
    p->m = p->cyclic ? p->len : 2 * cfft_fast_length(p->len);
    p->h = p->m / 2;
}

// The scratch: the two packed sequences, the split tables for length h, the
// roots of order m and of order n, and the n - 1 powers of g.  (Where m
// does not fit in a size_t, the takes of the sequences already mark the
// arena too large, and what follows is not used.)
struct prime_layout {
    cpx *za;
    cpx *zk;
    cpx *split;
    cpx *roots_m;
    cpx *roots_n;
    std::uint32_t *powers;
};

void lay_out(scratch_arena *a, prime_layout *l, const prime_plan *p)
{
    l->za = arena_take<cpx>(a, p->h);
    l->zk = arena_take<cpx>(a, p->h);
    l->split = arena_take<cpx>(a, cfft_split_size(static_cast<std::size_t>(p->h)));
    l->roots_m = arena_take<cpx>(a, root_gen_size(static_cast<std::size_t>(p->m)));
    l->roots_n = arena_take<cpx>(a, root_gen_size(p->n));
    l->powers = arena_take<std::uint32_t>(a, p->len);
}

} // namespace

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
    prime_plan p;
    plan_prime(&p, n);
    scratch_arena a;
    prime_layout l;
    if (!arena_open(&a, &l, &p, lay_out))
        return -1;
    const std::size_t len = p.len;
    const bool cyclic = p.cyclic;
    const std::size_t m = static_cast<std::size_t>(p.m);
    const std::size_t h = static_cast<std::size_t>(p.h);
    cpx *za = l.za;
    cpx *zk = l.zk;
    std::uint32_t *powers = l.powers;
    root_gen g_m, g_n;
    root_gen_init(&g_m, l.roots_m, m);
    root_gen_init(&g_n, l.roots_n, n);
    cfft_split plan;
    cfft_split_init(&plan, l.split, h, &g_m, 2, kind);

    for (std::size_t j = len / 2; j < h; j++)
        za[j] = zk[j] = {0.0, 0.0};
    fill_powers(powers, primitive_root(n), n, len);
    double sum = data[0];
    for (std::size_t e = 0; e < len; e++) {
        const std::size_t idx = powers[e]; // g^e
        const double x = data[idx];
        sum += x;
        put(za, e == 0 ? 0 : len - e, x); // entry q holds x[g^-q]
        const cpx w = root_at(&g_n, idx);
        const double cas = w.re - w.im; // w = exp(-2 pi i g^e / n)
        put(zk, e, cas);
        if (!cyclic && e > 0)
            put(zk, m - len + e, cas);
    }
    cfft_to_split(&plan, za);
    cfft_to_split(&plan, zk);
    multiply_spectra(za, zk, &plan, &g_m);
    cfft_from_split(&plan, za);

    const double x0 = data[0];
    const double inv_h = 1.0 / static_cast<double>(h);
    data[0] = static_cast<float>(sum);
    for (std::size_t e = 0; e < len; e++) {
        // The backward transform is the conjugate of the forward one.
        const double v = (e & 1 ? -za[e >> 1].im : za[e >> 1].re) * inv_h;
        data[powers[e]] = static_cast<float>(x0 + v);
    }
    arena_release(&a);
    return 0;
}
