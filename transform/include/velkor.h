/* velkor.h - the Velkor transform library: fast and direct Hartley
 * transforms, amplitude and phase spectra, and conversions between the
 * Hartley spectrum and the discrete Fourier transform.
 *
 * Every routine works on arrays of 32-bit floats that the caller owns,
 * passed as pointer and count, arrays first and the int count N last.
 * Inputs are only read; outputs are written element by element and need not
 * be cleared.  No routine keeps state between calls; scratch memory comes
 * from the heap and is released before the call returns.  The one thing
 * kept is what a caller asks to keep: a plan (fht_plan_new), for
 * transforming many arrays of one count.
 *
 * Conventions:
 *   Hartley spectrum   H[k] = sum_n x[n] * (cos(2 pi k n / N) + sin(2 pi k n / N)),
 *                      unnormalised: transforming twice gives N times x.
 *   Fourier transform  F[k] = sum_n x[n] * exp(-2 pi i k n / N), so
 *                      Re F[k] = (H[k] + H[N-k]) / 2, Im F[k] = (H[N-k] - H[k]) / 2.
 *   Status codes       0 on success, -1 when scratch memory cannot be had
 *                      (by the routine itself or inside fht).  Counts below
 *                      a routine's range touch nothing: fht and dht return
 *                      -1 for N < 0; spectr_har, argument_har, furie_har and
 *                      furie_inv return 0 for N < 1.  Each routine below
 *                      says which it is.
 *
 * Counts outside a routine's contract never touch memory outside the N
 * elements and never crash.
 *
 * Every routine is also declared under a name with the prefix velkor_
 * (velkor_fht, velkor_spectr_har, ...), for programs in which a plain name
 * (argument, har, spectr) would clash with their own: define
 * VELKOR_NO_PLAIN_NAMES before including this header and it declares the
 * prefixed names only.  The library exports both.
 */
#ifndef VELKOR_H
#define VELKOR_H

/* This header's release; the build takes its version from these lines. */
#define VELKOR_VERSION_MAJOR 0
#define VELKOR_VERSION_MINOR 1
#define VELKOR_VERSION_PATCH 0

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VELKOR_BUILD)
#define VELKOR_API __declspec(dllexport)
#else
#define VELKOR_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define VELKOR_API __attribute__((visibility("default")))
#else
#define VELKOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A plan for fht_plan_run: everything a transform of one count needs that
 * does not depend on the samples.  Opaque; made by fht_plan_new. */
typedef struct velkor_fht_plan velkor_fht_plan;

#ifndef VELKOR_NO_PLAIN_NAMES

/* Fast Hartley transform, in place, any N >= 0, in time O(N log N).
 * Unnormalised: data becomes H, and a second call gives N times the input
 * (norm_data divides it back).
 * N = 0 or a power of two up to 2^30: the radix-2 transform in single
 * precision, its results fixed to the bit, with two scratch tables of N/4
 * floats per call in one block (2 N bytes: 2 KB for 2^10, 2 MB for 2^20;
 * none below 4) and nothing else from the heap.  Any other N >= 1: through
 * Fourier transforms in double precision, each result rounded once to float
 * (within 3e-7 of the largest |H[k]|), with one scratch block per call:
 * without prime factors above 61, at most 16 N bytes (about 8 N for large
 * N); a prime N, at most 40 N (the prime 999983: 36 MB); other counts with
 * a prime factor above 61, at most 160 N; and below 65536 samples, up to
 * 1.1 MB of tables besides (the prime 32411: 2.2 MB in all).  Status -1
 * when scratch memory cannot be had, the array untouched;
 * N < 0: nothing touched, status -1. */
VELKOR_API int fht(float *data, int n);

/* Direct (quadratic-time) Hartley transform, in place, any N >= 0; single
 * precision angles, so less accurate than fht for large N.  Unnormalised,
 * as fht.  Scratch per call: the N results (4 N bytes), and from N = 32 on
 * one more block of 4 N bytes + 416 KB (4096 samples: 448 KB in all,
 * 65536: 928 KB).  Status -1 when its scratch array cannot be had, the
 * array untouched.  N < 0: nothing touched, status -1. */
VELKOR_API int dht(float *data, int n);

/* Divides each of the N elements by N, in place (after a second fht, it
 * gives the samples back).  N <= 0: nothing. */
VELKOR_API void norm_data(float *data, int n);

/* Amplitude spectrum |F[k]| of a Hartley spectrum h into a (not overlapping
 * h), not divided by N: a[0] = |h[0]|, a[k] = sqrt((h[k]^2 + h[N-k]^2) / 2).
 * N < 1: nothing written. */
VELKOR_API void spectr(const float *h, float *a, int n);

/* Phase spectrum atan(Im F[k] / Re F[k]) of a Hartley spectrum h into p (not
 * overlapping h); p[0] = +0 and +pi/2 where Re F[k] is zero or not a number.
 * The one-argument arc tangent: phases fold into -pi/2 .. pi/2, so a
 * coefficient with a negative real part gets the phase of its negation.
 * N < 1: nothing written. */
VELKOR_API void argument(const float *h, float *p, int n);

