// dht_kernels.h - the direct transform's driver, its sweep and the vector
// sine and cosine, shared with the tests.
#ifndef VELKOR_DHT_KERNELS_H
#define VELKOR_DHT_KERNELS_H

#include "simd.h"

// The direct transform with the rows of the given kind (n >= 0).
int dht_kind(float *data, int n, simd_kind kind);

// How the sweep lays out its blocks of products (dht_sweep.cpp): the length
// of its table of term values (at least 8), from which spacing of the
// floats near a block's angles, in units of the angle step w, the table is
// indexed by angle rather than by product, and from which spacing every
// angle of a block is taken rather than those of its terms.  Every shape
// gives the same bits; dht takes DHT_SWEEP_SHAPE, the tests others too.
// The products' angles are formed from the products themselves while the
// table is indexed by product, exactly so below 2^53: an angle_from above 1
// is for counts below 2^26 only.
struct dht_sweep_shape {
    int table;
    double angle_from;
    double dense_from;
};
const dht_sweep_shape DHT_SWEEP_SHAPE = {32768, 1.0, 4.0};

// The direct transform of x[0 .. n) (2 <= n < 2^29) into out[0 .. n), each
// distinct term value computed once (dht_sweep.cpp); false, with nothing
// written and nothing held, when its scratch memory cannot be had.
bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind,
               const dht_sweep_shape &shape);

// The sines and cosines of four angles as the vector rows take them (the C
// library's where the fast evaluation cannot decide); for the tests.
void dht_sincos_avx2(const double *t, double *sin_out, double *cos_out);

#endif
