// reference.h - plain transcriptions of fht and dht, kept in the tests as
// the standard the optimised library must match bit for bit.
#ifndef VELKOR_REFERENCE_H
#define VELKOR_REFERENCE_H

// The radix-2 transform, n = 0 or a power of two; 0, or -1 without memory.
int reference_fht(float *data, int n);

// Its tables: entry k - 1 = f(cos), f(sin) of 2 pi_f k / n from libm.
void reference_fht_tables(float *cos_table, float *sin_table, int n, float pi_f);

// The direct transform, n >= 0.
int reference_dht(float *data, int n);

#endif
