// cfft.cpp - mixed-radix complex Fourier transform in double precision
// (self-sorting Stockham passes of radix 8, 4, 2, 3, 5 and any odd prime up to
// cfft_max_prime), the two-table roots of unity it takes its twiddle
// factors from, and the split of long transforms into short ones in cache.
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
#include "cfft.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const double two_pi = 6.28318530717958647692528676655900577;

inline cpx add(cpx a, cpx b)
{
    return {a.re + b.re, a.im + b.im};
}
inline cpx sub(cpx a, cpx b)
{
    return {a.re - b.re, a.im - b.im};
}
inline cpx scale(cpx a, double f)
{
    return {a.re * f, a.im * f};
}
// i * a and -i * a.
inline cpx times_i(cpx a)
{
    return {-a.im, a.re};
}
inline cpx times_minus_i(cpx a)
{
    return {a.im, -a.re};
}

// exp(-2 pi i r / n) for 0 <= r < n, the angle formed from the exact ratio.
cpx root(std::size_t r, std::size_t n)
{
    const double theta = two_pi * (static_cast<double>(r) / static_cast<double>(n));
    return {std::cos(theta), -std::sin(theta)};
}

void pass2(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m)
{
    for (std::size_t j = 0; j < m; j++) {
        const cpx w1 = roots[j * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * 2 * j;
        for (std::size_t q = 0; q < s; q++) {
            const cpx a0 = in[q];
            const cpx a1 = in[q + s * m];
            out[q] = add(a0, a1);
            out[q + s] = cmul(sub(a0, a1), w1);
        }
    }
}

void pass3(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m)
{
    for (std::size_t j = 0; j < m; j++) {
        const cpx w1 = roots[j * s];
        const cpx w2 = roots[2 * j * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * 3 * j;
        for (std::size_t q = 0; q < s; q++) {
            const cpx a0 = in[q];
            const cpx a1 = in[q + s * m];
            const cpx a2 = in[q + 2 * s * m];
            const cpx sum = add(a1, a2);
            const cpx mid = sub(a0, scale(sum, 0.5));
            const cpx rot = times_minus_i(scale(sub(a1, a2), CFFT_SIN_60));
            out[q] = add(a0, sum);
            out[q + s] = cmul(add(mid, rot), w1);
            out[q + 2 * s] = cmul(sub(mid, rot), w2);
        }
    }
}

void pass4(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m)
{
    for (std::size_t j = 0; j < m; j++) {
        const cpx w1 = roots[j * s];
        const cpx w2 = roots[2 * j * s];
        const cpx w3 = roots[3 * j * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * 4 * j;
        for (std::size_t q = 0; q < s; q++) {
            const cpx a0 = in[q];
            const cpx a1 = in[q + s * m];
            const cpx a2 = in[q + 2 * s * m];
            const cpx a3 = in[q + 3 * s * m];
            const cpx t0 = add(a0, a2);
            const cpx t1 = sub(a0, a2);
            const cpx t2 = add(a1, a3);
            const cpx t3 = times_minus_i(sub(a1, a3));
            out[q] = add(t0, t2);
            out[q + s] = cmul(add(t1, t3), w1);
            out[q + 2 * s] = cmul(sub(t0, t2), w2);
            out[q + 3 * s] = cmul(sub(t1, t3), w3);
        }
    }
}

// Radix 8 as radix 2 then radix 4: b_r = a_r + a_(r+4) gives the even
// outputs, c_r = (a_r - a_(r+4)) exp(-2 pi i r / 8) the odd ones.
void pass8(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m)
{
    for (std::size_t j = 0; j < m; j++) {
        cpx w[8];
        for (std::size_t t = 1; t < 8; t++)
            w[t] = roots[t * j * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * 8 * j;
        for (std::size_t q = 0; q < s; q++) {
            cpx a[8];
            for (std::size_t r = 0; r < 8; r++)
                a[r] = in[q + r * s * m];
            const cpx b0 = add(a[0], a[4]);
            const cpx b1 = add(a[1], a[5]);
            const cpx b2 = add(a[2], a[6]);
            const cpx b3 = add(a[3], a[7]);
            const cpx c0 = sub(a[0], a[4]);
            const cpx z1 = sub(a[1], a[5]);
            const cpx c1 = scale({z1.re + z1.im, z1.im - z1.re}, CFFT_HALF_SQRT2);
            const cpx c2 = times_minus_i(sub(a[2], a[6]));
            const cpx z3 = sub(a[3], a[7]);
            const cpx c3 = scale({z3.im - z3.re, -(z3.re + z3.im)}, CFFT_HALF_SQRT2);
            const cpx e0 = add(b0, b2), e1 = sub(b0, b2), e2 = add(b1, b3),
                      e3 = times_minus_i(sub(b1, b3));
            const cpx o0 = add(c0, c2), o1 = sub(c0, c2), o2 = add(c1, c3),
                      o3 = times_minus_i(sub(c1, c3));
            out[q] = add(e0, e2);
            out[q + s] = cmul(add(o0, o2), w[1]);
            out[q + 2 * s] = cmul(add(e1, e3), w[2]);
            out[q + 3 * s] = cmul(add(o1, o3), w[3]);
            out[q + 4 * s] = cmul(sub(e0, e2), w[4]);
            out[q + 5 * s] = cmul(sub(o0, o2), w[5]);
            out[q + 6 * s] = cmul(sub(e1, e3), w[6]);
            out[q + 7 * s] = cmul(sub(o1, o3), w[7]);
        }
    }
}

void pass5(const cpx *x, cpx *y, const cpx *roots, std::size_t s, std::size_t m)
{
    for (std::size_t j = 0; j < m; j++) {
        const cpx w1 = roots[j * s];
        const cpx w2 = roots[2 * j * s];
        const cpx w3 = roots[3 * j * s];
        const cpx w4 = roots[4 * j * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * 5 * j;
        for (std::size_t q = 0; q < s; q++) {
            const cpx a0 = in[q];
            const cpx a1 = in[q + s * m];
            const cpx a2 = in[q + 2 * s * m];
            const cpx a3 = in[q + 3 * s * m];
            const cpx a4 = in[q + 4 * s * m];
            const cpx t1 = add(a1, a4);
            const cpx t2 = add(a2, a3);
            const cpx t3 = sub(a1, a4);
            const cpx t4 = sub(a2, a3);
            const cpx m1 = add(a0, add(scale(t1, CFFT_COS_72), scale(t2, CFFT_COS_144)));
            const cpx m2 = add(a0, add(scale(t1, CFFT_COS_144), scale(t2, CFFT_COS_72)));
            const cpx n1 = times_minus_i(add(scale(t3, CFFT_SIN_72), scale(t4, CFFT_SIN_144)));
            const cpx n2 = times_minus_i(sub(scale(t3, CFFT_SIN_144), scale(t4, CFFT_SIN_72)));
            out[q] = add(a0, add(t1, t2));
            out[q + s] = cmul(add(m1, n1), w1);
            out[q + 2 * s] = cmul(add(m2, n2), w2);
            out[q + 3 * s] = cmul(sub(m2, n2), w3);
            out[q + 4 * s] = cmul(sub(m1, n1), w4);
        }
    }
}

// Radix p, an odd prime up to cfft_max_prime, by pairing inputs r and p - r:
// with u = a_r + a_(p-r), v = a_r - a_(p-r) and w^(rt) = c + i s',
// output t is a_0 + sum(u c) + i sum(v s') and output p - t the conjugate
// combination a_0 + sum(u c) - i sum(v s').
void pass_odd(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s, std::size_t m,
              std::size_t p)
{
    const std::size_t half = (p - 1) / 2;
    cpx wp[cfft_max_prime];
    for (std::size_t k = 0; k < p; k++)
        wp[k] = roots[k * (n / p)];
    cpx tw[cfft_max_prime];
    cpx u[cfft_max_prime / 2];
    cpx v[cfft_max_prime / 2];
    for (std::size_t j = 0; j < m; j++) {
        for (std::size_t t = 1; t < p; t++)
            tw[t] = roots[j * t * s];
        const cpx *in = x + s * j;
        cpx *out = y + s * p * j;
        for (std::size_t q = 0; q < s; q++) {
            const cpx a0 = in[q];
            cpx total = a0;
            for (std::size_t r = 1; r <= half; r++) {
                const cpx ar = in[q + r * s * m];
                const cpx br = in[q + (p - r) * s * m];
                u[r - 1] = add(ar, br);
                v[r - 1] = sub(ar, br);
                total = add(total, u[r - 1]);
            }
            out[q] = total;
            for (std::size_t t = 1; t <= half; t++) {
                cpx even = a0;
                cpx odd = {0.0, 0.0};
                std::size_t k = 0;
                for (std::size_t r = 1; r <= half; r++) {
                    k += t;
                    if (k >= p)
                        k -= p;
                    even = add(even, scale(u[r - 1], wp[k].re));
                    odd = add(odd, scale(v[r - 1], wp[k].im));
                }
                out[q + t * s] = cmul(add(even, times_i(odd)), tw[t]);
                out[q + (p - t) * s] = cmul(sub(even, times_i(odd)), tw[p - t]);
            }
        }
    }
}

} // namespace

void cfft_pass_portable(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                        std::size_t m, std::size_t p)
{
    switch (p) {
    case 2: pass2(x, y, roots, s, m); break;
    case 3: pass3(x, y, roots, s, m); break;
    case 4: pass4(x, y, roots, s, m); break;
    case 5: pass5(x, y, roots, s, m); break;
    case 8: pass8(x, y, roots, s, m); break;
    default: pass_odd(x, y, roots, n, s, m, p); break;
    }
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

// The largest divisor p of m with p * p <= m, or 1 for short lengths.
std::size_t split_rows(std::size_t m)
{
    if (m <= split_min)
        return 1;
    std::size_t best = 1;
    for (std::size_t d = 2; d * d <= m; d++)
        if (m % d == 0)
            best = d;
    return best;
}

// Transforms row r (q entries at x + q r) in place; with twiddles set, entry
// j2 is then multiplied by exp(-2 pi i j2 r / m).
void transform_row(const cfft_split *s, cpx *x, std::size_t r, bool twiddles)
{
    cpx *row = x + s->q * r;
    const cpx *f = cfft(row, s->work, s->roots_q, s->q, s->kind);
    if (!twiddles || r == 0) {
        if (f != row)
            std::memcpy(row, f, s->q * sizeof(cpx));
        return;
    }
    const std::size_t stride = r * s->step;
    std::size_t at = 0;
    for (std::size_t j2 = 0; j2 < s->q; j2++, at += stride)
        row[j2] = cmul(f[j2], root_at(&s->g, at));
}

// Transforms column c (p entries at stride q from x + c) through the column
// buffer; with twiddles set, entry k1 is then multiplied by
// exp(-2 pi i c k1 / m).  Neighbouring columns share cache lines, so taking
// them in order reads and writes each line from the near caches.
void transform_column(const cfft_split *s, cpx *x, std::size_t c, bool twiddles)
{
    const std::size_t p = s->p;
    const std::size_t q = s->q;
    for (std::size_t j1 = 0; j1 < p; j1++)
        s->column[j1] = x[q * j1 + c];
    const cpx *f = cfft(s->column, s->work, s->roots_p, p, s->kind);
    if (!twiddles || c == 0) {
        for (std::size_t k1 = 0; k1 < p; k1++)
            x[q * k1 + c] = f[k1];
        return;
    }
    const std::size_t stride = c * s->step;
    std::size_t at = 0;
    for (std::size_t k1 = 0; k1 < p; k1++, at += stride)
        x[q * k1 + c] = cmul(f[k1], root_at(&s->g, at));
}

} // namespace

int cfft_smooth(std::size_t n)
{
    for (std::size_t p = 2; p <= cfft_max_prime && n > 1; p++)
        while (n % p == 0)
            n /= p;
    return n == 1;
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

void root_gen_init(root_gen *g, cpx *space, std::size_t n)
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
    for (std::size_t b = 0; b < lo; b++)
        lo_table[b] = root(b % n, n);
    for (std::size_t a = 0; a < hi; a++)
        hi_table[a] = root(a * lo, n);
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
    const kernel_set &k = kernels_of(kind);
    cpx *src = x;
    cpx *dst = work;
    std::size_t s = 1;
    std::size_t rest = n;
    while (rest > 1) {
        const std::size_t p = next_radix(rest);
        const std::size_t m = rest / p;
        k.cfft_pass(src, dst, roots, n, s, m, p);
        cpx *t = src;
        src = dst;
        dst = t;
        s *= p;
        rest = m;
    }
    return src;
}

std::size_t cfft_split_size(std::size_t m)
{
    const std::size_t p = split_rows(m);
    const std::size_t q = m / p;
    const std::size_t longer = p > q ? p : q;
    return p + q + longer + p;
}

void cfft_split_init(cfft_split *s, cpx *space, std::size_t m, const root_gen *g, std::size_t step,
                     simd_kind kind)
{
    s->kind = kind;
    s->m = m;
    s->p = split_rows(m);
    s->q = m / s->p;
    const std::size_t longer = s->p > s->q ? s->p : s->q;
    s->roots_p = space;
    s->roots_q = s->roots_p + s->p;
    s->work = s->roots_q + s->q;
    s->column = s->work + longer;
    s->g = *g;
    s->step = step;
    fill_roots(s->roots_p, s->p, g, s->q * step);
    fill_roots(s->roots_q, s->q, g, s->p * step);
}

void cfft_to_split(const cfft_split *s, cpx *x)
{
    for (std::size_t c = 0; s->p > 1 && c < s->q; c++)
        transform_column(s, x, c, true);
    for (std::size_t r = 0; r < s->p; r++)
        transform_row(s, x, r, false);
}

void cfft_from_split(const cfft_split *s, cpx *x)
{
    for (std::size_t r = 0; r < s->p; r++)
        transform_row(s, x, r, true);
    for (std::size_t c = 0; s->p > 1 && c < s->q; c++)
        transform_column(s, x, c, false);
}
