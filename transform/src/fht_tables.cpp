// fht_tables.cpp - the radix-2 transform's cosine and sine tables: the
// portable fast builder (angle addition and polynomials), the exact
// double-double path behind it, and the choice of the vector builder (the
// reasoning is in fht_tables.h).
#include "fht_tables.h"
#include "kernels.h"

#include <cmath>
#include <cstring>

namespace {

std::uint64_t double_bits(double a)
{
    std::uint64_t u;
    std::memcpy(&u, &a, sizeof u);
    return u;
}

// --- double-double arithmetic (Dekker and Knuth), exact without fused
// multiply-add, so it gives the same bits on every IEEE platform ----------

struct dd {
    double hi, lo;
};

dd quick_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

dd split(double a)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

dd two_prod(double a, double b)
{
    const double p = a * b;
    const dd as = split(a);
    const dd bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

dd dd_add(dd a, dd b)
{
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

dd dd_neg(dd a)
{
    return {-a.hi, -a.lo};
}

dd dd_mul(dd a, dd b)
{
    dd p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

// a / d for a small integer d held exactly in a double.
dd dd_div(dd a, double d)
{
    const double q1 = a.hi / d;
    const dd r = dd_add(a, dd_neg(two_prod(q1, d)));
    const double q2 = r.hi / d;
    return quick_two_sum(q1, q2);
}

// Sine (odd) or cosine (even) series of x, |x| <= 0.8, summed until the
// terms fall below 2^-110 of the first.
dd dd_series(dd x, bool odd)
{
    const dd x2 = dd_mul(x, x);
    dd term = odd ? x : dd{1.0, 0.0};
    dd sum = term;
    const double first = std::fabs(term.hi);
    for (int j = odd ? 3 : 2; j < 60; j += 2) {
        term = dd_div(dd_mul(term, x2), static_cast<double>(j) * (j - 1));
        term = dd_neg(term);
        sum = dd_add(sum, term);
        if (std::fabs(term.hi) < first * 0x1p-110)
            break;
    }
    return sum;
}

// The float nearest to the double nearest to the double-double a.  The
// double-double is normalised, so its high part is already the nearest
// double, except when the true value lies within about 2^-100 of a double's
// midpoint, which none of the table's values does as far as every count up
// to 2^22 has been checked against libm.
float dd_to_float(dd a)
{
    return static_cast<float>(a.hi);
}

// One entry by the exact path, for the angle 2 pi_f K / n.
void exact_entry(float *cos_out, float *sin_out, int n, float pi_f, int big_k)
{
    const double t = 2.0 * static_cast<double>(pi_f) * big_k / n;
    if (big_k <= n / 8) {
        const dd x = {t, 0.0};
        *cos_out = dd_to_float(dd_series(x, false));
        *sin_out = dd_to_float(dd_series(x, true));
    } else {
        // r = pi/2 - t: the first difference is exact (t lies within a
        // factor two of pi/2), the rest of pi/2 is added in double-double.
        const dd r = dd_add(dd{HALF_PI_HI - t, 0.0}, dd{HALF_PI_MID, HALF_PI_LO});
        *cos_out = dd_to_float(dd_series(r, true));
        *sin_out = dd_to_float(dd_series(r, false));
    }
}

// The fast polynomials of fht_tables.h, shared term for term with the
// vector builder.
double sin_poly(double x, double z)
{
    double p = SIN_TAYLOR[7];
    for (int j = 6; j >= 0; j--)
        p = p * z + SIN_TAYLOR[j];
    return x + (x * z) * p;
}

double cos_poly(double z)
{
    double p = COS_TAYLOR[7];
    for (int j = 6; j >= 0; j--)
        p = p * z + COS_TAYLOR[j];
    return 1.0 + z * (p * z - 0.5);
}

} // namespace

void fht_table_run_exact(const fht_table_run &run)
{
    if (run.mirrored) {
        fht_table_run_exact(fht_table_lower_half(run));
        fht_table_run_exact(fht_table_upper_half(run));
        return;
    }
    for (int i = 0; i < run.count; i++)
        exact_entry(run.cos_out + i, run.sin_out + i, run.n, run.pi_f, run.first + i * run.step);
}

namespace {

// Every entry of run from the polynomials.
void table_run_polynomials(const fht_table_run &run)
{
    // K step equals 2 pi_f K / n exactly: n is a power of two.
    const double unit = 2.0 * static_cast<double>(run.pi_f) / run.n;
    // In locals, so that the stores are not taken to change them.
    float *const cos_out = run.cos_out;
    float *const sin_out = run.sin_out;
    const int first = run.first, step = run.step, count = run.count;
    const bool reduced = run.reduced;
    const std::uint64_t margin = run.margin;
    for (int i = 0; i < count; i++) {
        const int big_k = first + i * step;
        const double t = static_cast<double>(big_k) * unit;
        double c, s;
        if (reduced) {
            const double r = (HALF_PI_HI - t) + HALF_PI_MID;
            const double z = r * r;
            c = sin_poly(r, z);
            s = cos_poly(z);
        } else {
            const double z = t * t;
            c = cos_poly(z);
            s = sin_poly(t, z);
        }
        if (fht_table_undecided(double_bits(c), margin) ||
            fht_table_undecided(double_bits(s), margin)) {
            exact_entry(cos_out + i, sin_out + i, run.n, run.pi_f, big_k);
        } else {
            cos_out[i] = static_cast<float>(c);
            sin_out[i] = static_cast<float>(s);
        }
    }
}

} // namespace

// Runs of whole blocks, two or more, by angle addition from the
// polynomials' values at each block's base and at the run's offsets
// (fht_tables.h); shorter runs and blocks of negative r by the polynomials.
void fht_table_run_portable(const fht_table_run &run)
{
    if (run.mirrored) {
        fht_table_run_portable(fht_table_lower_half(run));
        fht_table_run_portable(fht_table_upper_half(run));
        return;
    }
    const int block = FHT_TABLE_BLOCK;
    if (run.count % block != 0 || run.count < 2 * block) {
        table_run_polynomials(run);
        return;
    }
    const double unit = 2.0 * static_cast<double>(run.pi_f) / run.n;
    const double d = run.step * unit;
    const bool reduced = run.reduced;
    // The offsets j d, exact: ascending below pi_f/4, descending above it,
    // where the base is the block's last entry.
    double off_cos[FHT_TABLE_BLOCK], off_sin[FHT_TABLE_BLOCK];
    for (int j = 0; j < block; j++) {
        const double a = (reduced ? block - 1 - j : j) * d;
        const double z = a * a;
        off_cos[j] = cos_poly(z);
        off_sin[j] = sin_poly(a, z);
    }
    const int base_at = reduced ? block - 1 : 0;
    // x = cos(b + j d), y = sin(b + j d): below pi_f/4 the entry's cosine
    // and sine, above it (b and j d in r) its sine and cosine.
    float *const x_out = reduced ? run.sin_out : run.cos_out;
    float *const y_out = reduced ? run.cos_out : run.sin_out;
    const int first = run.first, step = run.step, count = run.count;
    const std::uint64_t margin = run.margin;
    for (int i = 0; i < count; i += block) {
        const double t = static_cast<double>(first + (i + base_at) * step) * unit;
        double p, q; // cos and sin of the block's base
        if (reduced) {
            const double r = (HALF_PI_HI - t) + HALF_PI_MID;
            if (r < 0) {
                fht_table_run part = run;
                part.cos_out += i;
                part.sin_out += i;
                part.first = first + i * step;
                part.count = block;
                table_run_polynomials(part);
                continue;
            }
            const double z = r * r;
            p = cos_poly(z);
            q = sin_poly(r, z);
        } else {
            const double z = t * t;
            p = cos_poly(z);
            q = sin_poly(t, z);
        }
        for (int j = 0; j < block; j++) {
            const double x = p * off_cos[j] - q * off_sin[j];
            const double y = q * off_cos[j] + p * off_sin[j];
            if (fht_table_undecided(double_bits(x), margin) ||
                fht_table_undecided(double_bits(y), margin)) {
                exact_entry(run.cos_out + i + j, run.sin_out + i + j, run.n, run.pi_f,
                            first + (i + j) * step);
            } else {
                x_out[i + j] = static_cast<float>(x);
                y_out[i + j] = static_cast<float>(y);
            }
        }
    }
}

namespace {

// Calls build for every run of the layout of fht_tables.h of the stages g
// from first to last (position 0 as g = 2): position 0, then per stage g
// the odd k, split where the angle passes pi_f/4, or, where mirrored is
// set, each stage from g = 8 on as one mirrored run.
template <typename Build>
void for_each_run(float *cos_table, float *sin_table, int n, float pi_f, std::uint64_t margin,
                  int first, int last, Build build, bool mirrored = false)
{
    // Position 0: pi_f/2, K = n/4.
    if (first <= 2)
        build(fht_table_run{cos_table, sin_table, n, pi_f, n / 4, 1, 1, true, margin});
    for (int g = first > 4 ? first : 4; g <= last; g *= 2) {
        // Odd k of stage g: K = k n / (2 g); the angle is at most pi_f/4 for
        // k <= g/4.
        const int unit = n / (2 * g);
        const int direct = (g / 4 + 1) / 2; // odd k up to g/4
        const int total = g / 4;
        float *c = cos_table + g / 4;
        float *s = sin_table + g / 4;
        if (mirrored && g >= 8) {
            fht_table_run whole = {c, s, n, pi_f, unit, 2 * unit, direct, false, margin};
            whole.mirrored = true;
            build(whole);
            continue;
        }
        build(fht_table_run{c, s, n, pi_f, unit, 2 * unit, direct, false, margin});
        build(fht_table_run{c + direct, s + direct, n, pi_f, unit * (2 * direct + 1), 2 * unit,
                            total - direct, true, margin});
    }
}

} // namespace

void fht_table_head_runs(float *cos_table, float *sin_table, int n, float pi_f,
                         std::uint64_t margin, void (*build)(const fht_table_run &))
{
    const int last = n / 2 < FHT_TABLE_HEAD_END / 2 ? n / 2 : FHT_TABLE_HEAD_END / 2;
    for_each_run(cos_table, sin_table, n, pi_f, margin, 2, last, build);
}

void fht_table_head_portable(float *cos_table, float *sin_table, int n, float pi_f,
                             std::uint64_t margin)
{
    fht_table_head_runs(cos_table, sin_table, n, pi_f, margin, fht_table_run_portable);
}

void fht_fill_tables_with_margin(float *cos_table, float *sin_table, int n, float pi_f,
                                 simd_kind kind, std::uint64_t margin)
{
    const kernel_set &k = kernels_of(kind);
    k.table_head(cos_table, sin_table, n, pi_f, margin);
    for_each_run(cos_table, sin_table, n, pi_f, margin, FHT_TABLE_HEAD_END, n / 2, k.table_run,
                 true);
}

void fht_fill_tables(float *cos_table, float *sin_table, int n, float pi_f, simd_kind kind)
{
    fht_fill_tables_with_margin(cos_table, sin_table, n, pi_f, kind, FHT_TABLE_MARGIN);
}

void fht_fill_tables_exact(float *cos_table, float *sin_table, int n, float pi_f)
{
    for_each_run(cos_table, sin_table, n, pi_f, FHT_TABLE_MARGIN, 2, n / 2, fht_table_run_exact);
}

void fht_fill_wide(double *wide, int n, const float *cos_table, const float *sin_table)
{
    for (int h = 8; h <= n / 2; h *= 2) {
        double *stage = wide + fht_wide_stage(h);
        for (int k = 1; k <= h / 2; k++) {
            const int at = fht_table_pos(k, h);
            stage[fht_wide_pos(k)] = cos_table[at];
            stage[fht_wide_pos(k) + fht_wide_sines(h)] = sin_table[at];
        }
    }
}
