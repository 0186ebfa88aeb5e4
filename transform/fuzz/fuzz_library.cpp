// fuzz_library.cpp - libFuzzer target for the transform library.
//
// Each input picks one of the eleven routines (a row of ROUTINES), a count
// (negative, zero, small, anything up to a few thousand, a power of two, or,
// in a share of the runs, a large one: the tiled reordering and the
// depth-first stages from 2^14 on, the chirp-z path for large primes),
// which of the routine's allocations fails, if any, and the values of up to
// three arrays (those the input runs out before are generated from it).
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
#include <iterator>
#include <vector>

#include "alloc_watch.h"
#include "fuzz_check.h"
#include "velkor.h"

namespace {

constexpr int MAX_COUNT = 4096;
constexpr int MAX_DHT_COUNT = 256; // N^2 terms, each a sine and a cosine
// The large counts, one run in LARGE_SHARE: powers of two from 2^13 to
// 2^LARGE_BITS (the depth-first stages above 8192 elements, the tiled
// reordering from 2^14), any count up to MAX_LARGE_COUNT, or a large prime
// (the chirp-z path, from 16411 with a convolution long enough for the
// split complex transform); for dht up to MAX_LARGE_DHT_COUNT.  Large
// primes cost a second or more under the sanitizers, so they stay below
// 2^15, which keeps a 30-second run at a useful number of inputs.
constexpr int LARGE_SHARE = 64;
constexpr int LARGE_BITS = 17;
constexpr int MAX_LARGE_COUNT = 1 << 15;
constexpr int MAX_LARGE_DHT_COUNT = 1024;
constexpr int LARGE_PRIMES[] = {8191, 16411, 32749};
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

struct fuzz_case {
    int which;
    int n;
    int fail_at;                // 0: no allocation fails
    std::vector<float> a, b, c; // max(n, 0) values each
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

int large_count(FuzzedDataProvider &in, bool direct)
{
    if (direct)
        return in.ConsumeIntegralInRange(MAX_DHT_COUNT + 1, MAX_LARGE_DHT_COUNT);
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return 1 << in.ConsumeIntegralInRange(13, LARGE_BITS);
    case 1: return in.ConsumeIntegralInRange(MAX_COUNT + 1, MAX_LARGE_COUNT);
    default:
        return LARGE_PRIMES[in.ConsumeIntegralInRange<std::size_t>(0, std::size(LARGE_PRIMES) - 1)];
    }
}

// A large count when the first choice is the last of LARGE_SHARE (an input
// that has run out gives the first), otherwise one of the four kinds.
int count_for(FuzzedDataProvider &in, bool direct)
{
    if (in.ConsumeIntegralInRange(0, LARGE_SHARE - 1) == LARGE_SHARE - 1)
        return large_count(in, direct);
    int most = direct ? MAX_DHT_COUNT : MAX_COUNT;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<int>(INT32_MIN, -1);
    case 1: return in.ConsumeIntegralInRange(0, 40);
    case 2: return in.ConsumeIntegralInRange(0, most);
    default: return 1 << in.ConsumeIntegralInRange(0, direct ? 8 : 12);
    }
}

