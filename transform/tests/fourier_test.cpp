// fourier_test.cpp - furie, furie_har, har and furie_inv: known results,
// the element-0 and mirror rules, round trips and overlapping arrays.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <vector>

namespace {

// Checks the conversions between a Hartley spectrum H and the real and imaginary parts R and I,
// nearly all to the bit, so that +0 and -0 count as different. A spectrum goes through run_furie
// into a parts pair and back through run_har; furie_har and furie_inv, which start or end at
// samples, are called directly and held to the same values. Tolerances appear only in the two
// round trips, where rounding is unavoidable. Each test builds its own arrays, so the order of the
// tests does not matter.
struct parts {
    std::vector<float> r, i;
};

// Both outputs start at -99, so an element that furie fails to write shows up in the comparison
// instead of passing as a zero.
parts run_furie(const std::vector<float> &h)
{
    parts f{std::vector<float>(h.size(), -99.0f), std::vector<float>(h.size(), -99.0f)};
    furie(h.data(), f.r.data(), f.i.data(), static_cast<int>(h.size()));
    return f;
}

std::vector<float> run_har(const parts &f)
{
    std::vector<float> h(f.r.size(), -99.0f);
    har(h.data(), f.r.data(), f.i.data(), static_cast<int>(h.size()));
    return h;
}

// The spectrum of 1, 2, 3, 4 is 10, -4, -2, 0. For k = 1, with its mirror at 3, R = (-4 + 0) / 2 =
// -2 and I = (4 + 0) / 2 = 2; har then gives back -2 - 2 = -4. The inverse is not divided by N, so
// it ends at four times the samples.
TEST(fourier, worked_examples)
{
    const std::vector<float> x = {1, 2, 3, 4};
    const std::vector<float> h = {10, -4, -2, 0};
    const parts f = run_furie(h);
    EXPECT_TRUE(same_bits(f.r, {10, -2, -2, -2}));
    EXPECT_TRUE(same_bits(f.i, {0, 2, 0, -2}));

    parts g{std::vector<float>(4), std::vector<float>(4)};
    ASSERT_EQ(furie_har(x.data(), g.r.data(), g.i.data(), 4), 0);
    EXPECT_TRUE(same_bits(g.r, f.r));
    EXPECT_TRUE(same_bits(g.i, f.i));

    EXPECT_TRUE(same_bits(run_har(f), h));
    std::vector<float> out(4, -99.0f);
    ASSERT_EQ(furie_inv(out.data(), f.r.data(), f.i.data(), 4), 0);
    EXPECT_TRUE(same_bits(out, {4, 8, 12, 16}));

    // An odd spectrum: the pair 2, -2 cancels in R and leaves everything in I, the reverse of what
    // an even one does.
    const parts f2 = run_furie({0, 2, 0, -2});
    EXPECT_TRUE(same_bits(f2.r, {0, 0, 0, 0}));
    EXPECT_TRUE(same_bits(f2.i, {0, -2, 0, 2}));
    ASSERT_EQ(furie_inv(out.data(), f2.r.data(), f2.i.data(), 4), 0);
    EXPECT_TRUE(same_bits(out, {0, 4, 0, -4}));
}

TEST(fourier, element_zero_and_mirror_rules)
{
    struct furie_case {
        const char *what;
        std::vector<float> h, r, i;
    };
    // In the last case -3e38 - 3e38 would overflow to infinity in float before the halving, yet
    // the result -3e38 is representable; the expected values rule out adding first in float.
    const std::vector<furie_case> cases = {
        {"single element", {7}, {7}, {0}},
        {"negative zero at element 0", {-0.0f}, {-0.0f}, {0}},
        {"middle element of an even count", {1, 2, 6, 4}, {1, 3, 6, 3}, {0, 1, 0, -1}},
        // (-H[k] + H[N-k]) / 2 with +0 and -0 is -0 for k = 1, +0 for k = 2.
        {"zeros of opposite sign", {0, 0.0f, -0.0f}, {0, 0, 0}, {0, -0.0f, 0}},
        {"largest floats do not overflow",
         {3e38f, 3e38f, -3e38f},
         {3e38f, 0, 0},
         {0, -3e38f, 3e38f}},
    };
    for (const furie_case &c : cases) {
        const parts f = run_furie(c.h);
        EXPECT_TRUE(same_bits(f.r, c.r)) << c.what;
        EXPECT_TRUE(same_bits(f.i, c.i)) << c.what;
    }

    // Element 0 of har and furie_inv comes from R[0] alone.
    const parts p{{-0.0f, 1, 2, 1}, {123, 1, 0, -1}};
    // I[0] is 123 here, so any use of it would show in element 0, and R[0] = -0 must keep its
    // sign. The others are R[k] - I[k], such as 1 - (-1) = 2 at k = 3.
    EXPECT_TRUE(same_bits(run_har(p), {-0.0f, 0, 2, 2}));
    std::vector<float> out(4), ref(4);
    parts q = p;
    q.i[0] = 0;
    ASSERT_EQ(furie_inv(out.data(), p.r.data(), p.i.data(), 4), 0);
    ASSERT_EQ(furie_inv(ref.data(), q.r.data(), q.i.data(), 4), 0);
    EXPECT_TRUE(same_bits(out, ref));
}

// Runs odd and even counts; in an even one the middle element is its own mirror, so its imaginary
// part must be +0.
TEST(fourier, furie_output_is_hermitian)
{
    for (int n = 1; n <= 70; n++) {
        std::vector<float> h = random_samples(n, 400u + static_cast<std::uint32_t>(n));
        if (n > 3)
            h[n - 2] = h[2]; // a pair with equal elements: both imaginary parts +0
        const parts f = run_furie(h);
        EXPECT_EQ(bits(f.i[0]), 0u) << n;
        EXPECT_EQ(bits(f.r[0]), bits(h[0])) << n;
        for (int k = 1; k < n; k++) {
            EXPECT_EQ(bits(f.r[n - k]), bits(f.r[k])) << "N " << n << ", k " << k;
            // Equal elements need a branch of their own: both imaginary parts are +0, and negating
            // one would give -0, which differs in its bits.
            if (h[k] == h[n - k])
                EXPECT_EQ(bits(f.i[k]), 0u) << "N " << n << ", k " << k;
            else
                EXPECT_EQ(bits(f.i[n - k]), bits(-f.i[k])) << "N " << n << ", k " << k;
        }
    }
}

// Eight samples of 0.5 sum to 4 at element 0; a division by N would give 0.5.
TEST(fourier, furie_har_is_not_divided_by_n)
{
    const std::vector<float> x(8, 0.5f);
    parts f{std::vector<float>(8), std::vector<float>(8)};
    ASSERT_EQ(furie_har(x.data(), f.r.data(), f.i.data(), 8), 0);
    EXPECT_TRUE(same_bits(f.r, {4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same_bits(f.i, {0, 0, 0, 0, 0, 0, 0, 0}));
}

// Element 0 is only copied, so it returns exactly. The others round in the half sum and half
// difference, and the error is measured against the larger of the pair, because a small element
// beside a large one comes back as the difference of two large numbers.
TEST(fourier, har_undoes_furie)
{
    for (int n = 1; n <= 4096; n *= 2) {
        std::vector<float> h = random_samples(n, 70u + static_cast<std::uint32_t>(n));
        ASSERT_EQ(fht(h.data(), n), 0);
        const std::vector<float> back = run_har(run_furie(h));
        EXPECT_EQ(bits(back[0]), bits(h[0]));
        for (int k = 1; k < n; k++) {
            const double scale = std::fmax(std::fabs(h[k]), std::fabs(h[n - k]));
            EXPECT_LE(std::fabs(static_cast<double>(back[k]) - h[k]), 2.4e-7 * scale)
                << "N " << n << ", k " << k;
        }
    }
}

// Neither direction divides by N, so the bound on the error grows with n as the results do.
TEST(fourier, furie_inv_of_furie_har_gives_n_times_the_samples)
{
    for (int n = 1; n <= 65536; n *= 4) {
        const std::vector<float> x = random_samples(n, 90u + static_cast<std::uint32_t>(n));
        parts f{std::vector<float>(n), std::vector<float>(n)};
        std::vector<float> y(n);
        ASSERT_EQ(furie_har(x.data(), f.r.data(), f.i.data(), n), 0);
        ASSERT_EQ(furie_inv(y.data(), f.r.data(), f.i.data(), n), 0);
        double worst = 0;
        for (int k = 0; k < n; k++)
            worst = std::fmax(worst, std::fabs(y[k] - static_cast<double>(n) * x[k]));
        EXPECT_LE(worst, 2e-6 * n) << "N = " << n;
    }
}

TEST(fourier, overlapping_arrays)
{
    const int n = 64;
    const std::vector<float> x = random_samples(n, 11);
    parts f{std::vector<float>(n), std::vector<float>(n)};
    ASSERT_EQ(furie_har(x.data(), f.r.data(), f.i.data(), n), 0);

    // furie_har reads its input only to copy it: R may be the input.
    std::vector<float> r_over_x = x, i(n);
    ASSERT_EQ(furie_har(r_over_x.data(), r_over_x.data(), i.data(), n), 0);
    EXPECT_TRUE(same_bits(r_over_x, f.r));
    EXPECT_TRUE(same_bits(i, f.i));

    // har and furie_inv may write over R or over I.
    const std::vector<float> h = run_har(f);
    std::vector<float> inv(n);
    ASSERT_EQ(furie_inv(inv.data(), f.r.data(), f.i.data(), n), 0);
    for (int over_r = 0; over_r <= 1; over_r++) {
        // The call destroys one of its own inputs, so it works on a copy and f stays good for the
        // next round.
        parts g = f;
        float *out = over_r ? g.r.data() : g.i.data();
        har(out, g.r.data(), g.i.data(), n);
        EXPECT_TRUE(same_bits(out, h)) << (over_r ? "har over R" : "har over I");
        // har has overwritten one array of g, so both are restored, and the pointer is taken again
        // because assigning a vector may move its storage.
        g = f;
        out = over_r ? g.r.data() : g.i.data();
        ASSERT_EQ(furie_inv(out, g.r.data(), g.i.data(), n), 0);
        EXPECT_TRUE(same_bits(out, inv)) << (over_r ? "furie_inv over R" : "furie_inv over I");
    }
    // The same seed gives the same samples, so this shows that furie_har left its input unchanged
    // when the arrays were separate.
    EXPECT_TRUE(same_bits(x, random_samples(n, 11)));
}

} // namespace
