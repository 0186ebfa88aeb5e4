// fht_any_alloc_test.cpp - fht and the routines on it at counts that are not
// powers of two, with each heap allocation made to fail in turn: status -1,
// arrays untouched (furie_inv's output holds the Hartley spectrum it wrote
// first), nothing left held; on success, the allocations made and released.
#include "alloc_watch.h"
#include "test_util.h"
#include "velkor.h"

#include <vector>

namespace {

// a is the array transformed in place or the input; b and c the outputs
// (for furie_inv: a the output, b and c the real and imaginary parts).
using routine = int (*)(float *a, float *b, float *c, int n);

int run_fht(float *a, float *, float *, int n) { return fht(a, n); }
int run_spectr_har(float *a, float *b, float *, int n) { return spectr_har(a, b, n); }
int run_argument_har(float *a, float *b, float *, int n) { return argument_har(a, b, n); }
int run_furie_har(float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); }
int run_furie_inv(float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); }

struct any_case {
    const char *name;
    routine run;
    int n;
    int allocations; // on success
    bool writes_har_first;
};

// fht takes one block for any count that is not a power of two: the direct
// mixed-radix form (3, 1000) and the chirp convolution (997 odd, 2050 with
// paired samples).
const any_case cases[] = {
    {"fht, odd smooth", run_fht, 3, 1, false},
    {"fht, paired smooth", run_fht, 1000, 1, false},
    {"fht, odd chirp", run_fht, 997, 1, false},
    {"fht, paired chirp", run_fht, 2050, 1, false},
    {"spectr_har", run_spectr_har, 1000, 2, false},
    {"argument_har", run_argument_har, 997, 2, false},
    {"furie_har", run_furie_har, 1000, 2, false},
    {"furie_inv", run_furie_inv, 997, 1, true},
};

TEST(AnyCountAllocFailure, EachAllocationFailingInTurn)
{
    if (!alloc_watch_available())
        GTEST_SKIP() << "the allocator cannot be replaced in this build";
    for (const any_case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        const std::vector<float> a0 = random_samples(n, 11), b0 = random_samples(n, 12), c0 = random_samples(n, 13);
        std::vector<float> har_of_bc(n);
        har(har_of_bc.data(), b0.data(), c0.data(), n);

        std::vector<float> a = a0, b = b0, cc = c0;
        int calls = 0, held = 0;
        alloc_watch_arm(0);
        EXPECT_EQ(c.run(a.data(), b.data(), cc.data(), n), 0);
        alloc_watch_disarm(&calls, &held);
        EXPECT_EQ(calls, c.allocations) << "allocations on success";
        EXPECT_EQ(held, 0) << "blocks left held on success";

        for (int k = 1; k <= c.allocations; k++) {
            a = a0, b = b0, cc = c0;
            alloc_watch_arm(k);
            const int status = c.run(a.data(), b.data(), cc.data(), n);
            int seen = 0;
            alloc_watch_disarm(&seen, &held);
            EXPECT_EQ(status, -1) << "allocation " << k << " failing";
            EXPECT_EQ(seen, k) << "no allocation after the failed one " << k;
            EXPECT_EQ(held, 0) << "blocks left held when allocation " << k << " fails";
            EXPECT_TRUE(same_bits(a, c.writes_har_first ? har_of_bc : a0)) << "allocation " << k;
            EXPECT_TRUE(same_bits(b, b0)) << "allocation " << k;
            EXPECT_TRUE(same_bits(cc, c0)) << "allocation " << k;
        }
    }
}

} // namespace
