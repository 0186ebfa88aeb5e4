// fht_plan_exact_test.cpp - plans of every power of two up to 2^20 with
// every kernel kind against the plain transcription, to the bit, over the
// exactness cases; and runs that leave the plan as it was made.
#include "exact_util.h"
#include "reference.h"

#include "fht_plan.h"

#include <cstring>
#include <vector>

namespace {

// The plan's run of the given kind, in the shape the reference check takes.
int plan_run_kind(float *data, int n, simd_kind kind)
{
    fht_plan *plan = fht_plan_new_kind(n, kind);
    if (!plan)
        return -1;
    const int status = fht_plan_run(data, plan);
    fht_plan_free(plan);
    return status;
}

TEST(fht_plan_exact, every_power_of_two_to_2_20_with_every_kernel_kind)
{
    for (simd_kind kind : kinds_here()) {
        for (const exact_case &c : fht_exact_cases()) {
            if (c.n > 1 << 20)
                continue;
            ASSERT_EQ(check_against_reference(reference_fht, plan_run_kind, case_input(c), kind),
                      -1)
                << case_name(c) << ", " << kind_name(kind);
        }
    }
}

// The bytes of a plan's block before and after runs on arrays of every
// kind of value: a run writes nothing into the plan.
TEST(fht_plan_exact, runs_leave_the_plan_as_it_was_made)
{
    for (simd_kind kind : kinds_here()) {
        for (int n : {4, 64, 1 << 14}) {
            fht_plan *plan = fht_plan_new_kind(n, kind);
            ASSERT_NE(plan, nullptr);
            const unsigned char *block = reinterpret_cast<const unsigned char *>(plan);
            const std::vector<unsigned char> made(block, block + fht_plan_block_bytes(n));
            for (std::uint32_t seed = 1; seed <= 3; seed++) {
                std::vector<float> x = random_bit_patterns(n, seed);
                ASSERT_EQ(fht_plan_run(x.data(), plan), 0);
            }
            EXPECT_EQ(std::memcmp(made.data(), block, made.size()), 0) << n;
            fht_plan_free(plan);
        }
    }
}

} // namespace
