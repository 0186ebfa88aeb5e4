// simd_level.cpp - the choice of the kernels: the CPU's best kind, found once
// from its features (the compiler's feature test also checks that the system
// saves the vector registers), and the table of kernels for each kind.
#include "kernels.h"

namespace {

simd_kind detect()
{
#if VELKOR_HAVE_AVX2
    __builtin_cpu_init();
    // Both features are required because the AVX2 set is one table for kernels of either target: a
    // CPU with AVX2 but no FMA gets the portable set whole, never a mix.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SIMD_AVX2;
#endif
    return SIMD_PORTABLE;
}

// Entries are matched to the fields of kernel_set by position alone, so a new kernel goes at the
// same place in both tables. Neighbours of one type, such as dht_rows4 and dht_rows8, would swap
// without a compile error, and an entry left off the end would be a null pointer.
const kernel_set PORTABLE = {
    fht_table_run_portable,    fht_table_head_portable,
    fht_first_stages_portable, fht_reverse_first_stages_portable,
    fht_stage_portable,        fht_stage_wide_portable,   fht_stage_pair_portable,
    fht_stage_pair_wide_portable, dht_rows4_portable,
    dht_rows8_portable,        dht_cas_portable,          cfft_pass_portable,
    cfft_pass_interleaved_portable,
    odd_sums_portable,         odd_sums_float_portable,   odd_sums_across_portable,
    odd_sums_gathered_portable,
    cfft_widen_pairs_portable, cfft_roots_portable,       cfft_unit_roots_portable,
    cfft_twiddle_portable,     hartley_pairs_portable,    rader_products_portable,
    rader_powers_portable,     rader_cas_portable};

#if VELKOR_HAVE_AVX2
// Without glibc the three direct-transform entries are the portable functions, so the set has no
// gaps.
const kernel_set AVX2 = {
    fht_table_run_avx2,    fht_table_head_avx2,
    fht_first_stages_avx2, fht_reverse_first_stages_avx2,
    fht_stage_avx2,        fht_stage_wide_avx2,   fht_stage_pair_avx2,
    fht_stage_pair_wide_avx2,
#if VELKOR_HAVE_DHT_AVX2
    dht_rows4_avx2,        dht_rows8_avx2,        dht_cas_avx2,
#else
    dht_rows4_portable,    dht_rows8_portable,    dht_cas_portable,
#endif
    cfft_pass_avx2,        cfft_pass_interleaved_avx2,
    odd_sums_avx2,         odd_sums_float_avx2,
    odd_sums_across_avx2,  odd_sums_gathered_avx2,
    cfft_widen_pairs_avx2, cfft_roots_avx2,
    cfft_unit_roots_avx2,  cfft_twiddle_avx2,     hartley_pairs_avx2,
    rader_products_avx2,   rader_powers_avx2,     rader_cas_avx2};
#endif

} // namespace

simd_kind simd_level()
{
    // Initialised on the first call, once even when several threads arrive together.
    static const simd_kind found = detect();
    return found;
}

const kernel_set &kernels_of(simd_kind kind)
{
#if VELKOR_HAVE_AVX2
    // Only the build is tested here, not the CPU, so SIMD_AVX2 should be passed only where
    // simd_level() reports it.
    if (kind == SIMD_AVX2)
        return AVX2;
#else
    (void)kind;
#endif
    return PORTABLE;
}
