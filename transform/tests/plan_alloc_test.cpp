// plan_alloc_test.cpp - plans under the allocation watcher: fht_plan_new
// with each of its allocations failing in turn gives no plan and holds
// nothing; a run of a power of two takes no memory at all; a run of any
// other count with each of its allocations failing in turn gives -1, the
// array untouched, nothing held; a plan's blocks all go with fht_plan_free
// (scratch used while it is made, before).
#include "alloc_watch.h"
#include "test_util.h"
#include "velkor.h"

#include <vector>

namespace {

// Counts of every kind: plans without tables, with one-entry and large
// tables, and the any-count transform's paths (odd split, paired, prime,
// prime at its cyclic length, chirp odd and paired).
const int COUNTS[] = {0, 1, 2, 4, 1024, 1 << 16, 3, 4095, 1000, 997, 65537, 111, 2050};

TEST(plan_alloc, new_with_each_allocation_failing_in_turn)
{
    for (int n : COUNTS) {
        alloc_watch_start();
        fht_plan *plan = fht_plan_new(n);
        const alloc_watch_report made = alloc_watch_state();
        fht_plan_free(plan);
        const alloc_watch_report freed = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_NE(plan, nullptr) << n;
        EXPECT_GE(made.calls, 1) << n;
        EXPECT_GE(made.held, 1) << n << ": a plan holds its record";
        EXPECT_EQ(freed.held, 0) << n << ": fht_plan_free releases them all";

        for (int k = 1; k <= made.calls; k++) {
            alloc_watch_start();
            alloc_watch_fail_at(k);
            fht_plan *none = fht_plan_new(n);
            const alloc_watch_report r = alloc_watch_state();
            alloc_watch_stop();
            EXPECT_EQ(none, nullptr) << n << ", allocation " << k << " failing";
            EXPECT_EQ(r.calls, k) << n << ": no allocation after the failed one " << k;
            EXPECT_EQ(r.held, 0) << n << ": blocks left held when allocation " << k << " fails";
            fht_plan_free(none);
        }
    }
}

// What the header says a plan holds: 8 N bytes for a power of two from 16
// on, under 100 bytes otherwise; 2 N bytes more while it is made.  (The
// lower bound shows the watcher saw the tables.)
TEST(plan_alloc, holds_what_the_header_says)
{
    for (int n : COUNTS) {
        alloc_watch_start();
        fht_plan *plan = fht_plan_new(n);
        const alloc_watch_report made = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_NE(plan, nullptr) << n;
        const bool tables = n >= 16 && (n & (n - 1)) == 0;
        const std::size_t held = tables ? 8 * static_cast<std::size_t>(n) : 100;
        EXPECT_LE(made.peak_bytes, held + (tables ? 2 * static_cast<std::size_t>(n) : 0)) << n;
        EXPECT_GT(made.peak_bytes, tables ? held / 2 : 0) << n;
        fht_plan_free(plan);
    }
}

bool power_of_two(int n)
{
    return (n & (n - 1)) == 0;
}

// With every allocation refused, a power-of-two run still gives fht's
// bits; any other run fails at each of its allocations in turn.
TEST(plan_alloc, run_with_each_allocation_failing_in_turn)
{
    for (int n : COUNTS) {
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr) << n;
        const std::vector<float> x = random_samples(n, 5u);
        std::vector<float> want = x;
        ASSERT_EQ(fht(want.data(), n), 0);

        std::vector<float> y = x;
        alloc_watch_start();
        const int status = fht_plan_run(y.data(), plan);
        const alloc_watch_report ok = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_EQ(status, 0) << n;
        EXPECT_TRUE(same_bits(y, want)) << n;
        EXPECT_EQ(ok.held, 0) << n;
        if (power_of_two(n)) {
            EXPECT_EQ(ok.calls, 0) << n << ": a power-of-two run takes no memory";
            y = x;
            alloc_watch_start();
            alloc_watch_fail_at(1);
            EXPECT_EQ(fht_plan_run(y.data(), plan), 0) << n;
            alloc_watch_stop();
            EXPECT_TRUE(same_bits(y, want)) << n << ", every allocation refused";
        } else {
            EXPECT_GE(ok.calls, 1) << n;
        }
        for (int k = 1; k <= ok.calls; k++) {
            y = x;
            alloc_watch_start();
            alloc_watch_fail_at(k);
            const int failed = fht_plan_run(y.data(), plan);
            const alloc_watch_report r = alloc_watch_state();
            alloc_watch_stop();
            EXPECT_EQ(failed, -1) << n << ", allocation " << k << " failing";
            EXPECT_EQ(r.calls, k) << n << ": no allocation after the failed one " << k;
            EXPECT_EQ(r.held, 0) << n << ", allocation " << k;
            EXPECT_TRUE(same_bits(y, x)) << n << ", allocation " << k << ": array touched";
        }
        fht_plan_free(plan);
    }
}

} // namespace
