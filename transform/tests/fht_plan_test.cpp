// fht_plan_test.cpp - plans through the public header: a run gives fht's
// bits at every kind of count, a plan serves many arrays in turn and many
// threads at once, and the counts and arguments a plan refuses.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <thread>
#include <vector>

namespace {

// fht of x, the standard every run is held to.
std::vector<float> fht_of(std::vector<float> x)
{
    EXPECT_EQ(fht(x.data(), static_cast<int>(x.size())), 0);
    return x;
}

// Counts of every path of fht: the radix-2 transform at its small special
// cases and past the fused reordering; the any-count transform's odd split,
// paired mixed radix (with the passes of primes up to 61: 111, 2050),
// Rader's permutation (at its cyclic length too, and for twice a prime:
// 2062, 131074), and inside a composite length, cyclic and padded, odd and
// paired (201, 402, 501, 20495), by a prime's columns (4 4099, and two
// primes: 7387 = 83 89, 9514 = 2 67 71; a prime squared: 4489 = 67^2, 2 67^2), and the
// chirp convolution, odd and paired (347261 = 67 71 73, twice that).
const int COUNTS[] = {0,      1,      2,    4,    8,    64,   1 << 15, 3,      5,
                      6,      7,      12,   31,   100,  997,  1000,    4095,   2050,
                      111,    1536,   201,  402,  501,  2062, 20495,   65537,  99991,
                      100000, 131074, 4489, 8978, 7387, 9514, 16396,   347261, 694522};

// The same bits element by element, or both NaN: which operand's payload
// a sum passes on is the compiler's choice, so it may differ between two
// builds of one butterfly.
::testing::AssertionResult same_results(const std::vector<float> &got,
                                        const std::vector<float> &want)
{
    for (std::size_t k = 0; k < want.size(); k++)
        if (bits(got[k]) != bits(want[k]) && !(std::isnan(got[k]) && std::isnan(want[k])))
            return ::testing::AssertionFailure() << "element " << k << ": got " << describe(got[k])
                                                 << ", want " << describe(want[k]);
    return ::testing::AssertionSuccess();
}

// n random 32-bit patterns: every exponent, NaNs with payloads, subnormals.
std::vector<float> bit_patterns(int n, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 11u;
    std::vector<float> x(n);
    for (float &v : x)
        v = from_bits(next_random(&state));
    return x;
}

TEST(fht_plan, run_gives_the_bits_of_fht_at_every_kind_of_count)
{
    for (int n : COUNTS) {
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr) << n;
        for (const std::vector<float> &x : {random_samples(n, 1u), bit_patterns(n, 3u)}) {
            std::vector<float> y = x;
            ASSERT_EQ(fht_plan_run(y.data(), plan), 0) << n;
            EXPECT_TRUE(same_results(y, fht_of(x))) << n;
        }
        fht_plan_free(plan);
    }
}

// Runs one after another on different arrays: a run that left anything in
// the plan (a table written over, a count changed) shows in a later one.
TEST(fht_plan, serves_many_arrays_in_turn)
{
    for (int n : {1024, 1000, 997, 2062}) {
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr);
        for (std::uint32_t seed = 1; seed <= 4; seed++) {
            const std::vector<float> x = random_samples(n, seed);
            std::vector<float> y = x;
            ASSERT_EQ(fht_plan_run(y.data(), plan), 0);
            EXPECT_TRUE(same_bits(y, fht_of(x))) << n << ", array " << seed;
            // Twice gives n times the samples, as fht does.
            ASSERT_EQ(fht_plan_run(y.data(), plan), 0);
            EXPECT_TRUE(same_bits(y, fht_of(fht_of(x)))) << n << ", array " << seed;
        }
        fht_plan_free(plan);
    }
}

// Several threads run one plan at once, each on arrays of its own, many
// times; every result is fht's.  Under ThreadSanitizer (velkor_tsan_tests)
// a write to the plan, or to anything shared, during a run is reported.
TEST(fht_plan, many_threads_run_one_plan_at_once)
{
    const int threads = 6, rounds = 20;
    for (int n : {4096, 1 << 15, 1000, 997}) {
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr);
        std::vector<std::vector<float>> inputs, wants;
        for (int t = 0; t < threads; t++) {
            inputs.push_back(random_samples(n, 100u + static_cast<std::uint32_t>(t)));
            wants.push_back(fht_of(inputs.back()));
        }
        std::vector<int> wrong(threads, 0);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; t++) {
            pool.emplace_back([&, t] {
                std::vector<float> y;
                for (int r = 0; r < rounds; r++) {
                    y = inputs[t];
                    if (fht_plan_run(y.data(), plan) != 0 || !same_results(y, wants[t]))
                        wrong[t]++;
                }
            });
        }
        for (std::thread &th : pool)
            th.join();
        for (int t = 0; t < threads; t++)
            EXPECT_EQ(wrong[t], 0) << "n = " << n << ", thread " << t;
        fht_plan_free(plan);
    }
}

TEST(fht_plan, refuses_negative_counts_and_a_missing_plan)
{
    for (int n : {-1, -4, -1000, -2147483647 - 1})
        EXPECT_EQ(fht_plan_new(n), nullptr) << n;
    float x[3] = {1, 2, 3};
    EXPECT_EQ(fht_plan_run(x, nullptr), -1);
    EXPECT_TRUE(same_bits(x, {1, 2, 3}));
    fht_plan_free(nullptr);
}

// The plan of 0 and 1 leaves the array alone, as fht does, whatever its
// bits; the pointer of an empty array is not read.
TEST(fht_plan, empty_and_single_element_are_left_alone)
{
    float x[1] = {from_bits(0x7FC01234)};
    for (int n : {0, 1}) {
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(fht_plan_run(n == 0 ? nullptr : x, plan), 0);
        EXPECT_EQ(bits(x[0]), 0x7FC01234u);
        fht_plan_free(plan);
    }
}

} // namespace
