// fht_kernels.h - the radix-2 transform's driver by kernel kind, shared with
// the tests.
#ifndef VELKOR_FHT_KERNELS_H
#define VELKOR_FHT_KERNELS_H

#include "simd.h"

// The radix-2 transform with the kernels of the given kind (n = 0 or a power
// of two); fht_pow2 passes the CPU's best kind, the tests each kind.
int fht_pow2_kind(float *data, int n, simd_kind kind);

// The same transform with both tables already built (fht_tables.h; null
// for n < 4): no memory from the heap.  A plan's runs come here.
void fht_pow2_run(float *data, int n, const float *cos_table, const float *sin_table,
                  simd_kind kind);

#endif
