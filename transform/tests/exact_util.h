// exact_util.h - helpers of the bit-exactness checks: the kernel kinds this
// CPU runs, inputs full of special values, the first element where two
// arrays differ in their bits, and the tables of inputs that both the exact
// tests (against the reference) and the dump (across optimisation levels)
// run.
#ifndef VELKOR_EXACT_UTIL_H
#define VELKOR_EXACT_UTIL_H

#include "test_util.h"

#include "simd.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Every kernel kind this CPU and build can run, the portable one first.
inline std::vector<simd_kind> kinds_here()
{
    std::vector<simd_kind> k = {SIMD_PORTABLE};
    if (simd_level() >= SIMD_AVX2)
        k.push_back(SIMD_AVX2);
    return k;
}

inline const char *kind_name(simd_kind kind)
{
    return kind == SIMD_AVX2 ? "AVX2 kernels" : "portable kernels";
}

// The index of the first element whose bits differ, or -1.  Two NaNs count
// as equal whatever their payloads: which operand's payload an operation
// passes on is the compiler's choice (it may swap the operands of a sum),
// so it differs between builds of the same source.
inline long first_difference(const std::vector<float> &got, const std::vector<float> &want)
{
    if (got.size() != want.size())
        return -3;
    for (std::size_t k = 0; k < got.size(); k++) {
        if (bits(got[k]) == bits(want[k]))
            continue;
        if (std::isnan(got[k]) && std::isnan(want[k]))
            continue;
        return static_cast<long>(k);
    }
    return -1;
}

// The routine of the given kernel kind against the reference on x: the index
// of the first element whose bits differ, -1 when none, -2 when either
// fails.  The routine runs first: run after the reference, its scratch
// block could be the one the reference has just freed, holding the right
// results where the routine failed to write any.
inline long check_against_reference(int (*reference)(float *, int),
                                    int (*routine)(float *, int, simd_kind),
                                    const std::vector<float> &x, simd_kind kind)
{
    std::vector<float> got = x;
    const int n = static_cast<int>(x.size());
    if (routine(got.data(), n, kind) != 0)
        return -2;
    std::vector<float> want = x;
    if (reference(want.data(), n) != 0)
        return -2;
    return first_difference(got, want);
}

// Zeros of both signs, infinities, a NaN, the smallest and largest
// subnormals and normals, the largest float, and ordinary values.
inline std::vector<float> special_values()
{
    const float inf = std::numeric_limits<float>::infinity();
    return {0.0f,
            -0.0f,
            inf,
            -inf,
            std::numeric_limits<float>::quiet_NaN(),
            from_bits(0x00000001), // smallest subnormal
            from_bits(0x807FFFFF), // largest negative subnormal
            std::numeric_limits<float>::min(),
            -std::numeric_limits<float>::max(),
            std::numeric_limits<float>::max(),
            3.0e38f,
            1.0f,
            -1.5f};
}

// n samples, each a special value or a random one of random magnitude.
inline std::vector<float> special_samples(int n, std::uint32_t seed)
{
    const std::vector<float> specials = special_values();
    std::uint32_t state = seed * 2654435761u + 7u;
    std::vector<float> x(n);
    for (float &v : x) {
        const std::uint32_t r = next_random(&state);
        if (r % 4 == 0)
            v = specials[(r >> 8) % specials.size()];
        else
            v = std::ldexp(static_cast<float>(static_cast<std::int32_t>(r) >> 8) / 8388608.0f,
                           static_cast<int>((r >> 3) % 200) - 140);
    }
    return x;
}

// n random 32-bit patterns: every exponent, NaNs with payloads, subnormals.
inline std::vector<float> random_bit_patterns(int n, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 11u;
    std::vector<float> x(n);
    for (float &v : x)
        v = from_bits(next_random(&state));
    return x;
}

// What an input of an exactness case is made of.
enum input_family {
    RANDOM_SAMPLES, // random_samples(n, seed)
    BIT_PATTERNS,   // random_bit_patterns(n, seed)
    SPECIAL_MIX,    // special_samples(n, seed)
    ALL_ONE_VALUE   // n copies of special_values()[seed]
};

