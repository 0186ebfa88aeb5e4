// alloc_test.cpp - every routine that allocates, with each of its heap
// allocations made to fail in turn: status -1, arrays untouched (furie_inv's
// output holds the Hartley spectrum it wrote first), nothing left held; and
// on success the number of allocations and that all of them are released.
#include "alloc_check.h"

namespace {

const alloc_case cases[] = {
    {"fht, no tables", run_fht, 2, 0, false},
    {"fht, one-entry tables", run_fht, 4, 2, false},
    {"fht", run_fht, 64, 2, false},
    {"dht, empty", run_dht, 0, 0, false},
    {"dht", run_dht, 24, 1, false},
    // From 32 on dht sweeps the products i j with a scratch block of its own.
    {"dht, swept", run_dht, 64, 2, false},
    {"spectr_har, pair", run_spectr_har, 2, 1, false},
    {"spectr_har", run_spectr_har, 32, 3, false},
    {"argument_har", run_argument_har, 32, 3, false},
    {"furie_har", run_furie_har, 32, 3, false},
    {"furie_inv", run_furie_inv, 32, 2, true},
};

TEST(AllocFailure, EachAllocationFailingInTurn)
{
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.name);
        check_each_allocation_failing(c, 1);
    }
}

// With N of 0, 1 and 2 fht and dht need no table, so a failing allocator
// changes nothing.
TEST(AllocFailure, EmptyTablesNeedNoAllocation)
{
    for (int n : {0, 1, 2}) {
        float x[2] = {1, 2};
        alloc_watch_start();
        alloc_watch_fail_at(1);
        const int status = fht(x, n);
        const int dstatus = n == 0 ? dht(x, 0) : 0;
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_EQ(status, 0) << n;
        EXPECT_EQ(dstatus, 0);
        EXPECT_EQ(r.calls, 0) << n;
    }
}

} // namespace
