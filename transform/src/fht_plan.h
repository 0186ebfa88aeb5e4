// fht_plan.h - the record behind velkor.h's fht_plan, and the plan made with
// the kernels of a given kind (for the tests).
#ifndef VELKOR_FHT_PLAN_H
#define VELKOR_FHT_PLAN_H

#include "velkor.h"
#include "drivers.h"

#include <cstddef>

struct velkor_fht_plan {
    int n;
    simd_kind kind; // of the kernels every run uses
    // A power of two: the twiddles of the first stages and, from 16 on, the
    // general stages' widened in butterfly order (fht_tables.h), n - 8
    // doubles in the record's own block.
    fht_pow2_twiddles twiddles;
    // Any other count: what the any-count path keeps for it.
    any_prepared *any;
};

// Bytes of the one block a plan of n is (the record and, for a power of
// two, its widened tables), or 0 when they would not fit in a size_t.
std::size_t fht_plan_block_bytes(int n);

// fht_plan_new with the kernels of the given kind.
fht_plan *fht_plan_new_kind(int n, simd_kind kind);

#endif
