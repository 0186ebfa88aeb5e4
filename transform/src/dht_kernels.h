// dht_kernels.h - the direct transform's driver and its vector rows, shared
// with the tests.
#ifndef VELKOR_DHT_KERNELS_H
#define VELKOR_DHT_KERNELS_H

#include "simd_level.h"

#include <climits> // defines __GLIBC__ with the GNU C library

// The direct transform with the rows of the given kind (n >= 0).
int dht_kind(float *data, int n, simd_kind kind);

// Output elements i0 .. i0 + 3 of the direct transform of x[0 .. n) with
// angle step w into out[0 .. 3].
void dht_rows_avx2(const float *x, int n, float w, int i0, float *out);

// The same for the eight rows i0 .. i0 + 7, two sets of lanes side by side.
void dht_rows8_avx2(const float *x, int n, float w, int i0, float *out);

// sin t + cos t of count angles t (t and cas may be the same array), each
// sine and cosine the C library's value.
void dht_cas_avx2(const double *t, double *cas, int count);

// The direct transform of x[0 .. n) (0 < n < 2^29) into out[0 .. n), each
// distinct term value computed once (dht_sweep.cpp); false, with nothing
// written and nothing held, when its scratch memory cannot be had.
bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind);

// The sines and cosines of four angles as the vector rows take them (the C
// library's where the fast evaluation cannot decide); for the tests.
void dht_sincos_avx2(const double *t, double *sin_out, double *cos_out);

// The vector rows are checked against glibc's sine and cosine only; other
// C libraries may round a few values otherwise, so they keep the plain rows.
#if VELKOR_HAVE_AVX2 && defined(__GLIBC__)
#define VELKOR_HAVE_DHT_AVX2 1
#else
#define VELKOR_HAVE_DHT_AVX2 0
#endif

#endif
