// test_util.h - helpers shared by the library's tests: bit patterns of
// floats, seeded random samples, an exact-as-possible Hartley spectrum in
// long double (and FFTW's, where it is linked), bitwise comparison of
// arrays, and the checks of a transform against known results.
#ifndef VELKOR_TEST_UTIL_H
#define VELKOR_TEST_UTIL_H

#include <gtest/gtest.h>

#ifdef VELKOR_HAVE_FFTW
#include <fftw3.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float from_bits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// A small xorshift generator, so inputs are the same on every platform.
inline std::uint32_t next_random(std::uint32_t *state)
{
    std::uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

// n samples in [-1, 1), multiples of 2^-23, from seed.
inline std::vector<float> random_samples(int n, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 1u;
    std::vector<float> x(n);
    for (float &v : x) {
        const std::int32_t r = static_cast<std::int32_t>(next_random(&state)) >> 8;
        v = static_cast<float>(r) / 8388608.0f;
    }
    return x;
}

// H[k] = sum x[j] (cos + sin)(2 pi k j / N) by the direct sum in long double,
// with k j reduced modulo N exactly before the angle is formed.
inline std::vector<long double> reference_hartley(const std::vector<float> &x)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const long long n = static_cast<long long>(x.size());
    std::vector<long double> cas(n), h(n);
    for (long long m = 0; m < n; m++) {
        const long double a = 2 * pi * m / n;
        cas[m] = std::cos(a) + std::sin(a);
    }
    for (long long k = 0; k < n; k++) {
        long double s = 0;
        for (long long j = 0; j < n; j++)
            s += x[j] * cas[(k * j) % n];
        h[k] = s;
    }
    return h;
}

#ifdef VELKOR_HAVE_FFTW
// FFTW's discrete Hartley transform in long double, an independent reference.
inline std::vector<long double> fftw_hartley(const std::vector<float> &x)
{
    const int n = static_cast<int>(x.size());
    std::vector<long double> in(x.begin(), x.end()), out(n);
    fftwl_plan plan = fftwl_plan_r2r_1d(n, in.data(), out.data(), FFTW_DHT, FFTW_ESTIMATE);
    fftwl_execute(plan);
    fftwl_destroy_plan(plan);
    return out;
}
#endif

// Largest |got[k] - want[k]| divided by the largest |want[k]|.
inline double relative_deviation(const float *got, const std::vector<long double> &want)
{
    long double worst = 0, scale = 0;
    for (std::size_t k = 0; k < want.size(); k++) {
        worst = std::fmax(worst, std::fabs(got[k] - want[k]));
        scale = std::fmax(scale, std::fabs(want[k]));
    }
    return static_cast<double>(scale > 0 ? worst / scale : worst);
}

// Largest |y[k] - n x[k]| over n: for y two transforms of x, the round
// trip's error relative to samples in [-1, 1).
inline double round_trip_error(const std::vector<float> &x, const std::vector<float> &y)
{
    const double n = static_cast<double>(x.size());
    double worst = 0;
    for (std::size_t k = 0; k < x.size(); k++)
        worst = std::fmax(worst, std::fabs(y[k] - n * x[k]));
    return worst / n;
}

inline std::string describe(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g (0x%08X)", static_cast<double>(f),
                  static_cast<unsigned>(bits(f)));
    return buf;
}

// Succeeds when got[0 .. want.size()) has the same bit patterns as want.
inline ::testing::AssertionResult same_bits(const float *got, const std::vector<float> &want)
{
    for (std::size_t k = 0; k < want.size(); k++)
        if (bits(got[k]) != bits(want[k]))
            return ::testing::AssertionFailure() << "element " << k << ": got " << describe(got[k])
                                                 << ", want " << describe(want[k]);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult same_bits(const std::vector<float> &got,
                                            const std::vector<float> &want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << ", want " << want.size();
    return same_bits(got.data(), want);
}

using transform_fn = int (*)(float *data, int n);

struct known_case {
    const char *what;
    std::vector<float> in;
    std::vector<float> out;
};

// transform of each case's input gives its output bit for bit.
inline void expect_known_results(transform_fn transform, const std::vector<known_case> &cases)
{
    for (const known_case &c : cases) {
        std::vector<float> x = c.in;
        ASSERT_EQ(transform(x.data(), static_cast<int>(x.size())), 0) << c.what;
        EXPECT_TRUE(same_bits(x, c.out)) << c.what;
    }
}

// The Hartley spectrum of a unit impulse at position at is cas(2 pi k at / n):
// transform gives every element of it within tolerance.
inline ::testing::AssertionResult impulse_gives_cas_row(transform_fn transform, int n, int at,
                                                        double tolerance)
{
    std::vector<float> x(n, 0.0f);
    x[at] = 1;
    const std::vector<long double> want = reference_hartley(x);
    if (transform(x.data(), n) != 0)
        return ::testing::AssertionFailure()
               << "N " << n << ", impulse at " << at << ": transform failed";
    for (int k = 0; k < n; k++)
        if (!(std::fabs(static_cast<double>(x[k]) - static_cast<double>(want[k])) <= tolerance))
            return ::testing::AssertionFailure()
                   << "N " << n << ", impulse at " << at << ", k " << k << ": got " << x[k]
                   << ", want " << static_cast<double>(want[k]);
    return ::testing::AssertionSuccess();
}

#endif