struct exact_case {
    input_family family;
    std::uint32_t seed;
    int n;
};

inline std::vector<float> case_input(const exact_case &c)
{
    switch (c.family) {
    case RANDOM_SAMPLES: return random_samples(c.n, c.seed);
    case BIT_PATTERNS: return random_bit_patterns(c.n, c.seed);
    case SPECIAL_MIX: return special_samples(c.n, c.seed);
    case ALL_ONE_VALUE: break;
    }
    return std::vector<float>(c.n, special_values()[c.seed]);
}

inline std::string case_name(const exact_case &c)
{
    static const char *const names[] = {"random samples", "random bit patterns", "special mix",
                                        "all one value"};
    return std::string(names[c.family]) + " " + std::to_string(c.seed) +
           ", n = " + std::to_string(c.n);
}

// The radix-2 transform: random samples, random bit patterns and a mix of
// special values at every power of two up to 2^20; arrays of one special
// value; random samples once at 2^22.
inline std::vector<exact_case> fht_exact_cases()
{
    std::vector<exact_case> t;
    for (int n = 1; n <= 1 << 20; n *= 2) {
        t.push_back({RANDOM_SAMPLES, 1u, n});
        t.push_back({RANDOM_SAMPLES, 2u, n});
        t.push_back({BIT_PATTERNS, 7u, n});
        t.push_back({SPECIAL_MIX, 3u, n});
        t.push_back({SPECIAL_MIX, 4u, n});
    }
    for (std::uint32_t v = 0; v < special_values().size(); v++)
        for (int n : {1, 2, 4, 8, 16, 64, 1024})
            t.push_back({ALL_ONE_VALUE, v, n});
    t.push_back({RANDOM_SAMPLES, 5u, 1 << 22});
    return t;
}

// The direct transform: random samples at every count up to 80 (both sides
// of the sweep's threshold) and at larger ones, 8200 with more rows than one
// sweep block has products; special values and bit patterns.
inline std::vector<exact_case> dht_exact_cases()
{
    std::vector<exact_case> t;
    for (int n = 0; n <= 80; n++)
        t.push_back({RANDOM_SAMPLES, 11u + static_cast<std::uint32_t>(n), n});
    for (int n : {127, 256, 1000, 1024, 1031, 2048})
        t.push_back({RANDOM_SAMPLES, 5u, n});
    t.push_back({RANDOM_SAMPLES, 21u, 8200});
    for (int n : {1, 2, 3, 4, 5, 8, 17, 64, 333}) {
        t.push_back({SPECIAL_MIX, 9u, n});
        t.push_back({BIT_PATTERNS, 13u, n});
    }
    for (std::uint32_t v = 0; v < special_values().size(); v++)
        t.push_back({ALL_ONE_VALUE, v, 9});
    return t;
}

// The float angles the vector sine and cosine are checked on: every float
// in a window of 2^20 around each point where rounding is hardest (around
// the quadrant boundaries the reduction cancels most, around pi/4 the two
// polynomials meet, near 2^20 the lanes stop), then 2^22 angles spread over
// every exponent below 2^20.
inline std::vector<std::vector<float>> sincos_angle_sets()
{
    std::vector<std::vector<float>> sets;
    for (float centre :
         {0.7853982f, 1.5707964f, 3.1415927f, 4.712389f, 710.0f, 102943.7f, 1048575.0f, 1e-3f}) {
        std::vector<float> a;
        const std::uint32_t mid = bits(centre);
        for (std::uint32_t u = mid - (1u << 19); u < mid + (1u << 19); u++)
            a.push_back(from_bits(u));
        sets.push_back(a);
    }
    std::vector<float> spread;
    std::uint32_t state = 17u;
    const std::uint32_t top = bits(1048576.0f);
    while (spread.size() < (1u << 22))
        spread.push_back(from_bits(next_random(&state) % top));
    sets.push_back(spread);
    return sets;
}

#endif
