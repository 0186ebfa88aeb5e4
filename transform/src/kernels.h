// kernels.h - the one place the transform drivers find their inner loops: a
// set of kernels for each simd_kind.  A driver asks for the set of its kind
// once per call and never tests the kind itself; a new kernel is a new
// field here, with a portable entry and, where there is one, a vector entry.
#ifndef VELKOR_KERNELS_H
#define VELKOR_KERNELS_H

#include "simd.h"

#include <cstddef>
#include <cstdint>

struct fht_table_run;
struct cpx;
struct root_gen;

struct kernel_set {
    // Radix-2 transform: the cosine and sine table entries of one run
    // (fht_tables.h).
    void (*table_run)(const fht_table_run &run);
    // Its head, the positions 0 .. min(n/4, FHT_TABLE_HEAD) - 1 of both
    // tables (n >= 4), margin as in a run's; the vector kernel in one
    // sweep.
    void (*table_head)(float *cos_table, float *sin_table, int n, float pi_f, std::uint64_t margin);
    // The passes of length 2 and 4 and the stage h = 4 on each group of
    // eight of x[0 .. len), len a multiple of 8; c1, s1 the twiddles of
    // pi_f/4, c2, s2 those of pi_f/2.
    void (*first_stages)(float *x, int len, float c1, float s1, float c2, float s2);
    // The bit-reversed reordering of x[0 .. n) (n >= 64, a power of two)
    // and then the same passes on the whole array; the vector kernel forms
    // each group of eight in registers straight from the tile it is
    // gathered from, in one sweep.
    void (*reverse_first_stages)(float *x, int n, float c1, float s1, float c2, float s2);
    // One general stage of half-length h (h >= 8) over the blocks of
    // x[0 .. len), the twiddles of butterfly k at fht_table_pos(k, h).
    void (*stage)(float *x, int len, int h, const float *cos_table, const float *sin_table);
    // The same stage with its twiddles widened, in butterfly order: stage
    // h's part of a plan's table (fht_tables.h).
    void (*stage_wide)(float *x, int len, int h, const double *twiddles);
    // The stages h and 2h (h >= 16) over the blocks of x[0 .. len), len a
    // multiple of 4h, with the same results as the two stages one after
    // the other; the vector kernels take both in one sweep.
    void (*stage_pair)(float *x, int len, int h, const float *cos_table, const float *sin_table);
    // The same with a plan's widened twiddles, stage h's part (stage 2h's
    // follows it).
    void (*stage_pair_wide)(float *x, int len, int h, const double *twiddles);

    // Direct transform: output elements i0 .. i0 + 3 (rows4) or i0 .. i0 + 7
    // (rows8) of the transform of x[0 .. n) with angle step w into out[0 ..],
    // for n < 2^29.
    void (*dht_rows4)(const float *x, int n, float w, int i0, float *out);
    void (*dht_rows8)(const float *x, int n, float w, int i0, float *out);
    // sin t + cos t of count angles t (t and cas may be the same array), each
    // sine and cosine the C library's value.
    void (*dht_cas)(const double *t, double *cas, int count);

