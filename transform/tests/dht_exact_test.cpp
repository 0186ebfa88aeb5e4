// dht_exact_test.cpp - the optimised direct transform against the plain
// transcription in reference.cpp, to the bit, for every count up to 80 and
// larger ones with random and special inputs; and its vector sine and cosine
// against the C library over float angles where rounding is hardest, alone
// and as the term values the sweep takes in chunks.
#include "exact_util.h"
#include "reference.h"

#include "drivers.h"
#include "kernels.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(dht_exact, every_case_with_every_kernel_kind)
{
    for (simd_kind kind : kinds_here())
        for (const exact_case &c : dht_exact_cases())
            ASSERT_EQ(check_against_reference(reference_dht, dht_kind, case_input(c), kind), -1)
                << case_name(c) << ", " << kind_name(kind);
}

// The sweep with other shapes of its blocks: tables of 8 and 37 entries
// (many blocks, a mark count that is not a multiple of eight), tables
// indexed by angle and every angle taken from spacings far below the angle
// step (so at a few hundred samples, with blocks of a single product where
// the table is too short for more, and blocks by product where even one
// product's angles would not fit), and at 4100 and 8200 samples, whose top
// angles are spaced wider than the step, the default shape and others.
// The sweep runs before the reference (check_against_reference says why).
TEST(dht_exact, sweep_of_every_shape)
{
    const struct {
        int n;
        dht_sweep_shape shape;
    } cases[] = {{300, {8, 1.0, 8.0}},
                 {300, DHT_SWEEP_SHAPE},
                 {700, {64, 1.0 / 256, 1e9}},
                 {700, {1000, 1.0 / 256, 1.0 / 256}},
                 {700, {37, 1.0 / 64, 1.0 / 32}},
                 {4100, DHT_SWEEP_SHAPE},
                 {8200, {8192, 1.0, 2.0}},
                 {8200, {20000, 2.0, 1e9}}};
    for (const auto &c : cases) {
        const std::vector<float> x = random_samples(c.n, 31u);
        const float w = static_cast<float>(2.0 * library_pi_f() / c.n);
        std::vector<std::vector<float>> got;
        for (simd_kind kind : kinds_here()) {
            got.emplace_back(c.n);
            ASSERT_TRUE(dht_sweep(x.data(), c.n, w, got.back().data(), kind, c.shape));
        }
        std::vector<float> want = x;
        ASSERT_EQ(reference_dht(want.data(), c.n), 0);
        for (std::size_t k = 0; k < got.size(); k++)
            EXPECT_EQ(first_difference(got[k], want), -1)
                << "n = " << c.n << ", table " << c.shape.table << ", by angle from "
                << c.shape.angle_from << ", every angle from " << c.shape.dense_from << ", "
                << kind_name(kinds_here()[k]);
    }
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

TEST(dht_sincos, equals_libm_where_rounding_is_hardest)
{
    if (simd_level() < SIMD_AVX2)
        GTEST_SKIP() << "no AVX2 on this CPU";
    for (const std::vector<float> &a : sincos_angle_sets()) {
        const long at = first_sincos_difference(a);
        EXPECT_EQ(at, -1) << "angle " << (at >= 0 ? describe(a[at]) : "");
    }
}

// The term values sin + cos of many angles at once, as the sweep asks for
// them, against the portable ones: counts that are no multiple of four and
// span several of the kernel's chunks (its undecided lanes are fixed after
// each chunk), in place and into another array.
TEST(dht_cas, equals_portable_in_place_and_not_at_every_count_shape)
{
    if (simd_level() < SIMD_AVX2)
        GTEST_SKIP() << "no AVX2 on this CPU";
    const std::vector<std::vector<float>> sets = sincos_angle_sets();
    for (std::size_t set = 0; set < sets.size(); set++) {
        const std::vector<float> &a = sets[set];
        std::size_t at = 0;
        for (int count : {1, 3, 4, 255, 256, 257, 1023, 32768, 40001}) {
            if (at + count > a.size())
                at = 0;
            std::vector<double> t(a.begin() + at, a.begin() + at + count);
            std::vector<double> want(count), got(count), in_place = t;
            dht_cas_portable(t.data(), want.data(), count);
            dht_cas_avx2(t.data(), got.data(), count);
            dht_cas_avx2(in_place.data(), in_place.data(), count);
            EXPECT_EQ(std::memcmp(want.data(), got.data(), sizeof(double) * count), 0)
                << "set " << set << ", count " << count;
            EXPECT_EQ(std::memcmp(want.data(), in_place.data(), sizeof(double) * count), 0)
                << "set " << set << ", count " << count << ", in place";
            at += count;
        }
    }
}
#endif

} // namespace
