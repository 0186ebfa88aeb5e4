// fht_plan.h - the record behind velkor.h's fht_plan, and the plan made with
// the kernels of a given kind (for the tests).
#ifndef VELKOR_FHT_PLAN_H
#define VELKOR_FHT_PLAN_H

#include "velkor.h"
#include "fht_internal.h"

#include <cstddef>

struct velkor_fht_plan {
    int n;
    simd_kind kind; // of the kernels every run uses
    // A power of two from 4 on: its cosine and sine tables (fht_tables.h),
    // n/4 entries each, in the record's own block; null otherwise.
    const float *cos_table;
    const float *sin_table;
    // Any other count: what the any-count path keeps for it.
    fht_any_plan *any;
};

// Bytes of the one block a plan of the power of two n is (record and
// tables), or 0 when they would not fit in a size_t.
std::size_t fht_plan_block_bytes(int n);

// fht_plan_new with the kernels of the given kind.
fht_plan *fht_plan_new_kind(int n, simd_kind kind);

#endif
