// fht_plan.cpp - plans for transforming many arrays of one count: the
// tables of a power of two built once into the plan's block, other counts
// handed to the any-count path's own plan.
#include "fht_plan.h"
#include "fht_kernels.h"
#include "fht_tables.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool power_of_two(int n)
{
    return (n & (n - 1)) == 0;
}

// The record and, for a power of two from 4 on, its two tables after it.
fht_plan *plan_block(int n)
{
    const std::size_t bytes = fht_plan_block_bytes(power_of_two(n) ? n : 0);
    if (bytes == 0)
        return nullptr;
    void *block = std::malloc(bytes);
    if (!block)
        return nullptr;
    fht_plan *p = static_cast<fht_plan *>(block);
    const std::size_t quarter = power_of_two(n) ? static_cast<std::size_t>(n / 4) : 0;
    float *tables = reinterpret_cast<float *>(p + 1);
    p->cos_table = quarter > 0 ? tables : nullptr;
    p->sin_table = quarter > 0 ? tables + quarter : nullptr;
    return p;
}

} // namespace

std::size_t fht_plan_block_bytes(int n)
{
    const std::size_t quarter = static_cast<std::size_t>(n / 4);
    if (quarter > (SIZE_MAX - sizeof(fht_plan)) / (2 * sizeof(float)))
        return 0;
    return sizeof(fht_plan) + 2 * quarter * sizeof(float);
}

fht_plan *fht_plan_new_kind(int n, simd_kind kind)
{
    if (n < 0)
        return nullptr;
    fht_plan *p = plan_block(n);
    if (!p)
        return nullptr;
    p->n = n;
    p->kind = kind;
    p->any = nullptr;
    if (power_of_two(n)) {
        if (p->cos_table)
            fht_fill_tables(const_cast<float *>(p->cos_table), const_cast<float *>(p->sin_table), n,
                            library_pi_f(), kind);
        return p;
    }
    p->any = fht_any_plan_new(n, kind);
    if (!p->any) {
        std::free(p);
        return nullptr;
    }
    return p;
}

fht_plan *fht_plan_new(int n)
{
    return fht_plan_new_kind(n, simd_level());
}

int fht_plan_run(float *data, const fht_plan *plan)
{
    if (!plan)
        return -1;
    if (plan->any)
        return fht_any_plan_run(data, plan->any);
    fht_pow2_run(data, plan->n, plan->cos_table, plan->sin_table, plan->kind);
    return 0;
}

void fht_plan_free(fht_plan *plan)
{
    if (!plan)
        return;
    fht_any_plan_free(plan->any);
    std::free(plan);
}
