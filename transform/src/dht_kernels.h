// dht_kernels.h - the direct transform's driver, its sweep and the vector
// sine and cosine, shared with the tests.
#ifndef VELKOR_DHT_KERNELS_H
#define VELKOR_DHT_KERNELS_H

#include "simd.h"

// The direct transform with the rows of the given kind (n >= 0).
int dht_kind(float *data, int n, simd_kind kind);

// The direct transform of x[0 .. n) (0 < n < 2^29) into out[0 .. n), each
// distinct term value computed once (dht_sweep.cpp), the rows from
// bucket_from on waiting in buckets (any bucket_from >= 0 gives the same
// bits; dht passes DHT_BUCKET_FROM, the tests others); false, with nothing
// written and nothing held, when its scratch memory cannot be had.
bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind, int bucket_from);

// From this row on the sweep's rows have a term in at most one block of
// products in four, and wait in buckets.
const int DHT_BUCKET_FROM = 4 * 8192;

// The sines and cosines of four angles as the vector rows take them (the C
// library's where the fast evaluation cannot decide); for the tests.
void dht_sincos_avx2(const double *t, double *sin_out, double *cos_out);

#endif
