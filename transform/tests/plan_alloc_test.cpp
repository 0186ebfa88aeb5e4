// plan_alloc_test.cpp - plans under the allocation watcher: fht_plan_new
// with each of its allocations failing in turn gives no plan and holds
// nothing; a run of a power of two takes no memory at all; a run of any
// other count with each of its allocations failing in turn gives -1, the
// array untouched, nothing held; a plan's blocks all go with fht_plan_free
// (scratch used while it is made, before).
#include "alloc_watch.h"
#include "drivers.h"
#include "test_util.h"
#include "velkor.h"

#include <vector>

namespace {

// Counts of every kind: plans without tables, with one-entry and large
// tables, and the any-count transform's paths (odd split, paired, prime,
// prime at its cyclic length, twice a prime, the passes of primes up to 61
// odd and paired, chirp odd and paired, paired and split into rows and
// columns).
const int COUNTS[] = {0,   1,     2,    4,   1024, 1 << 16, 3,   4095,  1000,
                      997, 65537, 2062, 111, 2050, 201,     402, 100000};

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
// on, under 100 bytes below; 2 N bytes more while it is made.  Any other
// count: its tables, within the scratch fht takes at that count, which is
// also all it has while it is made (besides the records, the odd split's
// table of its levels the largest), and for an even count the twiddles
// kept formed, 4 N bytes and under 8 N more (16 bytes for the rounding of
// N / 4 up).  (The lower bound shows the watcher saw the tables.)
TEST(plan_alloc, holds_what_the_header_says)
{
    const std::size_t records = 2048;
    for (int n : COUNTS) {
        alloc_watch_start();
        fht_plan *plan = fht_plan_new(n);
        const alloc_watch_report made = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_NE(plan, nullptr) << n;
        if (n > 0 && (n & (n - 1)) != 0) {
            const std::uint64_t scratch = fht_any_scratch(n);
            const std::uint64_t twiddles = n % 2 == 0 ? 12 * static_cast<std::uint64_t>(n) + 16 : 0;
            EXPECT_LE(made.peak_bytes, scratch + twiddles + records) << n;
            EXPECT_GT(made.peak_bytes, 0u) << n;
            fht_plan_free(plan);
            continue;
        }
        const bool tables = n >= 16;
        const std::size_t held = tables ? 8 * static_cast<std::size_t>(n) : 100;
        EXPECT_LE(made.peak_bytes, held + (tables ? 2 * static_cast<std::size_t>(n) : 0)) << n;
        EXPECT_GT(made.peak_bytes, tables ? held / 2 : 0) << n;
        fht_plan_free(plan);
    }
}

// The twiddles an even count's plan keeps formed where they come to at
// most 3 MB (the header): at counts whose halves are split into rows and
// columns, 4 N bytes for the last step and nearly 8 N for the rows, where
// without them a plan being made holds fht's values (8 N bytes) and tables
// of a few thousand bytes, so more than 10 N shows both kept: 100000,
// 150000, 3 2^16 and 200000 (1.2, 1.8, 2.35 and 2.4 MB) keep them, 300000
// (3.6 MB) and 10^6 do not.
TEST(plan_alloc, even_split_counts_keep_their_twiddles_up_to_3_mb)
{
    const struct {
        int n;
        bool kept;
    } cases[] = {{100000, true}, {150000, true},  {196608, true},
                 {200000, true}, {300000, false}, {1000000, false}};
    for (const auto &c : cases) {
        alloc_watch_start();
        fht_plan *plan = fht_plan_new(c.n);
        const alloc_watch_report made = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_NE(plan, nullptr) << c.n;
        EXPECT_EQ(made.peak_bytes > 10 * static_cast<std::size_t>(c.n), c.kept) << c.n;
        fht_plan_free(plan);
    }
}

// A run takes less than fht does at the same count: the plan keeps the
// tables (for the prime and the chirp convolutions their kernel's spectrum
// too, for the real ones the larger part).  201 = 3 67 and 402 = 6 67 take
// Rader's permutation inside the composite length, whose run holds the
// spectrum twice (in rows and in natural order); 4489 = 67^2 the columns of
// 67, whose run holds every column's transform; 67 71 73 the chirp.
TEST(plan_alloc, run_takes_less_than_fht)
{
    for (int n : {1000, 2050, 111, 4095, 997, 65537, 2062, 201, 402, 4489, 67 * 71 * 73}) {
        const std::vector<float> x = random_samples(n, 5u);
        fht_plan *plan = fht_plan_new(n);
        ASSERT_NE(plan, nullptr) << n;
        std::vector<float> y = x;
        alloc_watch_start();
        ASSERT_EQ(fht_plan_run(y.data(), plan), 0) << n;
        const alloc_watch_report run = alloc_watch_state();
        alloc_watch_stop();
        y = x;
        alloc_watch_start();
        ASSERT_EQ(fht(y.data(), n), 0) << n;
        const alloc_watch_report call = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_LT(run.peak_bytes, call.peak_bytes) << n;
        if (n == 65537 || n == 67 * 71 * 73) {
            EXPECT_LT(2 * run.peak_bytes, call.peak_bytes) << n;
        }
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
