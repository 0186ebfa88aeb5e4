// guard_test.cpp - the routines on arrays placed right against inaccessible
// pages (guard_pages.h): counts outside a routine's contract must touch
// nothing outside the array; counts inside it must give the same results as
// in ordinary memory.  Counts below range: below_range_test.cpp.
#include "guard_pages.h"
#include "test_util.h"
#include "velkor.h"

#include <vector>

namespace {

// fht and the routines that call it, with counts that are not powers of
// two: whatever they return, nothing outside the arrays is touched, and a
// refusal (-1) leaves the arrays as they were (furie_inv's output then holds
// the Hartley spectrum it wrote first).
TEST(guard_pages, counts_that_are_not_powers_of_two_stay_inside)
{
    for (int n : {3, 5, 6, 7, 12, 100, 1000, 1023, 1025}) {
        const std::vector<float> v[3] = {random_samples(n, 1), random_samples(n, 2),
                                         random_samples(n, 3)};
        std::vector<float> h(n);
        har(h.data(), v[1].data(), v[2].data(), n);
        for (bool at_end : {true, false}) {
            three t = place_three(n, at_end, v);
            float *a = t.p[0], *b = t.p[1], *c = t.p[2];
            if (fht(a, n) == -1) {
                EXPECT_TRUE(same_bits(a, v[0])) << "fht " << n;
            }
            for (int k = 0; k < n; k++)
                a[k] = v[0][k];
            if (spectr_har(a, b, n) == -1) {
                EXPECT_TRUE(same_bits(b, v[1])) << "spectr_har " << n;
            }
            if (argument_har(a, c, n) == -1) {
                EXPECT_TRUE(same_bits(c, v[2])) << "argument_har " << n;
            }
            EXPECT_TRUE(same_bits(a, v[0])) << "_har input " << n;
            for (int k = 0; k < n; k++)
                b[k] = v[1][k], c[k] = v[2][k];
            if (furie_har(a, b, c, n) == -1) {
                EXPECT_TRUE(same_bits(b, v[1])) << "furie_har " << n;
                EXPECT_TRUE(same_bits(c, v[2])) << "furie_har " << n;
            }
            for (int k = 0; k < n; k++)
                b[k] = v[1][k], c[k] = v[2][k];
            if (furie_inv(a, b, c, n) == -1) {
                EXPECT_TRUE(same_bits(a, h)) << "furie_inv " << n;
            }
            release_three(t);
        }
    }
}

// Every routine inside its contract, against the guard pages on either side,
// gives what it gives in ordinary memory.
TEST(guard_pages, counts_inside_the_contract_stay_inside)
{
    std::vector<int> counts;
    for (int n = 1; n <= 4096; n *= 2)
        counts.push_back(n);
    for (int n : {3, 17, 33})
        counts.push_back(n); // dht takes any count
    for (int n : counts) {
        const bool pow2 = (n & (n - 1)) == 0;
        const std::vector<float> v[3] = {random_samples(n, 4), random_samples(n, 5),
                                         random_samples(n, 6)};
        for (bool at_end : {true, false}) {
            three t = place_three(n, at_end, v);
            float *a = t.p[0], *b = t.p[1], *c = t.p[2];
            std::vector<float> x = v[0], y(n), z(n);

            if (n <= 256) {
                ASSERT_EQ(dht(a, n), 0);
                ASSERT_EQ(dht(x.data(), n), 0);
                EXPECT_TRUE(same_bits(a, x)) << "dht " << n;
            }
            if (pow2) {
                ASSERT_EQ(fht(a, n), 0);
                ASSERT_EQ(fht(x.data(), n), 0);
                EXPECT_TRUE(same_bits(a, x)) << "fht " << n;

                spectr(a, b, n);
                spectr(x.data(), y.data(), n);
                EXPECT_TRUE(same_bits(b, y)) << "spectr " << n;
                argument(a, b, n);
                argument(x.data(), y.data(), n);
                EXPECT_TRUE(same_bits(b, y)) << "argument " << n;
                ASSERT_EQ(spectr_har(a, b, n), 0);
                ASSERT_EQ(spectr_har(x.data(), y.data(), n), 0);
                EXPECT_TRUE(same_bits(b, y)) << "spectr_har " << n;
                ASSERT_EQ(argument_har(a, b, n), 0);
                ASSERT_EQ(argument_har(x.data(), y.data(), n), 0);
                EXPECT_TRUE(same_bits(b, y)) << "argument_har " << n;

                furie(a, b, c, n);
                furie(x.data(), y.data(), z.data(), n);
                EXPECT_TRUE(same_bits(b, y)) << "furie " << n;
                EXPECT_TRUE(same_bits(c, z)) << "furie " << n;
                ASSERT_EQ(furie_har(a, b, c, n), 0);
                ASSERT_EQ(furie_har(x.data(), y.data(), z.data(), n), 0);
                EXPECT_TRUE(same_bits(b, y)) << "furie_har " << n;
                EXPECT_TRUE(same_bits(c, z)) << "furie_har " << n;
                har(a, b, c, n);
                har(x.data(), y.data(), z.data(), n);
                EXPECT_TRUE(same_bits(a, x)) << "har " << n;
                ASSERT_EQ(furie_inv(a, b, c, n), 0);
                ASSERT_EQ(furie_inv(x.data(), y.data(), z.data(), n), 0);
                EXPECT_TRUE(same_bits(a, x)) << "furie_inv " << n;
                norm_data(a, n);
                norm_data(x.data(), n);
                EXPECT_TRUE(same_bits(a, x)) << "norm_data " << n;
            }
            release_three(t);
        }
    }
}

} // namespace
