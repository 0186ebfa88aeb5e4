// alloc_check.h - the check the allocation tests make of each routine: with
// each of its heap allocations made to fail in turn, status -1, arrays
// untouched (furie_inv's output holds the Hartley spectrum it wrote first)
// and nothing left held; on success the number of allocations, all of them
// released, and the same results as without the watch.
#ifndef VELKOR_ALLOC_CHECK_H
#define VELKOR_ALLOC_CHECK_H

#include "alloc_watch.h"
#include "test_util.h"
#include "velkor.h"

#include <cstdint>
#include <vector>

// a is the array transformed in place or the input; b and c the outputs
// (for furie_inv: a the output, b and c the real and imaginary parts).
using routine = int (*)(float *a, float *b, float *c, int n);

inline int run_fht(float *a, float *, float *, int n) { return fht(a, n); }
inline int run_dht(float *a, float *, float *, int n) { return dht(a, n); }
inline int run_spectr_har(float *a, float *b, float *, int n) { return spectr_har(a, b, n); }
inline int run_argument_har(float *a, float *b, float *, int n) { return argument_har(a, b, n); }
inline int run_furie_har(float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); }
inline int run_furie_inv(float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); }

struct alloc_case {
    const char *name;
    routine run;
    int n;
    int allocations; // on success
    bool writes_har_first;
};

// The arrays are random_samples from seed, seed + 1 and seed + 2.
inline void check_each_allocation_failing(const alloc_case &c, std::uint32_t seed)
{
    const int n = c.n;
    const std::vector<float> a0 = random_samples(n, seed), b0 = random_samples(n, seed + 1),
                             c0 = random_samples(n, seed + 2);
    std::vector<float> har_of_bc(n);
    har(har_of_bc.data(), b0.data(), c0.data(), n);

    // Unarmed first, so that anything done once per process is done.
    std::vector<float> a = a0, b = b0, cc = c0;
    ASSERT_EQ(c.run(a.data(), b.data(), cc.data(), n), 0);
    const std::vector<float> a_ok = a, b_ok = b, c_ok = cc;

    a = a0, b = b0, cc = c0;
    alloc_watch_start();
    const int status = c.run(a.data(), b.data(), cc.data(), n);
    const alloc_watch_report ok = alloc_watch_state();
    alloc_watch_stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ok.calls, c.allocations) << "allocations on success";
    EXPECT_EQ(ok.held, 0) << "blocks left held on success";
    EXPECT_TRUE(same_bits(a, a_ok));
    EXPECT_TRUE(same_bits(b, b_ok));
    EXPECT_TRUE(same_bits(cc, c_ok));

    for (int k = 1; k <= ok.calls; k++) {
        a = a0, b = b0, cc = c0;
        alloc_watch_start();
        alloc_watch_fail_at(k);
        const int failed = c.run(a.data(), b.data(), cc.data(), n);
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_EQ(failed, -1) << "allocation " << k << " failing";
        EXPECT_EQ(r.calls, k) << "no allocation after the failed one " << k;
        EXPECT_EQ(r.held, 0) << "blocks left held when allocation " << k << " fails";
        EXPECT_TRUE(same_bits(a, c.writes_har_first ? har_of_bc : a0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(b, b0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(cc, c0)) << "allocation " << k;
    }
}

#endif
