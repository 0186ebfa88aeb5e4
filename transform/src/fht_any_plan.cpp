// fht_any_plan.cpp - what a plan keeps for a count that is not a power of
// two.  For now only the count and the kernel kind: every run is the
// any-count transform of fht, with its own scratch.
#include "drivers.h"

#include <cstdlib>

struct fht_any_plan {
    int n;
    simd_kind kind;
};

fht_any_plan *fht_any_plan_new(int n, simd_kind kind)
{
    fht_any_plan *p = static_cast<fht_any_plan *>(std::malloc(sizeof(fht_any_plan)));
    if (!p)
        return nullptr;
    p->n = n;
    p->kind = kind;
    return p;
}

int fht_any_plan_run(float *data, const fht_any_plan *p)
{
    return fht_any_kind(data, p->n, p->kind);
}

void fht_any_plan_free(fht_any_plan *p)
{
    std::free(p);
}