    // Complex transform of the other counts (cfft.h): one pass of radix p
    // (2, 3, 4, 5 or an odd prime up to cfft_max_prime) of a transform of
    // order n at stride s over m butterflies, from x into y.
    void (*cfft_pass)(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                      std::size_t m, std::size_t p);
    // The same pass over b >= 1 transforms of order n interleaved, entry e
    // of transform c at e b + c; each value gets the bits it would alone.
    void (*cfft_pass_interleaved)(const cpx *x, cpx *y, const cpx *roots, std::size_t n,
                                  std::size_t s, std::size_t m, std::size_t p, std::size_t b);
    // The odd split's sums for ODD_COLUMNS neighbouring columns of one
    // level of length p m, from its input y as doubles or as floats
    // (cfft_passes.h says what out holds).
    void (*odd_sums)(const double *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out);
    void (*odd_sums_float)(const float *y, std::size_t m, std::size_t p, const cpx *w_ab,
                           double *out);
    // The same sums for one column, across its outputs, from its u and v
    // as the parts of uv[r]; out[t - 1] = {re[t], im[t]}
    // (cfft_passes.h says what the tables and outputs hold).
    void (*odd_sums_across)(const cpx *uv, double a0, std::size_t half, const cpx *w_ab, cpx *out);
    // The same for columns (fewer than ODD_COLUMNS) columns at once, the
    // roots read from wp (w_p^(k mod p) at wp[k], k < 2 p) by their exponent
    // rather than from a table.
    void (*odd_sums_gathered)(const cpx *uv, std::size_t columns, std::size_t half, const cpx *wp,
                              std::size_t p, const root_gen *g, std::size_t twist,
                              std::size_t first, cpx *z, std::size_t at_j);
    // values[q k1 + k2] = x[2j] + i x[2j + 1], j = k1 + p k2, for k1 <
    // rows and k2 < q: paired samples in the split order of p rows of q
    // (cfft.h; p = 1: natural order), the first rows rows of them.
    void (*widen_pairs)(cpx *values, const float *x, std::size_t p, std::size_t rows,
                        std::size_t q);
    // out[k] = exp(-2 pi i k step / order) for k < count, from g (of that
    // order): a pass's table of roots.
    void (*cfft_roots)(cpx *out, std::size_t count, const root_gen *g, std::size_t step);
    // out[k] = exp(-2 pi i r / n) for r = k stride, k < count, then
    // out[count + k] for r = k stride2, k < count2 (each r < n): unit_root
    // (cfft.h) of the angle 2 pi (r / n).  Two runs, for root_gen's two
    // tables in one call.
    void (*cfft_unit_roots)(cpx *out, std::size_t count, std::size_t stride, std::size_t count2,
                            std::size_t stride2, std::size_t n);
    // y[j] = x[j] exp(-2 pi i j stride / order) for j < count, the roots
    // from g (of that order), or from kept where it is set (those roots as
    // cfft_roots forms them, the same bits); y may be x.
    void (*cfft_twiddle)(cpx *y, const cpx *x, std::size_t count, const root_gen *g,
                         std::size_t stride, const cpx *kept);
    // The Hartley spectrum data[0 .. n) of n = 2 len samples from the
    // transform f of their pairs x[2j] + i x[2j + 1]; g has order n, and
    // kept, where set, holds its roots 0 .. len / 2 as cfft_roots forms
    // them with step 1, read instead of forming them.
    void (*hartley_pairs)(const cpx *f, float *data, std::size_t n, std::size_t len,
                          const root_gen *g, const cpx *kept);
    // Rader's spectrum product (fht_prime.cpp): za and zk the half-length
    // transforms of the packed samples and kernel, in the split order of p
    // by q columns (h = p q); za becomes the conjugate of the half-length
    // spectrum of the packed product.  g has order 2 h.
    void (*rader_products)(cpx *za, const cpx *zk, std::size_t p, std::size_t q, const root_gen *g);
    // Rader's permutation (fht_prime.cpp): powers[e] = g^e mod n for e <
    // count, g < n < 2^31.
    void (*rader_powers)(std::uint32_t *powers, std::uint64_t g, std::uint64_t n,
                         std::size_t count);
    // Rader's kernel (fht_prime.cpp): entries e and e + half (e < half) of
    // the packed real sequence packed (even entries real parts, odd ones
    // imaginary) set to Re w - Im w and Re w + Im w, w = root_at(g,
    // powers[e]): the cas values at g^e and at its negative g^(e + half).
    void (*rader_cas)(cpx *packed, const std::uint32_t *powers, std::size_t half,
                      const root_gen *g);
};

// The kernels of the given kind; the portable ones for a kind this build
// cannot run.
const kernel_set &kernels_of(simd_kind kind);

// The kernels themselves, for the table in simd_level.cpp.
void fht_table_run_portable(const fht_table_run &run);
void fht_table_head_portable(float *cos_table, float *sin_table, int n, float pi_f,
                             std::uint64_t margin);
void fht_first_stages_portable(float *x, int len, float c1, float s1, float c2, float s2);
void fht_reverse_first_stages_portable(float *x, int n, float c1, float s1, float c2, float s2);
void fht_stage_portable(float *x, int len, int h, const float *cos_table, const float *sin_table);
void fht_stage_wide_portable(float *x, int len, int h, const double *twiddles);
void fht_stage_pair_portable(float *x, int len, int h, const float *cos_table,
                             const float *sin_table);
void fht_stage_pair_wide_portable(float *x, int len, int h, const double *twiddles);
void dht_rows4_portable(const float *x, int n, float w, int i0, float *out);
void dht_rows8_portable(const float *x, int n, float w, int i0, float *out);
void dht_cas_portable(const double *t, double *cas, int count);
void cfft_pass_portable(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                        std::size_t m, std::size_t p);
void cfft_pass_interleaved_portable(const cpx *x, cpx *y, const cpx *roots, std::size_t n,
                                    std::size_t s, std::size_t m, std::size_t p, std::size_t b);
void cfft_widen_pairs_portable(cpx *values, const float *x, std::size_t p, std::size_t rows,
                               std::size_t q);
void odd_sums_portable(const double *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out);
void odd_sums_float_portable(const float *y, std::size_t m, std::size_t p, const cpx *w_ab,
                             double *out);
