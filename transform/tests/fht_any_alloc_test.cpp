// fht_any_alloc_test.cpp - fht and the routines on it at counts that are not
// powers of two, with each heap allocation made to fail in turn: status -1,
// arrays untouched (furie_inv's output holds the Hartley spectrum it wrote
// first), nothing left held; on success, the allocations made and released.
#include "alloc_check.h"

namespace {

// fht takes one block for any count that is not a power of two: the direct
// mixed-radix form (3, 1000) and the chirp convolution (997 odd, 2050 with
// paired samples).
const alloc_case cases[] = {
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
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.name);
        check_each_allocation_failing(c, 11);
    }
}

} // namespace
