// fht_kernels.h - the radix-2 transform's driver by kernel kind, shared with
// the tests.
#ifndef VELKOR_FHT_KERNELS_H
#define VELKOR_FHT_KERNELS_H

#include "simd.h"

// The radix-2 transform with the kernels of the given kind (n = 0 or a power
// of two); fht_pow2 passes the CPU's best kind, the tests each kind.
int fht_pow2_kind(float *data, int n, simd_kind kind);

// The twiddles a radix-2 run reads: those of pi_f/4 and pi_f/2 for the
// first stages (n >= 8), and the general stages' either in the stage
// layout or, where wide is set, widened in butterfly order (fht_tables.h).
struct fht_pow2_twiddles {
    float c1, s1, c2, s2;
    const float *cos_table;
    const float *sin_table;
    const double *wide;
};

// The twiddles of n from tables in the stage layout (null for n < 4).
fht_pow2_twiddles fht_pow2_stage_layout(const float *cos_table, const float *sin_table, int n);

// The same transform with its twiddles already at hand: no memory from the
// heap.  A plan's runs come here.
void fht_pow2_run(float *data, int n, const fht_pow2_twiddles &t, simd_kind kind);

#endif
