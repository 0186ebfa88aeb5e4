// fht_kernels.h - the radix-2 transform's driver by kernel kind, shared with
// the tests.
#ifndef VELKOR_FHT_KERNELS_H
#define VELKOR_FHT_KERNELS_H

#include "simd.h"

// The radix-2 transform with the kernels of the given kind (n = 0 or a power
// of two); fht_pow2 passes the CPU's best kind, the tests each kind.
int fht_pow2_kind(float *data, int n, simd_kind kind);

#endif
