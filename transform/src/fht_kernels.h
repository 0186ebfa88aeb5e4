// fht_kernels.h - the inner loops of the radix-2 transform, shared between
// its driver and the vector kernels.
#ifndef VELKOR_FHT_KERNELS_H
#define VELKOR_FHT_KERNELS_H

#include "simd_level.h"

// The radix-2 transform with the kernels of the given kind (n = 0 or a power
// of two); fht_pow2 passes the CPU's best kind, the tests each kind.
int fht_pow2_kind(float *data, int n, simd_kind kind);

// One general stage of half-length h (h >= 8) over the blocks of x[0 .. len),
// the twiddles of butterfly k at fht_table_pos(k, h) of each table.
void fht_stage_avx2(float *x, int len, int h, const float *cos_table, const float *sin_table);

// The passes of length 2 and 4 and the stage h = 4 on each group of eight of
// x[0 .. len), len a multiple of 64; c1, s1 the twiddles of pi_f/4, c2, s2
// those of pi_f/2.
void fht_first_stages_avx2(float *x, int len, float c1, float s1, float c2, float s2);

// The bit-reversed reordering fused with the passes of length 2 and 4 and
// the stage h = 4, for 64 <= n (a power of two): the groups of eight are
// formed in registers straight from the tiles they are gathered from.
void fht_reverse_first_stages_avx2(float *x, int n, float c1, float s1, float c2, float s2);

#endif
