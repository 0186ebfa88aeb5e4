// guard_test.cpp - arrays placed right against inaccessible pages: a call
// that reads or writes outside its N elements faults and fails the test.
// Counts outside a routine's contract must touch nothing outside the array;
// counts inside it must give the same results as in ordinary memory.
#include "test_util.h"
#include "velkor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace {

// A mapping with an inaccessible page on either side of an accessible span.
struct guarded {
    char *base;
    std::size_t len;
    std::size_t page;
};

guarded guard_map(int n)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 0) * sizeof(float);
    const std::size_t span = (bytes + page - 1) / page * page;
    const std::size_t len = span + 2 * page;
    void *m = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    char *base = static_cast<char *>(m);
    EXPECT_EQ(mprotect(base, page, PROT_NONE), 0);
    EXPECT_EQ(mprotect(base + len - page, page, PROT_NONE), 0);
    return {base, len, page};
}

void guard_unmap(guarded g)
{
    munmap(g.base, g.len);
}

// n floats ending at the upper inaccessible page (at_end) or starting right
// after the lower one; for n = 0 the pointer is the inaccessible page itself.
float *guard_place(guarded g, int n, bool at_end)
{
    if (n <= 0)
        return reinterpret_cast<float *>(g.base + g.len - g.page);
    if (at_end)
        return reinterpret_cast<float *>(g.base + g.len - g.page) - n;
    return reinterpret_cast<float *>(g.base + g.page);
}

// Three guarded arrays of n floats, filled with v0, v1, v2 (a pattern that
// shows any write).
struct three {
    guarded g[3];
    float *p[3];
};

three place_three(int n, bool at_end, const std::vector<float> *v)
{
    three t;
    for (int a = 0; a < 3; a++) {
        t.g[a] = guard_map(n);
        t.p[a] = guard_place(t.g[a], n, at_end);
        for (int k = 0; k < n; k++)
            t.p[a][k] = v[a][k];
    }
    return t;
}

void release_three(three t)
{
    for (const guarded &g : t.g)
        guard_unmap(g);
}

TEST(GuardPages, CountsBelowOneTouchNothing)
{
    three t = place_three(0, true, nullptr);
    float *a = t.p[0], *b = t.p[1], *c = t.p[2];
    for (int n : {0, -1, -7, INT_MIN}) {
        EXPECT_EQ(fht(a, n), n == 0 ? 0 : -1) << n;
        EXPECT_EQ(dht(a, n), n == 0 ? 0 : -1) << n;
        norm_data(a, n);
        spectr(a, b, n);
        argument(a, b, n);
        EXPECT_EQ(spectr_har(a, b, n), 0) << n;
        EXPECT_EQ(argument_har(a, b, n), 0) << n;
        furie(a, b, c, n);
        har(a, b, c, n);
        EXPECT_EQ(furie_har(a, b, c, n), 0) << n;
        EXPECT_EQ(furie_inv(a, b, c, n), 0) << n;
    }
    release_three(t);
}

// fht and the routines that call it, with counts that are not powers of
// two: whatever they return, nothing outside the arrays is touched, and a
// refusal (-1) leaves the arrays as they were (furie_inv's output then holds
// the Hartley spectrum it wrote first).
TEST(GuardPages, CountsThatAreNotPowersOfTwoStayInside)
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
TEST(GuardPages, CountsInsideTheContractStayInside)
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
