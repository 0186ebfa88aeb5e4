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

#include <cstdint>
#include <cstdlib>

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

// Transform of a smooth complex length len straight through cfft, the
// samples loaded in split order so that the result comes out in natural
// order.
int transform_smooth(float *data, std::size_t n, std::size_t len, bool paired, simd_kind kind)
{
    std::size_t total = 0;
    if (!cfft_add_entries(&total, len) || !cfft_add_entries(&total, cfft_split_size(len)) ||
        !cfft_add_entries(&total, root_gen_size(n)))
        return -1;
    cpx *block = static_cast<cpx *>(std::malloc(total * sizeof(cpx)));
    if (!block)
        return -1;
    cpx *values = block;
    root_gen g;
    root_gen_init(&g, values + len + cfft_split_size(len), n);
    cfft_split plan;
    cfft_split_init(&plan, values + len, len, &g, n / len, kind);

    for (std::size_t k1 = 0; k1 < plan.p; k1++)
        for (std::size_t k2 = 0; k2 < plan.q; k2++)
            values[plan.q * k1 + k2] = sample_value(data, k1 + plan.p * k2, paired);
    cfft_from_split(&plan, values);
    store_hartley(values, data, n, len, paired, &g);
    std::free(block);
    return 0;
}

// Transform of any complex length len by Bluestein's convolution:
// F[k] = c[k] sum_j (x[j] c[j]) conj(c[k - j]) with c[j] = exp(-pi i j^2 / len),
// a circular convolution of length m once conj(c) is laid out for negative
// offsets at the top of its array.  Both factors go to split order, and
// their product comes back to natural order.
int transform_chirp(float *data, std::size_t n, std::size_t len, bool paired, simd_kind kind)
{
    const std::uint64_t m64 = cfft_fast_length(2 * static_cast<std::uint64_t>(len) - 1);
    std::size_t total = 0;
    if (!cfft_add_entries(&total, len) || !cfft_add_entries(&total, 2 * m64))
        return -1;
    const std::size_t m = static_cast<std::size_t>(m64);
    if (!cfft_add_entries(&total, cfft_split_size(m)) ||
        !cfft_add_entries(&total, root_gen_size(m)) ||
        !cfft_add_entries(&total, root_gen_size(2 * len)))
        return -1;
    cpx *block = static_cast<cpx *>(std::malloc(total * sizeof(cpx)));
    if (!block)
        return -1;
    cpx *chirp = block;
    cpx *kernel = chirp + len;
    cpx *signal = kernel + m;
    cpx *tables = signal + m;
    root_gen g_m;
    root_gen_init(&g_m, tables + cfft_split_size(m), m);
    cfft_split plan;
    cfft_split_init(&plan, tables, m, &g_m, 1, kind);
    // g_chirp has order 2 len, which is n for paired samples: it also gives
    // the twiddles of store_hartley.
    root_gen g_chirp;
    root_gen_init(&g_chirp, tables + cfft_split_size(m) + root_gen_size(m), 2 * len);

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
    std::free(block);
    return 0;
}

} // namespace

int fht_any_kind(float *data, int n, simd_kind kind)
{
    if (n < 1)
        return -1;
    const std::size_t count = static_cast<std::size_t>(n);
    const bool paired = count % 2 == 0;
    const std::size_t len = paired ? count / 2 : count;
    if (!paired && count > 1 && cfft_smooth(count))
        return fht_odd(data, count, kind);
    if (cfft_smooth(len))
        return transform_smooth(data, count, len, paired, kind);
    if (!paired && prime(count))
        return fht_prime(data, count, kind);
    return transform_chirp(data, count, len, paired, kind);
}

int fht_any(float *data, int n)
{
    return fht_any_kind(data, n, simd_level());
}
