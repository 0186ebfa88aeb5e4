// velkor_names.cpp - every exported routine under its velkor_ name as well,
// each the plain routine itself.
#include "velkor.h"

// Each wrapper passes its arguments on unchanged and hands back the status or plan pointer it
// gets, with no checks or state of its own. Ranges, aliasing rules and failure codes are therefore
// those of the routine called. A plan from velkor_fht_plan_new goes to velkor_fht_plan_run, which
// takes it as const, and at the end to velkor_fht_plan_free.
int velkor_fht(float *data, int n)
{
    return fht(data, n);
}

int velkor_dht(float *data, int n)
{
    return dht(data, n);
}

void velkor_norm_data(float *data, int n)
{
    norm_data(data, n);
}

void velkor_spectr(const float *h, float *a, int n)
{
    spectr(h, a, n);
}

void velkor_argument(const float *h, float *p, int n)
{
    argument(h, p, n);
}

int velkor_spectr_har(const float *x, float *a, int n)
{
    return spectr_har(x, a, n);
}

int velkor_argument_har(const float *x, float *p, int n)
{
    return argument_har(x, p, n);
}

void velkor_furie(const float *h, float *r, float *i, int n)
{
    furie(h, r, i, n);
}

int velkor_furie_har(const float *x, float *r, float *i, int n)
{
    return furie_har(x, r, i, n);
}

void velkor_har(float *h, const float *r, const float *i, int n)
{
    har(h, r, i, n);
}

// As in velkor_har the output comes first, while the forward routines take their input first.
int velkor_furie_inv(float *out, const float *r, const float *i, int n)
{
    return furie_inv(out, r, i, n);
}

velkor_fht_plan *velkor_fht_plan_new(int n)
{
    return fht_plan_new(n);
}

int velkor_fht_plan_run(float *data, const velkor_fht_plan *plan)
{
    return fht_plan_run(data, plan);
}

void velkor_fht_plan_free(velkor_fht_plan *plan)
{
    fht_plan_free(plan);
}
