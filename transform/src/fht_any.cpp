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
//   - Otherwise (a large prime factor of a composite count) Bluestein's
//     chirp-z identity nk = (n^2 + k^2 - (k-n)^2) / 2 turns the transform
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
#include "scratch.h"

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

// H[k] and H[n - k] from F[k] = re + i im, for 1 <= k < n.
void store_mirror(float *data, std::size_t n, std::size_t k, double re, double im)
{
    data[k] = static_cast<float>(re - im);
    data[n - k] = static_cast<float>(re + im);
}

// Writes the Hartley spectrum of the n samples from the Fourier transform f
// of length len of their complex form (sample_value).  For paired samples
// the spectra e and o of the even and the odd samples are separated from
// f[k] and f[len - k], and F[k] = e + w o with w = exp(-2 pi i k / n) from g
// (order n); since e and o are spectra of real sequences and the twiddle
// of len - k is -conj(w), F[len - k] = conj(e - w o) comes from the same
// products.
void store_hartley(const cpx *f, float *data, std::size_t n, std::size_t len, bool paired,
                   const root_gen *g)
{
    if (!paired) {
        for (std::size_t k = 0; k < n; k++)
            data[k] = static_cast<float>(f[k].re - f[k].im);
        return;
    }
    data[0] = static_cast<float>(f[0].re + f[0].im);
    data[len] = static_cast<float>(f[0].re - f[0].im);
    for (std::size_t k = 1; 2 * k <= len; k++) {
        const cpx a = f[k];
        const cpx b = conj(f[len - k]);
        const cpx e = {(a.re + b.re) * 0.5, (a.im + b.im) * 0.5};
        const cpx o = {(a.im - b.im) * 0.5, (b.re - a.re) * 0.5};
        const cpx t = cmul(root_at(g, k), o);
        store_mirror(data, n, k, e.re + t.re, e.im + t.im);
        if (2 * k < len)
            store_mirror(data, n, len - k, e.re - t.re, t.im - e.im);
    }
}

// The lengths of a path through one complex transform: n samples as len
// complex values (paired or not), and for the chirp convolution its length m.
struct any_plan {
    std::size_t n;
    std::size_t len;
    bool paired;
    std::uint64_t m;
};

// The scratch of the smooth path: the values, the split tables for length
// len, and the roots of order n.
struct smooth_layout {
    cpx *values;
    cpx *split;
    cpx *roots;
};

void lay_out_smooth(scratch_arena *a, smooth_layout *l, const any_plan *p)
{
    l->values = arena_take<cpx>(a, p->len);
    l->split = arena_take<cpx>(a, cfft_split_size(p->len));
    l->roots = arena_take<cpx>(a, root_gen_size(p->n));
}

// Transform of a smooth complex length len straight through cfft, the
// samples loaded in split order so that the result comes out in natural
// order.
int transform_smooth(float *data, const any_plan *p, simd_kind kind)
{
    scratch_arena a;
    smooth_layout l;
    if (!arena_open(&a, &l, p, lay_out_smooth))
        return -1;
    const std::size_t n = p->n, len = p->len;
    const bool paired = p->paired;
    cpx *values = l.values;
    root_gen g;
    root_gen_init(&g, l.roots, n);
    cfft_split plan;
    cfft_split_init(&plan, l.split, len, &g, n / len, kind);

    for (std::size_t k1 = 0; k1 < plan.p; k1++)
        for (std::size_t k2 = 0; k2 < plan.q; k2++)
            values[plan.q * k1 + k2] = sample_value(data, k1 + plan.p * k2, paired);
    cfft_from_split(&plan, values);
    store_hartley(values, data, n, len, paired, &g);
    arena_release(&a);
    return 0;
}

// The scratch of the chirp path: the chirp (len), the two factors of the
// convolution (m each), the split tables for length m, the roots of order m
// and of order 2 len.  (Where m does not fit in a size_t, the takes of the
// factors already mark the arena too large, and what follows is not used.)
struct chirp_layout {
    cpx *chirp;
    cpx *kernel;
    cpx *signal;
    cpx *split;
    cpx *roots_m;
    cpx *roots_chirp;
};

void lay_out_chirp(scratch_arena *a, chirp_layout *l, const any_plan *p)
{
    l->chirp = arena_take<cpx>(a, p->len);
    l->kernel = arena_take<cpx>(a, p->m);
    l->signal = arena_take<cpx>(a, p->m);
    l->split = arena_take<cpx>(a, cfft_split_size(static_cast<std::size_t>(p->m)));
    l->roots_m = arena_take<cpx>(a, root_gen_size(static_cast<std::size_t>(p->m)));
    l->roots_chirp = arena_take<cpx>(a, root_gen_size(2 * p->len));
}

