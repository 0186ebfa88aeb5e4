// fht_internal.h - the two transform paths behind the exported fht, shared
// inside the library only.
#ifndef VELKOR_FHT_INTERNAL_H
#define VELKOR_FHT_INTERNAL_H

#include "simd.h"

#include <cstddef>

// The radix-2 transform for n = 0 or a power of two; status 0 or -1.
int fht_pow2(float *data, int n);

// The transform for any n >= 1 that is not a power of two; status 0 or -1
// (scratch memory unavailable, array untouched).
int fht_any(float *data, int n);

// fht_any with the complex passes of the given kind; every kind gives the
// same bits.
int fht_any_kind(float *data, int n, simd_kind kind);

// The transform for a prime n > 2 by Rader's permutation (fht_prime.cpp);
// status 0 or -1 as fht_any.
int fht_prime(float *data, std::size_t n, simd_kind kind);

// The transform for an odd n > 1 without prime factors above
// cfft_max_prime (fht_odd.cpp); status 0 or -1 as fht_any.
int fht_odd(float *data, std::size_t n, simd_kind kind);

// What a plan (fht_plan.h) keeps for a count n >= 1 that is not a power of
// two, made once (null when memory cannot be had), run on many arrays, from
// many threads at once, and never changed by a run (fht_any_plan.cpp).  A
// run gives fht_any's bits and status.
struct fht_any_plan;
fht_any_plan *fht_any_plan_new(int n, simd_kind kind);
int fht_any_plan_run(float *data, const fht_any_plan *p);
// Releases p and all it holds; null does nothing.
void fht_any_plan_free(fht_any_plan *p);

#endif