/* Amplitude spectrum of raw samples x divided by N, into a (which may be x):
 * spectr of fht(x) / N, that is |F[k]| / N, x unchanged.  Status 0, or -1
 * when scratch memory cannot be had (in fht too), a untouched.
 * Any N >= 1, through fht; N < 1: nothing written, status 0. */
VELKOR_API int spectr_har(const float *x, float *a, int n);

/* Phase spectrum of raw samples x into p (which may be x): argument of
 * fht(x) / N, the same phases as argument gives, x unchanged.  Status as
 * spectr_har.  Any N >= 1, through fht; N < 1: nothing written, status 0. */
VELKOR_API int argument_har(const float *x, float *p, int n);

/* Real and imaginary parts r, i of the Fourier transform from a Hartley
 * spectrum h (h overlapping neither), not divided by N: r[k] = Re F[k] =
 * (h[k] + h[N-k]) / 2, i[k] = Im F[k] = (h[N-k] - h[k]) / 2, i[0] = +0.
 * N < 1: nothing written. */
VELKOR_API void furie(const float *h, float *r, float *i, int n);

/* Real and imaginary parts of the Fourier transform of raw samples x, not
 * divided by N: furie of fht(x); r or i may be x, x is unchanged.  Status
 * as spectr_har, r and i untouched on failure.  Any N >= 1, through fht;
 * N < 1: nothing written, status 0. */
VELKOR_API int furie_har(const float *x, float *r, float *i, int n);

/* Hartley spectrum h from real and imaginary parts (h may be r or i), the
 * inverse of furie: h[0] = r[0], h[k] = r[k] - i[k]; i[0] is not read.
 * N < 1: nothing written. */
VELKOR_API void har(float *h, const float *r, const float *i, int n);

/* N times the signal whose Fourier transform has parts r and i, through the
 * Hartley spectrum and fht (out may be r or i): not divided by N, so
 * norm_data(out, n) gives the signal.  The status is fht's; when it fails
 * out holds the Hartley spectrum har writes.  Any N >= 1; N < 1: nothing
 * written, status 0. */
VELKOR_API int furie_inv(float *out, const float *r, const float *i, int n);

typedef velkor_fht_plan fht_plan;

/* A plan for transforming many arrays of n samples with fht_plan_run, for
 * any n >= 0: NULL when n < 0 or memory cannot be had.  The plan is never
 * changed by a run, so many threads may run one plan at once, each on an
 * array of its own.  Memory it holds: for a power of two from 16 on one
 * block of 8 N bytes (the twiddles in double, in the order the butterflies
 * read them: 8 KB for 2^10, 8 MB for 2^20), and while it is made 2 N bytes
 * of scratch besides; below 16 under 100 bytes; for every other count the
 * tables fht would build again on every call (the roots of unity, and
 * where the count has a prime factor above 61 the convolution kernel's
 * spectrum and the prime's permutation), part of the scratch fht takes at
 * that count and no more, and while it is made the rest of that scratch
 * besides; and for an even count the twiddles fht forms on every call
 * from those roots, kept formed where they come to at most 3 MB: the last
 * step's (4 N bytes), and where the transform of N / 2 values is split
 * into rows and columns (N / 2 above 32768 without a prime factor above
 * 61) the rows' (under 8 N bytes more).  A run of such a count takes the
 * rest: fht's scratch less the plan's tables. */
VELKOR_API fht_plan *fht_plan_new(int n);

/* fht(data, n) for the plan's n: the same bits, in place.  A power of two
 * takes no memory from the heap; any other count takes fht's scratch less
 * the tables the plan holds.  Status 0, or -1 when scratch memory cannot be had (or plan is
 * NULL), the array then untouched. */
VELKOR_API int fht_plan_run(float *data, const fht_plan *plan);

/* Releases a plan and all it holds; NULL does nothing. */
VELKOR_API void fht_plan_free(fht_plan *plan);

#endif /* VELKOR_NO_PLAIN_NAMES */

/* The same routines under prefixed names (the header's first comment). */
VELKOR_API int velkor_fht(float *data, int n);
VELKOR_API int velkor_dht(float *data, int n);
VELKOR_API void velkor_norm_data(float *data, int n);
VELKOR_API void velkor_spectr(const float *h, float *a, int n);
VELKOR_API void velkor_argument(const float *h, float *p, int n);
VELKOR_API int velkor_spectr_har(const float *x, float *a, int n);
VELKOR_API int velkor_argument_har(const float *x, float *p, int n);
VELKOR_API void velkor_furie(const float *h, float *r, float *i, int n);
VELKOR_API int velkor_furie_har(const float *x, float *r, float *i, int n);
VELKOR_API void velkor_har(float *h, const float *r, const float *i, int n);
VELKOR_API int velkor_furie_inv(float *out, const float *r, const float *i, int n);
VELKOR_API velkor_fht_plan *velkor_fht_plan_new(int n);
VELKOR_API int velkor_fht_plan_run(float *data, const velkor_fht_plan *plan);
VELKOR_API void velkor_fht_plan_free(velkor_fht_plan *plan);

#ifdef __cplusplus
}
#endif

#endif /* VELKOR_H */
