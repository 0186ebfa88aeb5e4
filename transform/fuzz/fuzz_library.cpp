// fuzz_library.cpp - libFuzzer target for the transform library.
//
// Each input picks one of the eleven routines, a count (negative, zero,
// small, anything up to a few thousand, or a power of two), which of the
// routine's allocations fails, if any, and the values of up to three arrays.
// Every array handed to the library holds exactly max(N, 0) elements on the
// heap, so AddressSanitizer reports any access outside it.  Checked: the
// status is 0, or -1 exactly when an allocation failed (and for fht and dht
// with N < 0); a failed call has written nothing (furie_inv: the Hartley
// spectrum of its first step); nothing stays allocated; inputs are only
// read; and the invariants of each routine hold (fht twice gives N x, phases
// lie within +-pi/2, the Fourier parts are exactly Hermitian, the _har
// routines equal their steps done one by one).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "alloc_watch.h"
#include "fuzz_check.h"
#include "velkor.h"

namespace {

constexpr int MAX_COUNT = 4096;
constexpr int MAX_DHT_COUNT = 256;  // N^2 terms, each a sine and a cosine
constexpr int MAX_FAIL_AT = 4;
// Inputs between these (or zero) give spectra far from overflow, and
// products with the twiddle factors far from the subnormal range, where
// the relative error bounds would not hold.
constexpr float MODERATE = 1e6f;
constexpr float SMALLEST_MODERATE = 1e-30f;
// pi/2 as the library forms it: the float nearest to pi/2.
constexpr float HALF_PI = 1.5707964f;
// Relative error allowed per level of a transform's log2 N stages.
constexpr double STAGE_TOLERANCE = 1e-5;

enum routine {
    R_FHT, R_DHT, R_NORM_DATA, R_SPECTR, R_ARGUMENT, R_SPECTR_HAR,
    R_ARGUMENT_HAR, R_FURIE, R_FURIE_HAR, R_HAR, R_FURIE_INV, ROUTINE_COUNT
};

const char *const ROUTINE_NAMES[ROUTINE_COUNT] = {
    "fht", "dht", "norm_data", "spectr", "argument", "spectr_har",
    "argument_har", "furie", "furie_har", "har", "furie_inv"};

struct fuzz_case {
    int which;
    int n;
    int fail_at;                  // 0: no allocation fails
    std::vector<float> a, b, c;   // max(n, 0) values each
};

std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool same_bits(const float *x, const float *y, int n)
{
    return n <= 0 || std::memcmp(x, y, static_cast<std::size_t>(n) * sizeof(float)) == 0;
}

// A heap array of exactly max(n, 0) floats holding the first values of v.
float *exact_array(const std::vector<float> &v, int n)
{
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    float *p = static_cast<float *>(std::malloc(count * sizeof(float)));
    FUZZ_CHECK(p != nullptr || count == 0, "no memory for the harness");
    if (count)
        std::memcpy(p, v.data(), count * sizeof(float));
    return p;
}

// Releases arrays made by exact_array.
void free_arrays(std::initializer_list<float *> arrays)
{
    for (float *p : arrays)
        std::free(p);
}

int count_for(FuzzedDataProvider &in, int which)
{
    int most = which == R_DHT ? MAX_DHT_COUNT : MAX_COUNT;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange<int>(INT32_MIN, -1);
    case 1:
        return in.ConsumeIntegralInRange(0, 40);
    case 2:
        return in.ConsumeIntegralInRange(0, most);
    default:
        return 1 << in.ConsumeIntegralInRange(0, which == R_DHT ? 8 : 12);
    }
}

// Raw bit patterns (NaNs, infinities, subnormals), moderate fractions, or
// small integers, which make zero sums and equal mirror pairs common.
std::vector<float> values_for(FuzzedDataProvider &in, int mode, int n)
{
    std::vector<float> v(n > 0 ? n : 0, 0.0f);
    for (float &x : v) {
        if (in.remaining_bytes() == 0)
            break;
        if (mode == 0) {
            std::uint32_t u = in.ConsumeIntegral<std::uint32_t>();
            std::memcpy(&x, &u, sizeof x);
        } else if (mode == 1) {
            x = in.ConsumeIntegral<std::int16_t>() / 256.0f;
        } else {
            x = static_cast<float>(in.ConsumeIntegralInRange(-4, 4));
        }
    }
    return v;
}

bool moderate(const std::vector<float> &v, int n)
{
    for (int i = 0; i < n; i++) {
        float m = std::fabs(v[i]);
        if (!(m <= MODERATE) || (m != 0 && m < SMALLEST_MODERATE))
            return false;
    }
    return true;
}

