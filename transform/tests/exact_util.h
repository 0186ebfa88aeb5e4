// exact_util.h - helpers of the bit-exactness tests: the kernel kinds this
// CPU runs, inputs full of special values, and the first element where two
// arrays differ in their bits.
#ifndef VELKOR_EXACT_UTIL_H
#define VELKOR_EXACT_UTIL_H

#include "test_util.h"

#include "../src/simd.h"

#include <cmath>
#include <limits>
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
            from_bits(0x00000001),  // smallest subnormal
            from_bits(0x807FFFFF),  // largest negative subnormal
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

#endif