void odd_sums_across_portable(const cpx *uv, double a0, std::size_t half, const cpx *w_ab,
                              cpx *out);
void odd_sums_gathered_portable(const cpx *uv, std::size_t columns, std::size_t half, const cpx *wp,
                                std::size_t p, const root_gen *g, std::size_t twist,
                                std::size_t first, cpx *z, std::size_t at_j);
void cfft_roots_portable(cpx *out, std::size_t count, const root_gen *g, std::size_t step);
void cfft_unit_roots_portable(cpx *out, std::size_t count, std::size_t stride, std::size_t count2,
                              std::size_t stride2, std::size_t n);
void cfft_twiddle_portable(cpx *y, const cpx *x, std::size_t count, const root_gen *g,
                           std::size_t stride, const cpx *kept);
void hartley_pairs_portable(const cpx *f, float *data, std::size_t n, std::size_t len,
                            const root_gen *g, const cpx *kept);
void rader_products_portable(cpx *za, const cpx *zk, std::size_t p, std::size_t q,
                             const root_gen *g);
void rader_powers_portable(std::uint32_t *powers, std::uint64_t g, std::uint64_t n,
                           std::size_t count);
void rader_cas_portable(cpx *packed, const std::uint32_t *powers, std::size_t half,
                        const root_gen *g);

#if VELKOR_HAVE_AVX2
void fht_table_run_avx2(const fht_table_run &run);
void fht_table_head_avx2(float *cos_table, float *sin_table, int n, float pi_f,
                         std::uint64_t margin);
void fht_first_stages_avx2(float *x, int len, float c1, float s1, float c2, float s2);
void fht_reverse_first_stages_avx2(float *x, int n, float c1, float s1, float c2, float s2);
void fht_stage_avx2(float *x, int len, int h, const float *cos_table, const float *sin_table);
void fht_stage_wide_avx2(float *x, int len, int h, const double *twiddles);
void fht_stage_pair_avx2(float *x, int len, int h, const float *cos_table, const float *sin_table);
void fht_stage_pair_wide_avx2(float *x, int len, int h, const double *twiddles);
void cfft_pass_avx2(const cpx *x, cpx *y, const cpx *roots, std::size_t n, std::size_t s,
                    std::size_t m, std::size_t p);
void cfft_pass_interleaved_avx2(const cpx *x, cpx *y, const cpx *roots, std::size_t n,
                                std::size_t s, std::size_t m, std::size_t p, std::size_t b);
void cfft_widen_pairs_avx2(cpx *values, const float *x, std::size_t p, std::size_t rows,
                           std::size_t q);
void odd_sums_avx2(const double *y, std::size_t m, std::size_t p, const cpx *w_ab, double *out);
void odd_sums_float_avx2(const float *y, std::size_t m, std::size_t p, const cpx *w_ab,
                         double *out);
void odd_sums_across_avx2(const cpx *uv, double a0, std::size_t half, const cpx *w_ab, cpx *out);
void odd_sums_gathered_avx2(const cpx *uv, std::size_t columns, std::size_t half, const cpx *wp,
                            std::size_t p, const root_gen *g, std::size_t twist, std::size_t first,
                            cpx *z, std::size_t at_j);
void cfft_roots_avx2(cpx *out, std::size_t count, const root_gen *g, std::size_t step);
void cfft_unit_roots_avx2(cpx *out, std::size_t count, std::size_t stride, std::size_t count2,
                          std::size_t stride2, std::size_t n);
void cfft_twiddle_avx2(cpx *y, const cpx *x, std::size_t count, const root_gen *g,
                       std::size_t stride, const cpx *kept);
void hartley_pairs_avx2(const cpx *f, float *data, std::size_t n, std::size_t len,
                        const root_gen *g, const cpx *kept);
void rader_products_avx2(cpx *za, const cpx *zk, std::size_t p, std::size_t q, const root_gen *g);
void rader_powers_avx2(std::uint32_t *powers, std::uint64_t g, std::uint64_t n, std::size_t count);
void rader_cas_avx2(cpx *packed, const std::uint32_t *powers, std::size_t half, const root_gen *g);
#endif
#if VELKOR_HAVE_DHT_AVX2
void dht_rows4_avx2(const float *x, int n, float w, int i0, float *out);
void dht_rows8_avx2(const float *x, int n, float w, int i0, float *out);
void dht_cas_avx2(const double *t, double *cas, int count);
// The sines and cosines of four angles as the vector rows take them (the C
// library's where the fast evaluation cannot decide); for the tests.
void dht_sincos_avx2(const double *t, double *sin_out, double *cos_out);
#endif

#endif
