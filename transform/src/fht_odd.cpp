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
#include "scratch.h"

#include <cstdint>

namespace {

const std::size_t max_levels = 64;

// The level's p for the remaining odd length n > 1.
std::size_t level_radix(std::size_t n)
{
    std::size_t largest = 1;
    std::size_t rest = n;
    for (std::size_t d = 3; d <= cfft_max_prime; d += 2)
        while (rest % d == 0) {
            rest /= d;
            largest = d;
        }
    if (largest == 3 && n % 9 == 0)
        return 9;
    return largest;
}

struct odd_plan {
    std::size_t count;  // n at the top
    std::size_t levels; // lengths len[0] = n > len[1] > ... > 1
    std::size_t len[max_levels];
    std::size_t radix[max_levels];
    std::size_t values; // complex entries for the y_t of the first level
    std::size_t split;  // entries of the largest level's split tables
};

void plan_levels(odd_plan *o, std::size_t n)
{
    o->count = n;
    o->levels = 0;
    o->split = 0;
    while (n > 1) {
        const std::size_t p = level_radix(n);
        o->len[o->levels] = n;
        o->radix[o->levels] = p;
        o->levels++;
        const std::size_t size = cfft_split_size(n / p);
        if (size > o->split)
            o->split = size;
        n /= p;
    }
    o->values = o->levels ? (o->radix[0] - 1) / 2 * (o->len[0] / o->radix[0]) : 0;
}

// One level of length n = p m: reads the real input y (all of it before
// any store), leaves y_0 in y0 (m entries; y0 may be y), and stores H at
// t + p k and at n - t - p k, t = 1 .. (p - 1) / 2, at data[stride * index].
// z has room for the (p - 1) / 2 sequences; g has order top, space holds
// the split tables for length m.
template <typename T>
void level(const T *y, double *y0, cpx *z, float *data, const odd_plan *o, std::size_t at,
           const root_gen *g, cpx *space, simd_kind kind)
{
    const std::size_t n = o->len[at];
    const std::size_t p = o->radix[at];
    const std::size_t m = n / p;
    const std::size_t half = (p - 1) / 2;
    const std::size_t top = o->count;
    std::size_t stride = 1;
    for (std::size_t l = 0; l < at; l++)
        stride *= o->radix[l];
    cpx wp[cfft_max_prime];
    for (std::size_t k = 0; k < p; k++)
        wp[k] = root_at(g, k * (top / p));
    cfft_split plan;
    cfft_split_init(&plan, space, m, g, top / m, kind);

    // cos_rt[t][r] and sin_rt[t][r]: the parts of w_p^(rt), looked up
    // rather than indexed by r t mod p in the inner loop.
    double cos_rt[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
    double sin_rt[cfft_max_prime / 2 + 1][cfft_max_prime / 2 + 1];
    for (std::size_t t = 1; t <= half; t++)
        for (std::size_t r = 1; r <= half; r++) {
            cos_rt[t][r] = wp[r * t % p].re;
            sin_rt[t][r] = wp[r * t % p].im;
        }
    double u[cfft_max_prime / 2 + 1];
    double v[cfft_max_prime / 2 + 1];
    for (std::size_t k1 = 0; k1 < plan.p; k1++)
        for (std::size_t k2 = 0; k2 < plan.q; k2++) {
            const std::size_t j = k1 + plan.p * k2;
            const double a0 = y[j];
            double sum = a0;
            for (std::size_t r = 1; r <= half; r++) {
                const double ar = y[j + r * m];
                const double br = y[j + (p - r) * m];
                u[r] = ar + br;
                v[r] = ar - br;
                sum += u[r];
            }
            for (std::size_t t = 1; t <= half; t++) {
                double re = a0;
                double im = 0.0;
                for (std::size_t r = 1; r <= half; r++) {
                    re += u[r] * cos_rt[t][r];
                    im += v[r] * sin_rt[t][r];
                }
                // j t < n: the twiddle's index needs no reduction.
                z[(t - 1) * m + plan.q * k1 + k2] = cmul({re, im}, root_at(g, j * t * (top / n)));
            }
            y0[j] = sum;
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
// (m entries), the largest level's split tables, and the roots of order n.
struct odd_layout {
    cpx *z;
    double *y0;
    cpx *space;
    cpx *roots;
};

void lay_out(scratch_arena *a, odd_layout *l, const odd_plan *o)
{
    l->z = arena_take<cpx>(a, o->values);
    l->y0 = arena_take<double>(a, o->len[0] / o->radix[0]);
    l->space = arena_take<cpx>(a, o->split);
    l->roots = arena_take<cpx>(a, root_gen_size(o->count));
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
    root_gen_init(&g, l.roots, n);

    level<float>(data, l.y0, l.z, data, &o, 0, &g, l.space, kind);
    for (std::size_t at = 1; at < o.levels; at++)
        level<double>(l.y0, l.y0, l.z, data, &o, at, &g, l.space, kind);
    data[0] = static_cast<float>(l.y0[0]);
    arena_release(&a);
    return 0;
}