bool finite(const float *v, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

double norm2(const float *v, int n, double scale = 1.0)
{
    double s = 0;
    for (int i = 0; i < n; i++)
        s += (scale * v[i]) * (scale * v[i]);
    return std::sqrt(s);
}

// ||got - scale * want|| within tolerance * scale * ||want||.
bool close_to(const float *got, const float *want, int n, double scale, double tolerance)
{
    double err = 0;
    for (int i = 0; i < n; i++) {
        double d = got[i] - scale * want[i];
        err += d * d;
    }
    return std::sqrt(err) <= tolerance * scale * norm2(want, n);
}

double stages(int n)
{
    return 1.0 + std::log2(static_cast<double>(n));
}

// Runs one call of the routine under test with the chosen allocation made
// to fail; nothing may stay allocated afterwards.
template <class call>
int watched(const fuzz_case &fc, alloc_watch_report *report, call run)
{
    alloc_watch_start();
    alloc_watch_fail_at(fc.fail_at);
    int status = run();
    *report = alloc_watch_state();
    alloc_watch_stop();
    FUZZ_CHECK(report->held == 0, "%s n=%d: %d blocks left allocated", ROUTINE_NAMES[fc.which],
               fc.n, report->held);
    return status;
}

// Status of a routine that reports one: `below` is what it returns for a
// count under `least` (where it touches nothing); otherwise -1 exactly when
// an allocation failed.
void check_status(const fuzz_case &fc, int status, const alloc_watch_report &r, int least,
                  int below)
{
    const char *name = ROUTINE_NAMES[fc.which];
    FUZZ_CHECK(status == 0 || status == -1, "%s n=%d: status %d", name, fc.n, status);
    if (fc.n < least)
        FUZZ_CHECK(status == below, "%s n=%d: status %d", name, fc.n, status);
    else
        FUZZ_CHECK(status == (r.failures > 0 ? -1 : 0), "%s n=%d: status %d after %d failed allocations",
                   name, fc.n, status, r.failures);
}

// A routine without a status allocates nothing.
void check_no_allocation(const fuzz_case &fc, const alloc_watch_report &r)
{
    FUZZ_CHECK(r.calls == 0, "%s n=%d allocated %d blocks", ROUTINE_NAMES[fc.which], fc.n, r.calls);
}

// The Hartley spectrum of x by the library's fht, for reference.
std::vector<float> hartley(const std::vector<float> &x, int n)
{
    std::vector<float> h(x.begin(), x.begin() + n);
    FUZZ_CHECK(fht(h.data(), n) == 0, "fht n=%d failed with no allocation failing", n);
    return h;
}

// R and I from a Hartley spectrum h, as furie gives them, are exactly
// Hermitian: R[N-k] = R[k] and I[N-k] = -I[k], both parts of a pair with
// equal nonzero elements +0, I[0] = +0 and R[0] = H[0].
void check_hermitian(const char *name, const float *h, const float *r, const float *im, int n)
{
    if (n < 1 || !finite(h, n))
        return;
    FUZZ_CHECK(bits(r[0]) == bits(h[0]) && bits(im[0]) == 0, "%s n=%d: element 0", name, n);
    for (int k = 1; k < n; k++) {
        int m = n - k;
        FUZZ_CHECK(bits(r[m]) == bits(r[k]) && im[m] == -im[k], "%s n=%d: pair %d, %d", name, n, k, m);
        if (h[k] == h[m] && h[k] != 0)
            FUZZ_CHECK(bits(im[k]) == 0 && bits(im[m]) == 0, "%s n=%d: I of equal pair %d", name, n, k);
    }
}

void fuzz_fht(const fuzz_case &fc)
{
    int n = fc.n;
    float *x = exact_array(fc.a, n);
    alloc_watch_report r;
    int status = watched(fc, &r, [&] { return fht(x, n); });
    check_status(fc, status, r, 0, -1);
    if (status != 0) {
        FUZZ_CHECK(same_bits(x, fc.a.data(), n), "fht n=%d failed but changed its array", n);
    } else if (n >= 1 && moderate(fc.a, n)) {
        // The transform is its own inverse up to the factor N.
        std::vector<float> twice(x, x + n);
        FUZZ_CHECK(fht(twice.data(), n) == 0, "fht n=%d second call", n);
        FUZZ_CHECK(close_to(twice.data(), fc.a.data(), n, n, STAGE_TOLERANCE * stages(n)),
                   "fht twice n=%d is not N x", n);
    }
    std::free(x);
}

void fuzz_dht(const fuzz_case &fc)
{
    int n = fc.n;
    float *x = exact_array(fc.a, n);
    alloc_watch_report r;
    int status = watched(fc, &r, [&] { return dht(x, n); });
    check_status(fc, status, r, 0, -1);
    if (status != 0) {
        FUZZ_CHECK(same_bits(x, fc.a.data(), n), "dht n=%d failed but changed its array", n);
    } else if (n >= 1 && moderate(fc.a, n)) {
        // Single-precision angles of up to 2 pi N: an error growing as N^2.
        std::vector<float> h = hartley(fc.a, n);
        double tolerance = (1e-6 * n * n + 1e-5 * n) / std::sqrt(static_cast<double>(n));
        FUZZ_CHECK(close_to(x, h.data(), n, 1.0, tolerance), "dht n=%d far from fht", n);
    }
    std::free(x);
}

void fuzz_norm_data(const fuzz_case &fc)
{
    int n = fc.n;
    float *x = exact_array(fc.a, n);
    alloc_watch_report r;
    watched(fc, &r, [&] { norm_data(x, n); return 0; });
    check_no_allocation(fc, r);
    for (int i = 0; i < n; i++) {
        float want = static_cast<float>(fc.a[i] / static_cast<double>(n));
        FUZZ_CHECK(bits(x[i]) == bits(want) || (std::isnan(x[i]) && std::isnan(want)),
                   "norm_data n=%d element %d", n, i);
    }
    std::free(x);
}

void fuzz_spectr(const fuzz_case &fc)
{
    int n = fc.n;
    float *h = exact_array(fc.a, n), *a = exact_array(fc.b, n);
    alloc_watch_report r;
    watched(fc, &r, [&] { spectr(h, a, n); return 0; });
    check_no_allocation(fc, r);
    FUZZ_CHECK(same_bits(h, fc.a.data(), n), "spectr n=%d changed its input", n);
    if (n >= 1 && std::isfinite(h[0]))
        FUZZ_CHECK(bits(a[0]) == bits(std::fabs(h[0])), "spectr n=%d: A[0] is not |H[0]|", n);
    for (int k = 1; k < n; k++) {
        if (!std::isfinite(h[k]) || !std::isfinite(h[n - k]))
            continue;
        // sqrt((p^2 + q^2) / 2) lies between max / sqrt 2 and max.
        // (Less half a subnormal step for the rounding of the smallest.)
        float most = std::fmax(std::fabs(h[k]), std::fabs(h[n - k]));
        double least = most * 0.70710678 * (1 - 1e-7) - std::ldexp(1.0, -150);
        FUZZ_CHECK(a[k] <= most && a[k] >= least,
                   "spectr n=%d: A[%d] = %g outside its pair's bounds", n, k, a[k]);
    }
    free_arrays({h, a});
}

void fuzz_argument(const fuzz_case &fc)
{
    int n = fc.n;
    float *h = exact_array(fc.a, n), *p = exact_array(fc.b, n);
    alloc_watch_report r;
    watched(fc, &r, [&] { argument(h, p, n); return 0; });
    check_no_allocation(fc, r);
    FUZZ_CHECK(same_bits(h, fc.a.data(), n), "argument n=%d changed its input", n);
    if (n >= 1)
        FUZZ_CHECK(bits(p[0]) == 0, "argument n=%d: P[0] is not +0", n);
    for (int k = 1; k < n; k++) {
        double sum = static_cast<double>(h[k]) + h[n - k];
        if (sum == 0 || std::isnan(sum))
            FUZZ_CHECK(bits(p[k]) == bits(HALF_PI), "argument n=%d: P[%d] of a zero sum", n, k);
        if (!std::isfinite(h[k]) || !std::isfinite(h[n - k]))
            continue;
        FUZZ_CHECK(std::fabs(p[k]) <= HALF_PI, "argument n=%d: P[%d] = %g", n, k, p[k]);
        // The mirror pair's quotient is the negation: so is its phase.
        if (sum != 0)
            FUZZ_CHECK(p[n - k] == -p[k], "argument n=%d: P[%d] and its mirror", n, k);
    }
    free_arrays({h, p});
}

// spectr_har and argument_har: exactly fht, norm_data and then spectr or
// argument on a copy, the input unchanged, the output untouched on failure,
// and the same when the output is the input array.
void fuzz_spectrum_har(const fuzz_case &fc)
{
    bool phase = fc.which == R_ARGUMENT_HAR;
    const char *name = ROUTINE_NAMES[fc.which];
    auto run = phase ? argument_har : spectr_har;
    int n = fc.n;
    float *x = exact_array(fc.a, n), *out = exact_array(fc.b, n);
    alloc_watch_report r;
    int status = watched(fc, &r, [&] { return run(x, out, n); });
    check_status(fc, status, r, 1, 0);
    FUZZ_CHECK(same_bits(x, fc.a.data(), n), "%s n=%d changed its input", name, n);
    if (status != 0 || n < 1) {
        FUZZ_CHECK(same_bits(out, fc.b.data(), n), "%s n=%d wrote its output", name, n);
    } else {
        std::vector<float> h = hartley(fc.a, n), want(n);
        norm_data(h.data(), n);
        (phase ? argument : spectr)(h.data(), want.data(), n);
        FUZZ_CHECK(same_bits(out, want.data(), n), "%s n=%d differs from its steps", name, n);
        float *same = exact_array(fc.a, n);
        FUZZ_CHECK(run(same, same, n) == 0, "%s n=%d in place", name, n);
        FUZZ_CHECK(same_bits(same, want.data(), n), "%s n=%d in place differs", name, n);
        std::free(same);
        if (phase && moderate(fc.a, n))
            for (int k = 0; k < n; k++)
                FUZZ_CHECK(std::fabs(out[k]) <= HALF_PI, "%s n=%d: P[%d] = %g", name, n, k, out[k]);
    }
    free_arrays({x, out});
}

void fuzz_furie(const fuzz_case &fc)
{
    int n = fc.n;
    float *h = exact_array(fc.a, n), *re = exact_array(fc.b, n), *im = exact_array(fc.c, n);
    alloc_watch_report r;
    watched(fc, &r, [&] { furie(h, re, im, n); return 0; });
    check_no_allocation(fc, r);
    FUZZ_CHECK(same_bits(h, fc.a.data(), n), "furie n=%d changed its input", n);
    check_hermitian("furie", h, re, im, n);
    free_arrays({h, re, im});
}

void fuzz_furie_har(const fuzz_case &fc)
{
    int n = fc.n;
    float *x = exact_array(fc.a, n), *re = exact_array(fc.b, n), *im = exact_array(fc.c, n);
    alloc_watch_report r;
    int status = watched(fc, &r, [&] { return furie_har(x, re, im, n); });
    check_status(fc, status, r, 1, 0);
    FUZZ_CHECK(same_bits(x, fc.a.data(), n), "furie_har n=%d changed its input", n);
    if (status != 0 || n < 1) {
        FUZZ_CHECK(same_bits(re, fc.b.data(), n) && same_bits(im, fc.c.data(), n),
                   "furie_har n=%d wrote its outputs", n);
    } else {
        std::vector<float> h = hartley(fc.a, n), want_re(n), want_im(n);
        furie(h.data(), want_re.data(), want_im.data(), n);
        FUZZ_CHECK(same_bits(re, want_re.data(), n) && same_bits(im, want_im.data(), n),
                   "furie_har n=%d differs from fht and furie", n);
        check_hermitian("furie_har", h.data(), re, im, n);
        // Either output may be the input array.
        float *same = exact_array(fc.a, n), *other = exact_array(fc.c, n);
        FUZZ_CHECK(furie_har(same, same, other, n) == 0, "furie_har n=%d into its input", n);
        FUZZ_CHECK(same_bits(same, want_re.data(), n) && same_bits(other, want_im.data(), n),
                   "furie_har n=%d with R the input differs", n);
        std::memcpy(same, fc.a.data(), n * sizeof(float));
        FUZZ_CHECK(furie_har(same, other, same, n) == 0, "furie_har n=%d into its input", n);
        FUZZ_CHECK(same_bits(other, want_re.data(), n) && same_bits(same, want_im.data(), n),
                   "furie_har n=%d with I the input differs", n);
        free_arrays({same, other});
    }
    free_arrays({x, re, im});
}

void fuzz_har(const fuzz_case &fc)
{
    int n = fc.n;
    float *re = exact_array(fc.a, n), *im = exact_array(fc.b, n), *h = exact_array(fc.c, n);
    alloc_watch_report r;
    watched(fc, &r, [&] { har(h, re, im, n); return 0; });
    check_no_allocation(fc, r);
    FUZZ_CHECK(same_bits(re, fc.a.data(), n) && same_bits(im, fc.b.data(), n),
               "har n=%d changed its inputs", n);
    if (n < 1) {
        free_arrays({re, im, h});
        return;
    }
    FUZZ_CHECK(bits(h[0]) == bits(re[0]), "har n=%d: H[0] is not R[0]", n);
    // The output may be R or I itself.
    har(re, re, im, n);
    FUZZ_CHECK(same_bits(re, h, n), "har n=%d into R differs", n);
    std::memcpy(re, fc.a.data(), n * sizeof(float));
    har(im, re, im, n);
    FUZZ_CHECK(same_bits(im, h, n), "har n=%d into I differs", n);

    // har undoes furie: the first array taken as a Hartley spectrum comes
    // back within the rounding of each half sum.
    if (finite(fc.a.data(), n)) {
        std::vector<float> r2(n), i2(n), back(n);
        furie(fc.a.data(), r2.data(), i2.data(), n);
        har(back.data(), r2.data(), i2.data(), n);
        FUZZ_CHECK(bits(back[0]) == bits(fc.a[0]), "har(furie) n=%d: element 0", n);
        for (int k = 1; k < n; k++) {
            double bound = std::ldexp(std::fabs(fc.a[k]) + std::fabs(fc.a[n - k]), -23) +
                           std::ldexp(1.0, -148);
            FUZZ_CHECK(std::fabs(static_cast<double>(back[k]) - fc.a[k]) <= bound,
                       "har(furie) n=%d: element %d", n, k);
        }
    }
    free_arrays({re, im, h});
}

void fuzz_furie_inv(const fuzz_case &fc)
{
    int n = fc.n;
    float *re = exact_array(fc.a, n), *im = exact_array(fc.b, n), *out = exact_array(fc.c, n);
    alloc_watch_report r;
    int status = watched(fc, &r, [&] { return furie_inv(out, re, im, n); });
    check_status(fc, status, r, 1, 0);
    FUZZ_CHECK(same_bits(re, fc.a.data(), n) && same_bits(im, fc.b.data(), n),
               "furie_inv n=%d changed its inputs", n);
    if (n < 1) {
        free_arrays({re, im, out});
        return;
    }
    std::vector<float> want(n);
    har(want.data(), fc.a.data(), fc.b.data(), n);
    if (status == 0)
        FUZZ_CHECK(fht(want.data(), n) == 0, "fht n=%d", n);
    // On failure the output holds the Hartley spectrum written first.
    FUZZ_CHECK(same_bits(out, want.data(), n), "furie_inv n=%d differs from har and fht", n);
    if (status == 0) {
        // The output may be R or I itself.
        FUZZ_CHECK(furie_inv(re, re, im, n) == 0, "furie_inv n=%d into R", n);
        FUZZ_CHECK(same_bits(re, want.data(), n), "furie_inv n=%d into R differs", n);
        std::memcpy(re, fc.a.data(), n * sizeof(float));
        FUZZ_CHECK(furie_inv(im, re, im, n) == 0, "furie_inv n=%d into I", n);
        FUZZ_CHECK(same_bits(im, want.data(), n), "furie_inv n=%d into I differs", n);
    }
    // The parts of real samples x come back as N x.
    if (moderate(fc.a, n)) {
        std::vector<float> r2(n), i2(n), x2(n);
        FUZZ_CHECK(furie_har(fc.a.data(), r2.data(), i2.data(), n) == 0, "furie_har n=%d", n);
        FUZZ_CHECK(furie_inv(x2.data(), r2.data(), i2.data(), n) == 0, "furie_inv n=%d", n);
        FUZZ_CHECK(close_to(x2.data(), fc.a.data(), n, n, STAGE_TOLERANCE * stages(n)),
                   "furie_inv(furie_har(x)) n=%d is not N x", n);
    }
    free_arrays({re, im, out});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz_case fc;
    fc.which = in.ConsumeIntegralInRange(0, ROUTINE_COUNT - 1);
    fc.n = count_for(in, fc.which);
    fc.fail_at = in.ConsumeIntegralInRange(0, MAX_FAIL_AT);
    int mode = in.ConsumeIntegralInRange(0, 2);
    fc.a = values_for(in, mode, fc.n);
    fc.b = values_for(in, mode, fc.n);
    fc.c = values_for(in, mode, fc.n);

    switch (fc.which) {
    case R_FHT: fuzz_fht(fc); break;
    case R_DHT: fuzz_dht(fc); break;
    case R_NORM_DATA: fuzz_norm_data(fc); break;
    case R_SPECTR: fuzz_spectr(fc); break;
    case R_ARGUMENT: fuzz_argument(fc); break;
    case R_SPECTR_HAR:
    case R_ARGUMENT_HAR: fuzz_spectrum_har(fc); break;
    case R_FURIE: fuzz_furie(fc); break;
    case R_FURIE_HAR: fuzz_furie_har(fc); break;
    case R_HAR: fuzz_har(fc); break;
    case R_FURIE_INV: fuzz_furie_inv(fc); break;
    }
    return 0;
}
