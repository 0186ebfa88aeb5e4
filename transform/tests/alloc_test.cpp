// alloc_test.cpp - every routine that allocates, with each of its heap
// allocations made to fail in turn: status -1, arrays untouched (furie_inv's
// output holds the Hartley spectrum it wrote first), nothing left held; and
// on success the number of allocations and that all of them are released.
#include "alloc_watch.h"
#include "test_util.h"
#include "velkor.h"

#include <vector>

namespace {

// a is the array transformed in place or the input; b and c the outputs
// (for furie_inv: a the output, b and c the real and imaginary parts).
using routine = int (*)(float *a, float *b, float *c, int n);

struct alloc_case {
    const char *name;
    routine run;
    int n;
    int allocations; // on success
    bool writes_har_first;
};

const alloc_case cases[] = {
    {"fht, no tables", [](float *a, float *, float *, int n) { return fht(a, n); }, 2, 0, false},
    {"fht, one-entry tables", [](float *a, float *, float *, int n) { return fht(a, n); }, 4, 2, false},
    {"fht", [](float *a, float *, float *, int n) { return fht(a, n); }, 64, 2, false},
    {"dht, empty", [](float *a, float *, float *, int n) { return dht(a, n); }, 0, 0, false},
    {"dht", [](float *a, float *, float *, int n) { return dht(a, n); }, 24, 1, false},
    // From 32 on dht sweeps the products i j with a scratch block of its own.
    {"dht, swept", [](float *a, float *, float *, int n) { return dht(a, n); }, 64, 2, false},
    {"spectr_har, pair", [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); }, 2, 1, false},
    {"spectr_har", [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); }, 32, 3, false},
    {"argument_har", [](float *a, float *b, float *, int n) { return argument_har(a, b, n); }, 32, 3, false},
    {"furie_har", [](float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); }, 32, 3, false},
    {"furie_inv", [](float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); }, 32, 2, true},
};

void check_case(const alloc_case &c)
{
    const int n = c.n;
    const std::vector<float> a0 = random_samples(n, 1), b0 = random_samples(n, 2), c0 = random_samples(n, 3);
    std::vector<float> har_of_bc(n);
    har(har_of_bc.data(), b0.data(), c0.data(), n);

    // Unarmed first, so that anything done once per process is done.
    std::vector<float> a = a0, b = b0, cc = c0;
    ASSERT_EQ(c.run(a.data(), b.data(), cc.data(), n), 0);
    const std::vector<float> a_ok = a, b_ok = b, c_ok = cc;

    int calls = 0, held = 0;
    a = a0, b = b0, cc = c0;
    alloc_watch_arm(0);
    const int status = c.run(a.data(), b.data(), cc.data(), n);
    alloc_watch_disarm(&calls, &held);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(calls, c.allocations) << "allocations on success";
    EXPECT_EQ(held, 0) << "blocks left held on success";
    EXPECT_TRUE(same_bits(a, a_ok));
    EXPECT_TRUE(same_bits(b, b_ok));
    EXPECT_TRUE(same_bits(cc, c_ok));

    for (int k = 1; k <= calls; k++) {
        a = a0, b = b0, cc = c0;
        alloc_watch_arm(k);
        const int failed = c.run(a.data(), b.data(), cc.data(), n);
        int seen = 0;
        alloc_watch_disarm(&seen, &held);
        EXPECT_EQ(failed, -1) << "allocation " << k << " failing";
        EXPECT_EQ(seen, k) << "no allocation after the failed one " << k;
        EXPECT_EQ(held, 0) << "blocks left held when allocation " << k << " fails";
        EXPECT_TRUE(same_bits(a, c.writes_har_first ? har_of_bc : a0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(b, b0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(cc, c0)) << "allocation " << k;
    }
}

TEST(AllocFailure, EachAllocationFailingInTurn)
{
    if (!alloc_watch_available())
        GTEST_SKIP() << "the allocator cannot be replaced in this build";
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.name);
        check_case(c);
    }
}

// With N of 0, 1 and 2 fht and dht need no table, so a failing allocator
// changes nothing.
TEST(AllocFailure, EmptyTablesNeedNoAllocation)
{
    if (!alloc_watch_available())
        GTEST_SKIP() << "the allocator cannot be replaced in this build";
    for (int n : {0, 1, 2}) {
        float x[2] = {1, 2};
        int calls = 0, held = 0;
        alloc_watch_arm(1);
        const int status = fht(x, n);
        const int dstatus = n == 0 ? dht(x, 0) : 0;
        alloc_watch_disarm(&calls, &held);
        EXPECT_EQ(status, 0) << n;
        EXPECT_EQ(dstatus, 0);
        EXPECT_EQ(calls, 0) << n;
    }
}

} // namespace