// Transform of any complex length len by Bluestein's convolution:
// F[k] = c[k] sum_j (x[j] c[j]) conj(c[k - j]) with c[j] = exp(-pi i j^2 / len),
// a circular convolution of length m once conj(c) is laid out for negative
// offsets at the top of its array.  Both factors go to split order, and
// their product comes back to natural order.
int transform_chirp(float *data, const any_plan *p, simd_kind kind)
{
    scratch_arena a;
    chirp_layout l;
    if (!arena_open(&a, &l, p, lay_out_chirp))
        return -1;
    const std::size_t n = p->n, len = p->len, m = static_cast<std::size_t>(p->m);
    const bool paired = p->paired;
    cpx *chirp = l.chirp;
    cpx *kernel = l.kernel;
    cpx *signal = l.signal;
    root_gen g_m;
    root_gen_init(&g_m, l.roots_m, m);
    cfft_split plan;
    cfft_split_init(&plan, l.split, m, &g_m, 1, kind);
    // g_chirp has order 2 len, which is n for paired samples: it also gives
    // the twiddles of store_hartley.
    root_gen g_chirp;
    root_gen_init(&g_chirp, l.roots_chirp, 2 * len);

    // c[j] = exp(-2 pi i (j^2 mod 2 len) / (2 len)), j^2 kept reduced.
    std::size_t phase = 0;
    for (std::size_t j = 0; j < len; j++) {
        chirp[j] = root_at(&g_chirp, phase);
        phase += 2 * j + 1;
        if (phase >= 2 * len)
            phase -= 2 * len;
    }

    for (std::size_t j = 0; j < m; j++)
        kernel[j] = {0.0, 0.0};
    kernel[0] = conj(chirp[0]);
    for (std::size_t j = 1; j < len; j++)
        kernel[j] = kernel[m - j] = conj(chirp[j]);
    cfft_to_split(&plan, kernel);

    for (std::size_t j = 0; j < len; j++)
        signal[j] = cmul(sample_value(data, j, paired), chirp[j]);
    for (std::size_t j = len; j < m; j++)
        signal[j] = {0.0, 0.0};
    cfft_to_split(&plan, signal);

    // The inverse transform as the conjugate of the forward transform of the
    // conjugate; the 1/m is applied with the final chirp.
    for (std::size_t j = 0; j < m; j++)
        signal[j] = conj(cmul(signal[j], kernel[j]));
    cfft_from_split(&plan, signal);
    const double inv_m = 1.0 / static_cast<double>(m);
    for (std::size_t k = 0; k < len; k++) {
        const cpx c = signal[k];
        signal[k] = cmul(chirp[k], {c.re * inv_m, -c.im * inv_m});
    }
    store_hartley(signal, data, n, len, paired, &g_chirp);
    arena_release(&a);
    return 0;
}

// The path of a count n >= 1 that is not a power of two, with its plan.
enum any_path {
    ANY_ODD,    // odd and smooth: fht_odd.cpp
    ANY_SMOOTH, // a smooth complex length: one complex transform
    ANY_PRIME,  // an odd prime above cfft_max_prime: fht_prime.cpp
    ANY_CHIRP   // the rest: the chirp convolution
};

any_path plan_any(any_plan *p, std::size_t count)
{
    p->n = count;
    p->paired = count % 2 == 0;
    p->len = p->paired ? count / 2 : count;
    p->m = 0;
    if (!p->paired && count > 1 && cfft_smooth(count))
        return ANY_ODD;
    if (cfft_smooth(p->len))
        return ANY_SMOOTH;
    if (!p->paired && prime(count))
        return ANY_PRIME;
    p->m = cfft_fast_length(2 * static_cast<std::uint64_t>(p->len) - 1);
    return ANY_CHIRP;
}

} // namespace

int fht_any_kind(float *data, int n, simd_kind kind)
{
    if (n < 1)
        return -1;
    any_plan p;
    switch (plan_any(&p, static_cast<std::size_t>(n))) {
    case ANY_ODD: return fht_odd(data, p.n, kind);
    case ANY_SMOOTH: return transform_smooth(data, &p, kind);
    case ANY_PRIME: return fht_prime(data, p.n, kind);
    case ANY_CHIRP: break;
    }
    return transform_chirp(data, &p, kind);
}

std::uint64_t fht_any_scratch(int n)
{
    if (n < 1)
        return 0;
    any_plan p;
    switch (plan_any(&p, static_cast<std::size_t>(n))) {
    case ANY_ODD: return fht_odd_scratch(p.n);
    case ANY_SMOOTH: return arena_reservation(&p, lay_out_smooth);
    case ANY_PRIME: return fht_prime_scratch(p.n);
    case ANY_CHIRP: break;
    }
    return arena_reservation(&p, lay_out_chirp);
}

int fht_any(float *data, int n)
{
    return fht_any_kind(data, n, simd_level());
}
