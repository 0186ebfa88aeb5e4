// drivers.h - the routines the exported ones are built from, shared inside
// the library and with its tests: each transform path, those that run
// kernels taking the kernel kind as an argument (the exported routines pass
// the CPU's best kind, the tests each kind; every kind gives the same bits).
#ifndef VELKOR_DRIVERS_H
#define VELKOR_DRIVERS_H

#include "simd.h"

#include <cstddef>
#include <cstdint>

// --- fht (fht.cpp chooses the path for the count) -------------------------

// The radix-2 transform for n = 0 or a power of two; status 0 or -1.
int fht_pow2(float *data, int n);

// fht_pow2 with the kernels of the given kind.
int fht_pow2_kind(float *data, int n, simd_kind kind);

// The transform for any n >= 1 that is not a power of two; status 0 or -1
// (scratch memory unavailable, array untouched).
int fht_any(float *data, int n);

// fht_any with the complex passes of the given kind.
int fht_any_kind(float *data, int n, simd_kind kind);

// The bytes of the one scratch block fht_any takes for n (n < 1: 0), from
// the same layout the call takes it by; UINT64_MAX when they would not fit
// in a size_t (the call then returns -1).
std::uint64_t fht_any_scratch(int n);

// The transform for a prime n > 2 by Rader's permutation (fht_prime.cpp);
// status 0 or -1 as fht_any.
int fht_prime(float *data, std::size_t n, simd_kind kind);

// The transform for an odd n > 1 without prime factors above
// cfft_max_prime (fht_odd.cpp); status 0 or -1 as fht_any.
int fht_odd(float *data, std::size_t n, simd_kind kind);

// Whether Rader's convolution of this length is cyclic, rather than
// zero-padded to a length of factors 2, 3 and 5: a pass of a prime radix
// above 5 sums every one of its inputs into each output, so its cost per
// entry grows with the radix, and the passes take no factor above
// CYCLIC_RADIX_MAX in a cyclic convolution.
const std::size_t CYCLIC_RADIX_MAX = 13;
bool rader_cyclic(std::size_t length);

// The smallest primitive root of the odd prime n < 2^31, which fht_prime
// permutes the samples by.
std::uint64_t primitive_root(std::uint64_t n);

// b^e mod n for n < 2^32.
std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t n);

// The tables of fht_prime for n, made once and kept (null when memory
// cannot be had), for runs that take only their work space: the same bits
// as fht_prime, status 0 or -1.  Never changed by a run.
struct prime_prepared;
prime_prepared *fht_prime_prepare(std::size_t n, simd_kind kind);
int fht_prime_run(float *data, const prime_prepared *r);
void fht_prime_release(prime_prepared *r);

// The same for fht_odd: the roots and every level's split tables.
struct odd_prepared;
odd_prepared *fht_odd_prepare(std::size_t n, simd_kind kind);
int fht_odd_run(float *data, const odd_prepared *r);
void fht_odd_release(odd_prepared *r);

// The transform for n = P Q, P a prime above cfft_max_prime and Q > 1 a
// count S without prime factors above cfft_max_prime, a second such prime
// R, S R, or S P (fht_any.cpp's columns_fit), by Good and Thomas's index
// maps (Cooley and Tukey's where P divides Q): Q real columns of length P,
// each by fht_prime's real convolution (its tables made once for all of
// them), then transforms of length Q across them (fht_prime.cpp); status 0
// or -1 as fht_any.  With its tables made once and kept, as
// fht_prime_prepare.
int fht_prime_columns(float *data, std::size_t n, std::size_t prime, simd_kind kind);
struct columns_prepared;
columns_prepared *fht_prime_columns_prepare(std::size_t n, std::size_t prime, simd_kind kind);
int fht_prime_columns_run(float *data, const columns_prepared *r);
void fht_prime_columns_release(columns_prepared *r);
std::uint64_t fht_prime_columns_scratch(std::size_t n, std::size_t prime);

// The scratch of fht_prime and fht_odd for n, as fht_any_scratch.
std::uint64_t fht_prime_scratch(std::size_t n);
std::uint64_t fht_odd_scratch(std::size_t n);

// --- plans (fht_plan.h holds the record) ------------------------------------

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

// The radix-2 transform with its twiddles already at hand: no memory from
// the heap.  fht_pow2_kind and a plan's runs come here.
void fht_pow2_run(float *data, int n, const fht_pow2_twiddles &t, simd_kind kind);

// The tables of the transform of a count n >= 1 that is not a power of two
// (roots, the convolution kernel's spectrum, Rader's permutation), made once
// (null when memory cannot be had) and kept for runs that take only their
// work space: the same bits as fht_any, status 0 or -1.  Never changed by
// a run, so runs may share it.  A plan (fht_plan.h) holds one.
struct any_prepared;
any_prepared *fht_any_prepare(int n, simd_kind kind);
int fht_any_run(float *data, const any_prepared *r);
// Releases r and all it holds; null does nothing.
void fht_any_release(any_prepared *r);

// --- dht --------------------------------------------------------------------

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

// --- the routines on fht ----------------------------------------------------

// What is made of a Hartley spectrum h: one output a, or two, a and b.
using spectrum_form = void (*)(const float *h, float *a, float *b, int n);

// The Hartley spectrum of x[0 .. n) formed in a scratch copy (so that a or b
// may be x), divided by n when normalise is set, handed to form, and the
// copy released (form_of_transformed_copy.cpp).  Nothing happens for n < 1.
// Status 0, -1 when the copy cannot be had, or fht's own status; the
// outputs untouched on failure.
int form_of_transformed_copy(const float *x, int n, bool normalise, spectrum_form form, float *a,
                             float *b);

#endif
