// fht_plan.cpp - plans for transforming many arrays of one count: for a
// power of two the twiddles widened once, in the order the butterflies read
// them, into the plan's block; other counts handed to the any-count path's
// own plan.
#include "fht_plan.h"
#include "fht_tables.h"
#include "scratch.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool power_of_two(int n)
{
    return (n & (n - 1)) == 0;
}

// Doubles of the widened tables of n.
std::size_t wide_entries(int n)
{
    return power_of_two(n) && n >= 16 ? static_cast<std::size_t>(n) - 8 : 0;
}

// The twiddles of the power of two n into p: the float tables built in
// scratch (released again), the widened ones from them.  False when the
// scratch cannot be had.
bool fill_twiddles(fht_plan *p, int n, simd_kind kind)
{
    p->twiddles = fht_pow2_stage_layout(nullptr, nullptr, 0);
    if (n < 8)
        return true;
    float *cos_table = scratch_floats(n / 2);
    if (!cos_table)
        return false;
    float *sin_table = cos_table + n / 4;
    fht_fill_tables(cos_table, sin_table, n, library_pi_f(), kind);
    p->twiddles = fht_pow2_stage_layout(cos_table, sin_table, n);
    p->twiddles.cos_table = nullptr;
    p->twiddles.sin_table = nullptr;
    if (n >= 16) {
        double *wide = reinterpret_cast<double *>(p + 1);
        fht_fill_wide(wide, n, cos_table, sin_table);
        p->twiddles.wide = wide;
    }
    std::free(cos_table);
    return true;
}

} // namespace

std::size_t fht_plan_block_bytes(int n)
{
    const std::size_t wide = wide_entries(n);
    if (wide > (SIZE_MAX - sizeof(fht_plan)) / sizeof(double))
        return 0;
    return sizeof(fht_plan) + wide * sizeof(double);
}

fht_plan *fht_plan_new_kind(int n, simd_kind kind)
{
    if (n < 0)
        return nullptr;
    const std::size_t bytes = fht_plan_block_bytes(n);
    fht_plan *p = bytes ? static_cast<fht_plan *>(std::malloc(bytes)) : nullptr;
    if (!p)
        return nullptr;
    p->n = n;
    p->kind = kind;
    p->any = nullptr;
    if (power_of_two(n)) {
        if (fill_twiddles(p, n, kind))
            return p;
    } else {
        p->any = fht_any_prepare(n, kind);
        if (p->any)
            return p;
    }
    std::free(p);
    return nullptr;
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
        return fht_any_run(data, plan->any);
    fht_pow2_run(data, plan->n, plan->twiddles, plan->kind);
    return 0;
}

void fht_plan_free(fht_plan *plan)
{
    if (!plan)
        return;
    fht_any_release(plan->any);
    std::free(plan);
}
