// kernel_table_test.cpp - the table of kernels itself: the portable set
// holds only portable kernels, and the AVX2 set the AVX2 ones where this
// build has them.  The per-kind tests cannot see a wrong entry: a portable
// set holding a vector kernel gives the same bits on a CPU that runs it (and
// faults on one that does not), a vector set holding a portable kernel the
// same bits more slowly.
#include "kernels.h"

#include <gtest/gtest.h>

namespace {

#define EXPECT_ENTRY(set, field, kernel) EXPECT_TRUE((set).field == (kernel)) << #field

TEST(kernel_table, portable_set_holds_the_portable_kernels)
{
    const kernel_set &k = kernels_of(SIMD_PORTABLE);
    EXPECT_ENTRY(k, table_run, fht_table_run_portable);
    EXPECT_ENTRY(k, table_head, fht_table_head_portable);
    EXPECT_ENTRY(k, first_stages, fht_first_stages_portable);
    EXPECT_ENTRY(k, reverse_first_stages, fht_reverse_first_stages_portable);
    EXPECT_ENTRY(k, stage, fht_stage_portable);
    EXPECT_ENTRY(k, stage_wide, fht_stage_wide_portable);
    EXPECT_ENTRY(k, stage_pair, fht_stage_pair_portable);
    EXPECT_ENTRY(k, stage_pair_wide, fht_stage_pair_wide_portable);
    EXPECT_ENTRY(k, dht_rows4, dht_rows4_portable);
    EXPECT_ENTRY(k, dht_rows8, dht_rows8_portable);
    EXPECT_ENTRY(k, dht_cas, dht_cas_portable);
    EXPECT_ENTRY(k, cfft_pass, cfft_pass_portable);
    EXPECT_ENTRY(k, cfft_pass_interleaved, cfft_pass_interleaved_portable);
    EXPECT_ENTRY(k, odd_sums_across, odd_sums_across_portable);
    EXPECT_ENTRY(k, odd_sums_gathered, odd_sums_gathered_portable);
    EXPECT_ENTRY(k, rader_products, rader_products_portable);
    EXPECT_ENTRY(k, rader_powers, rader_powers_portable);
    EXPECT_ENTRY(k, rader_cas, rader_cas_portable);
}

#if VELKOR_HAVE_AVX2
TEST(kernel_table, avx2_set_holds_the_avx2_kernels)
{
    const kernel_set &k = kernels_of(SIMD_AVX2);
    EXPECT_ENTRY(k, table_run, fht_table_run_avx2);
    EXPECT_ENTRY(k, table_head, fht_table_head_avx2);
    EXPECT_ENTRY(k, first_stages, fht_first_stages_avx2);
    EXPECT_ENTRY(k, reverse_first_stages, fht_reverse_first_stages_avx2);
    EXPECT_ENTRY(k, stage, fht_stage_avx2);
    EXPECT_ENTRY(k, stage_wide, fht_stage_wide_avx2);
    EXPECT_ENTRY(k, stage_pair, fht_stage_pair_avx2);
    EXPECT_ENTRY(k, stage_pair_wide, fht_stage_pair_wide_avx2);
#if VELKOR_HAVE_DHT_AVX2
    EXPECT_ENTRY(k, dht_rows4, dht_rows4_avx2);
    EXPECT_ENTRY(k, dht_rows8, dht_rows8_avx2);
    EXPECT_ENTRY(k, dht_cas, dht_cas_avx2);
#else
    // The vector rows were checked against glibc's sine and cosine only.
    EXPECT_ENTRY(k, dht_rows4, dht_rows4_portable);
    EXPECT_ENTRY(k, dht_rows8, dht_rows8_portable);
    EXPECT_ENTRY(k, dht_cas, dht_cas_portable);
#endif
    EXPECT_ENTRY(k, cfft_pass, cfft_pass_avx2);
    EXPECT_ENTRY(k, cfft_pass_interleaved, cfft_pass_interleaved_avx2);
    EXPECT_ENTRY(k, odd_sums_across, odd_sums_across_avx2);
    EXPECT_ENTRY(k, odd_sums_gathered, odd_sums_gathered_avx2);
    EXPECT_ENTRY(k, rader_products, rader_products_avx2);
    EXPECT_ENTRY(k, rader_powers, rader_powers_avx2);
    EXPECT_ENTRY(k, rader_cas, rader_cas_avx2);
}
#endif

// A kind the table has no set for gets the portable one.
TEST(kernel_table, an_unknown_kind_gets_the_portable_set)
{
    EXPECT_EQ(&kernels_of(SIMD_KIND_COUNT), &kernels_of(SIMD_PORTABLE));
}

} // namespace
