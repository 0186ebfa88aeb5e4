// dht_exact_test.cpp - the optimised direct transform against the plain
// transcription in reference.cpp, to the bit, for every count up to 80 and
// larger ones with random and special inputs; and its vector sine and cosine
// against the C library over float angles where rounding is hardest.
#include "exact_util.h"
#include "reference.h"

#include "../src/dht_kernels.h"

#include <cmath>
#include <vector>

namespace {

TEST(DhtExact, EveryCaseWithEveryKernelKind)
{
    for (simd_kind kind : kinds_here())
        for (const exact_case &c : dht_exact_cases())
            ASSERT_EQ(check_against_reference(reference_dht, dht_kind, case_input(c), kind), -1)
                << case_name(c) << ", " << kind_name(kind);
}

#if VELKOR_HAVE_DHT_AVX2
// The vector sine and cosine of each float angle t against the C library,
// four at a time; the index of the first differing angle, or -1.
long first_sincos_difference(const std::vector<float> &angles)
{
    for (std::size_t k = 0; k + 4 <= angles.size(); k += 4) {
        double t[4], s[4], c[4];
        for (int l = 0; l < 4; l++)
            t[l] = angles[k + l];
        dht_sincos_avx2(t, s, c);
        for (int l = 0; l < 4; l++) {
            const double ws = std::sin(t[l]), wc = std::cos(t[l]);
            if (std::memcmp(&ws, &s[l], sizeof ws) != 0 || std::memcmp(&wc, &c[l], sizeof wc) != 0)
                return static_cast<long>(k + l);
        }
    }
    return -1;
}

TEST(DhtSinCos, EqualsLibmWhereRoundingIsHardest)
{
    if (simd_level() < SIMD_AVX2)
        GTEST_SKIP() << "no AVX2 on this CPU";
    for (const std::vector<float> &a : sincos_angle_sets()) {
        const long at = first_sincos_difference(a);
        EXPECT_EQ(at, -1) << "angle " << (at >= 0 ? describe(a[at]) : "");
    }
}
#endif

} // namespace