// A small xorshift generator for the values the input runs out before.
std::uint32_t next_random(std::uint32_t *state)
{
    std::uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// Raw bit patterns (NaNs, infinities, subnormals), moderate fractions, or
// small integers, which make zero sums and equal mirror pairs common.  Once
// the input is used up, the rest are of the same kind, generated from a
// state that the last value taken from the input seeds.
std::vector<float> values_for(FuzzedDataProvider &in, int mode, int n)
{
    std::vector<float> v(n > 0 ? n : 0, 0.0f);
    std::uint32_t state = 0x9E3779B9u;
    for (float &x : v) {
        if (in.remaining_bytes() == 0) {
            const std::uint32_t u = next_random(&state);
            if (mode == 0)
                std::memcpy(&x, &u, sizeof x);
            else if (mode == 1)
                x = static_cast<std::int16_t>(u) / 256.0f;
            else
                x = static_cast<float>(static_cast<int>(u % 9) - 4);
            continue;
        }
        if (mode == 0) {
            std::uint32_t u = in.ConsumeIntegral<std::uint32_t>();
            std::memcpy(&x, &u, sizeof x);
        } else if (mode == 1) {
            x = in.ConsumeIntegral<std::int16_t>() / 256.0f;
        } else {
            x = static_cast<float>(in.ConsumeIntegralInRange(-4, 4));
        }
        std::uint32_t seed;
        std::memcpy(&seed, &x, sizeof seed);
        state = seed * 2654435761u + 1u;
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

// A, B and C: the case's three arrays, handed to each routine in the order
// of its parameters (for har: H = C from R = A and I = B; for furie_inv:
// its output C from A and B).
constexpr unsigned A = 1, B = 2, C = 4;

// The checks of one routine beyond those the table states: a, b and c are
// its three arrays after the call, fc holds them as they were.
using invariants = void (*)(const fuzz_case &fc, float *a, float *b, float *c, int status);

struct routine_row {
    const char *name;
    int (*call)(float *a, float *b, float *c, int n);
    bool quadratic;  // N^2 steps: smaller counts
    bool has_status; // without one, the routine allocates nothing
    int least;       // below this count: status `below`, nothing touched
    int below;
    unsigned read_only; // arrays that come back as they were
    unsigned kept;      // arrays left as they were on failure or below least
    invariants check;
};

extern const routine_row ROUTINES[];

// Runs one call of the routine under test with the chosen allocation made
// to fail; nothing may stay allocated afterwards.
int watched(const fuzz_case &fc, float *a, float *b, float *c, alloc_watch_report *report)
{
    alloc_watch_start();
    alloc_watch_fail_at(fc.fail_at);
    int status = ROUTINES[fc.which].call(a, b, c, fc.n);
    *report = alloc_watch_state();
    alloc_watch_stop();
    FUZZ_CHECK(report->held == 0, "%s n=%d: %d blocks left allocated", ROUTINES[fc.which].name,
               fc.n, report->held);
    return status;
}

// A status is 0 or -1: `below` for a count under `least` (where the routine
// touches nothing); otherwise -1 exactly when an allocation failed.  A
// routine without a status allocates nothing.
void check_status(const fuzz_case &fc, int status, const alloc_watch_report &r)
{
    const routine_row &row = ROUTINES[fc.which];
    if (!row.has_status) {
        FUZZ_CHECK(r.calls == 0, "%s n=%d allocated %d blocks", row.name, fc.n, r.calls);
        return;
    }
    FUZZ_CHECK(status == 0 || status == -1, "%s n=%d: status %d", row.name, fc.n, status);
    if (fc.n < row.least)
        FUZZ_CHECK(status == row.below, "%s n=%d: status %d", row.name, fc.n, status);
    else
        FUZZ_CHECK(status == (r.failures > 0 ? -1 : 0),
                   "%s n=%d: status %d after %d failed allocations", row.name, fc.n, status,
                   r.failures);
}

// The arrays in `which` hold what they held before the call.
void check_unchanged(const fuzz_case &fc, unsigned which, const float *a, const float *b,
                     const float *c, const char *what)
{
    const int n = fc.n;
    FUZZ_CHECK(!(which & A) || same_bits(a, fc.a.data(), n), "%s n=%d %s its first array",
               ROUTINES[fc.which].name, n, what);
    FUZZ_CHECK(!(which & B) || same_bits(b, fc.b.data(), n), "%s n=%d %s its second array",
               ROUTINES[fc.which].name, n, what);
    FUZZ_CHECK(!(which & C) || same_bits(c, fc.c.data(), n), "%s n=%d %s its third array",
               ROUTINES[fc.which].name, n, what);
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
        FUZZ_CHECK(bits(r[m]) == bits(r[k]) && im[m] == -im[k], "%s n=%d: pair %d, %d", name, n, k,
                   m);
        if (h[k] == h[m] && h[k] != 0)
            FUZZ_CHECK(bits(im[k]) == 0 && bits(im[m]) == 0, "%s n=%d: I of equal pair %d", name, n,
                       k);
    }
}

// The transform is its own inverse up to the factor N.
void fht_invariants(const fuzz_case &fc, float *x, float *, float *, int status)
{
    const int n = fc.n;
    if (status != 0 || n < 1 || !moderate(fc.a, n))
        return;
    std::vector<float> twice(x, x + n);
    FUZZ_CHECK(fht(twice.data(), n) == 0, "fht n=%d second call", n);
    FUZZ_CHECK(close_to(twice.data(), fc.a.data(), n, n, STAGE_TOLERANCE * stages(n)),
               "fht twice n=%d is not N x", n);
}

// Single-precision angles of up to 2 pi N: an error growing as N^2.
void dht_invariants(const fuzz_case &fc, float *x, float *, float *, int status)
{
    const int n = fc.n;
    if (status != 0 || n < 1 || !moderate(fc.a, n))
        return;
    std::vector<float> h = hartley(fc.a, n);
    double tolerance = (1e-6 * n * n + 1e-5 * n) / std::sqrt(static_cast<double>(n));
    FUZZ_CHECK(close_to(x, h.data(), n, 1.0, tolerance), "dht n=%d far from fht", n);
}

void norm_data_invariants(const fuzz_case &fc, float *x, float *, float *, int)
{
    const int n = fc.n;
    for (int i = 0; i < n; i++) {
        float want = static_cast<float>(fc.a[i] / static_cast<double>(n));
        FUZZ_CHECK(bits(x[i]) == bits(want) || (std::isnan(x[i]) && std::isnan(want)),
                   "norm_data n=%d element %d", n, i);
    }
}

void spectr_invariants(const fuzz_case &fc, float *h, float *a, float *, int)
{
    const int n = fc.n;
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
}

void argument_invariants(const fuzz_case &fc, float *h, float *p, float *, int)
{
    const int n = fc.n;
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
}

// spectr_har and argument_har: exactly fht, norm_data and then the form on
// a copy, and the same when the output is the input array.
void spectrum_har_invariants(const fuzz_case &fc, float *out, int status, bool phase)
{
    const routine_row &row = ROUTINES[fc.which];
    const int n = fc.n;
    if (status != 0 || n < 1)
        return;
    std::vector<float> h = hartley(fc.a, n), want(n);
    norm_data(h.data(), n);
    (phase ? argument : spectr)(h.data(), want.data(), n);
    FUZZ_CHECK(same_bits(out, want.data(), n), "%s n=%d differs from its steps", row.name, n);
    float *same = exact_array(fc.a, n);
    FUZZ_CHECK(row.call(same, same, nullptr, n) == 0, "%s n=%d in place", row.name, n);
    FUZZ_CHECK(same_bits(same, want.data(), n), "%s n=%d in place differs", row.name, n);
    std::free(same);
    if (phase && moderate(fc.a, n))
        for (int k = 0; k < n; k++)
            FUZZ_CHECK(std::fabs(out[k]) <= HALF_PI, "%s n=%d: P[%d] = %g", row.name, n, k, out[k]);
}

void spectr_har_invariants(const fuzz_case &fc, float *, float *out, float *, int status)
{
    spectrum_har_invariants(fc, out, status, false);
}

void argument_har_invariants(const fuzz_case &fc, float *, float *out, float *, int status)
{
    spectrum_har_invariants(fc, out, status, true);
}

void furie_invariants(const fuzz_case &fc, float *h, float *re, float *im, int)
{
    check_hermitian("furie", h, re, im, fc.n);
}

void furie_har_invariants(const fuzz_case &fc, float *, float *re, float *im, int status)
{
    const int n = fc.n;
    if (status != 0 || n < 1)
        return;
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

void har_invariants(const fuzz_case &fc, float *re, float *im, float *h, int)
{
    const int n = fc.n;
    if (n < 1)
        return;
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
}

void furie_inv_invariants(const fuzz_case &fc, float *re, float *im, float *out, int status)
{
    const int n = fc.n;
    if (n < 1)
        return;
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
}

// In the order the seed corpus numbers them (make_seeds.py).
const routine_row ROUTINES[] = {
    // name, call, then quadratic, has_status, least, below, read_only, kept, check
    {"fht", [](float *a, float *, float *, int n) { return fht(a, n); }, false, true, 0, -1, 0, A,
     fht_invariants},
    {"dht", [](float *a, float *, float *, int n) { return dht(a, n); }, true, true, 0, -1, 0, A,
     dht_invariants},
    {"norm_data",
     [](float *a, float *, float *, int n) {
         norm_data(a, n);
         return 0;
     },
     false, false, 0, 0, 0, 0, norm_data_invariants},
    {"spectr",
     [](float *a, float *b, float *, int n) {
         spectr(a, b, n);
         return 0;
     },
     false, false, 0, 0, A, 0, spectr_invariants},
    {"argument",
     [](float *a, float *b, float *, int n) {
         argument(a, b, n);
         return 0;
     },
     false, false, 0, 0, A, 0, argument_invariants},
    {"spectr_har", [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); }, false,
     true, 1, 0, A, B, spectr_har_invariants},
    {"argument_har", [](float *a, float *b, float *, int n) { return argument_har(a, b, n); },
     false, true, 1, 0, A, B, argument_har_invariants},
    {"furie",
     [](float *a, float *b, float *c, int n) {
         furie(a, b, c, n);
         return 0;
     },
     false, false, 0, 0, A, 0, furie_invariants},
    {"furie_har", [](float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); }, false,
     true, 1, 0, A, B | C, furie_har_invariants},
    {"har",
     [](float *a, float *b, float *c, int n) {
         har(c, a, b, n);
         return 0;
     },
     false, false, 0, 0, A | B, 0, har_invariants},
    {"furie_inv", [](float *a, float *b, float *c, int n) { return furie_inv(c, a, b, n); }, false,
     true, 1, 0, A | B, 0, furie_inv_invariants},
};

constexpr int ROUTINE_COUNT = static_cast<int>(std::size(ROUTINES));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    fuzz_case fc;
    fc.which = in.ConsumeIntegralInRange(0, ROUTINE_COUNT - 1);
    const routine_row &row = ROUTINES[fc.which];
    fc.n = count_for(in, row.quadratic);
    fc.fail_at = in.ConsumeIntegralInRange(0, MAX_FAIL_AT);
    int mode = in.ConsumeIntegralInRange(0, 2);
    fc.a = values_for(in, mode, fc.n);
    fc.b = values_for(in, mode, fc.n);
    fc.c = values_for(in, mode, fc.n);

    float *a = exact_array(fc.a, fc.n), *b = exact_array(fc.b, fc.n), *c = exact_array(fc.c, fc.n);
    alloc_watch_report r;
    const int status = watched(fc, a, b, c, &r);
    check_status(fc, status, r);
    check_unchanged(fc, row.read_only, a, b, c, "changed");
    if (status != 0 || fc.n < row.least)
        check_unchanged(fc, row.kept, a, b, c, "failed but wrote");
    row.check(fc, a, b, c, status);
    free_arrays({a, b, c});
    return 0;
}
