// fht_exact_test.cpp - the optimised radix-2 transform against the plain
// transcription kept in reference.cpp, to the bit: its tables against libm
// for every entry of every power of two up to 2^22 (the fast builder of each
// kind, also with its margin widened and shrunk, and the exact path alone),
// and whole transforms of the cases of fht_exact_cases with every kernel
// kind this CPU has; and the kernel of two stages in one sweep against the
// plain stages one after the other, at the shapes of its own.
#include "exact_util.h"
#include "reference.h"

#include "drivers.h"
#include "fht_tables.h"
#include "kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float PI_F = static_cast<float>(4.0 * std::atan(1.0));

// The table entries of K = 1 .. n/4 in that order, from the stage layout.
std::vector<float> in_angle_order(const std::vector<float> &table, int n)
{
    std::vector<float> t(n / 4);
    for (int k = 1; k <= n / 4; k++)
        t[k - 1] = table[fht_table_pos(k, n / 2)];
    return t;
}

// Where the tables that build fills for n and pi_f first differ from the
// reference's, as "cos entry K" or "sin entry K" (K from 1 in angle
// order); empty when every entry has the same bits.
template <typename Build>
std::string first_wrong_entry(int n, float pi_f, Build build)
{
    std::vector<float> want_c(n / 4), want_s(n / 4), c(n / 4), s(n / 4);
    reference_fht_tables(want_c.data(), want_s.data(), n, pi_f);
    build(c.data(), s.data());
    const long in_c = first_difference(in_angle_order(c, n), want_c);
    if (in_c >= 0)
        return "cos entry " + std::to_string(in_c + 1);
    const long in_s = first_difference(in_angle_order(s, n), want_s);
    if (in_s >= 0)
        return "sin entry " + std::to_string(in_s + 1);
    return "";
}

// Counts of the form 2^m, m = 0 .. most.
std::vector<int> powers_of_two(int most)
{
    std::vector<int> n;
    for (int m = 0; m <= most; m++)
        n.push_back(1 << m);
    return n;
}

TEST(fht_tables, fast_builder_equals_libm_for_every_entry_up_to_2_to_22)
{
    for (simd_kind kind : kinds_here()) {
        for (int n : powers_of_two(22)) {
            if (n < 4)
                continue;
            ASSERT_EQ(first_wrong_entry(n, PI_F,
                                        [&](float *c, float *s) {
                                            fht_fill_tables(c, s, n, PI_F, kind);
                                        }),
                      "")
                << "n = " << n << ", " << kind_name(kind);
        }
    }
}

// The undecided entries' hand-over in every lane and direction: with the
// midpoint itself as margin every entry of every run, the angle addition's
// blocks included, goes to the exact path.
TEST(fht_tables, every_entry_handed_to_the_exact_path_equals_libm)
{
    for (simd_kind kind : kinds_here()) {
        for (int n : powers_of_two(16)) {
            if (n < 4)
                continue;
            ASSERT_EQ(first_wrong_entry(n, PI_F,
                                        [&](float *c, float *s) {
                                            fht_fill_tables_with_margin(c, s, n, PI_F, kind,
                                                                        FHT_TABLE_MIDPOINT);
                                        }),
                      "")
                << "n = " << n << ", " << kind_name(kind);
        }
    }
}

// The stated error bound as margin: only the entries the fast path cannot
// decide go to the exact path, so an error past the bound shows wherever it
// carries a double across a float midpoint.  The angles of 2^20 with 64
// values of pi_f around the library's (about 1.3 10^8 values, of which
// some 30 are expected within 64 units of a midpoint), those of every power
// of two up to 2^22 with the library's, and two with angles past pi/2.
TEST(fht_tables, fast_builder_equals_libm_with_the_margin_shrunk_to_its_error_bound)
{
    struct table_case {
        int n;
        float pi_f;
    };
    std::vector<table_case> cases;
    for (int n : powers_of_two(22))
        if (n >= 4)
            cases.push_back({n, PI_F});
    float below = PI_F, above = PI_F;
    for (int i = 0; i < 32; i++) {
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, 4.0f);
        cases.push_back({1 << 20, below});
        cases.push_back({1 << 20, above});
    }
    // A pi_f so far above pi that the last angles pass pi/2 (as the
    // library's do from 2^27 on): blocks whose r would be negative.
    cases.push_back({1 << 12, 3.15f});
    cases.push_back({1 << 16, 3.1425f});
    for (simd_kind kind : kinds_here()) {
        for (const table_case &t : cases) {
            ASSERT_EQ(first_wrong_entry(t.n, t.pi_f,
                                        [&](float *c, float *s) {
                                            fht_fill_tables_with_margin(c, s, t.n, t.pi_f, kind,
                                                                        FHT_TABLE_BOUND);
                                        }),
                      "")
                << "n = " << t.n << ", pi_f " << t.pi_f << ", " << kind_name(kind);
        }
    }
}

// The head (n = 256) for every pi_f from 3.1375 up past pi, where delta =
// pi/2 - pi_f/2 runs from about pi_f / 1600 through both of the mirrors'
// guards (pi_f / 1024 and pi_f / 2048) to -pi_f / 7000, with the stated
// error bound as margin: some 5 10^6 values, so that an error of a few
// hundred units in the mirrored entries (the cosine and sine of delta cut
// short) shows at some of them.
TEST(fht_tables, head_equals_libm_with_the_margin_shrunk_for_delta_up_to_the_mirrors_guards)
{
    const int n = 256;
    for (simd_kind kind : kinds_here()) {
        float pi_f = 3.1375f;
        for (int i = 0; i < 40000; i++, pi_f = std::nextafter(pi_f, 4.0f))
            ASSERT_EQ(first_wrong_entry(n, pi_f,
                                        [&](float *c, float *s) {
                                            fht_fill_tables_with_margin(c, s, n, pi_f, kind,
                                                                        FHT_TABLE_BOUND);
                                        }),
                      "")
                << "pi_f " << pi_f << ", " << kind_name(kind);
    }
}

// Entries the fast path alone rounds to the wrong float: its double and
// the true value lie on the two sides of a float midpoint, so only the
// check that hands the doubles near a midpoint to the exact path saves
// them.  Such entries are rare (about one value in 3 10^9), so the test
// above meets one only by chance, and a check skipped for one of the two
// values of a run, or an error past the bound, can pass it.  These were
// found by searching: for each pi_f within 24000 nextafter steps of the
// library's, each kind's tables of 2^22 built with margin 0 and with
// margin 64 (the entries where the two differ, compared with libm, are the
// flips: 64 of them, 25 of the vector builder, 39 of the portable one);
// the table of n is the first n/4 positions of that of 2n, bit for bit, so
// 2^22 covers every smaller count and each row takes the smallest n that
// holds its entry (n = 2 g, K = k of stage g).  Each row's table holds
// no other flip.  For each kind the rows cover the sine and the cosine of
// a lower run (k <= g/4, y and x of the angle addition) and of an upper
// half (a run of its own in r: x and y), each with the fast double on
// either side of its midpoint, so that an error past the bound in either
// direction, or an entry that escapes the check, turns one of them wrong.
// No flip exists in the head (positions below 64) for any pi_f within
// 400000 steps, nor in any mirrored upper half of the vector builder
// (every pi_f close enough to pi for one, 12868 of them): those parts have
// none to test (but see the next test).  If a builder changes, its flips
// move: the first assertion then fails, and the search above, rerun, gives
// new rows.
TEST(fht_tables, fast_builder_saves_every_entry_its_fast_path_alone_rounds_wrongly)
{
    struct table_flip {
        simd_kind kind;
        std::uint32_t pi_f_bits;
        int n;
        bool sine;
        int entry;  // K, in angle order from 1
        bool above; // the fast double above the midpoint, the true value below
    };
    const table_flip flips[] = {
        // Lower runs: sine, cosine.
        {SIMD_AVX2, 0x4048BCD0u, 1 << 20, true, 58127, true},
        {SIMD_AVX2, 0x40492831u, 1 << 22, true, 507533, false},
        {SIMD_AVX2, 0x4049118Au, 1 << 22, false, 83983, true},
        {SIMD_AVX2, 0x404922A0u, 1 << 22, false, 322517, false},
        {SIMD_PORTABLE, 0x4048BCD0u, 1 << 20, true, 58127, true},
        {SIMD_PORTABLE, 0x40492831u, 1 << 22, true, 507533, false},
        {SIMD_PORTABLE, 0x40494EC6u, 1 << 20, false, 82579, true},
        {SIMD_PORTABLE, 0x404947D6u, 1 << 17, false, 13359, false},
        // Upper halves (runs of their own above pi_f/4): cosine, sine.
        {SIMD_AVX2, 0x404900A4u, 1 << 20, false, 138205, true},
        {SIMD_AVX2, 0x40491CF4u, 1 << 22, false, 909357, false},
        {SIMD_AVX2, 0x4048EAA2u, 1 << 19, true, 115699, true},
        {SIMD_AVX2, 0x40492C75u, 1 << 22, true, 949839, false},
        {SIMD_PORTABLE, 0x404923B8u, 1 << 21, false, 283921, true},
        {SIMD_PORTABLE, 0x40491B55u, 1 << 22, false, 970315, false},
        {SIMD_PORTABLE, 0x4048EAA2u, 1 << 19, true, 115699, true},
        {SIMD_PORTABLE, 0x40492C75u, 1 << 22, true, 949839, false},
    };
    const std::vector<simd_kind> here = kinds_here();
    for (const table_flip &f : flips) {
        if (std::find(here.begin(), here.end(), f.kind) == here.end())
            continue;
        const float pi_f = from_bits(f.pi_f_bits);
        const int n = f.n;
        std::vector<float> c[2], s[2];
        const std::uint64_t margins[2] = {0, FHT_TABLE_BOUND};
        std::string wrong[2];
        for (int m = 0; m < 2; m++)
            wrong[m] = first_wrong_entry(n, pi_f, [&](float *cos_table, float *sin_table) {
                fht_fill_tables_with_margin(cos_table, sin_table, n, pi_f, f.kind, margins[m]);
                c[m].assign(cos_table, cos_table + n / 4);
                s[m].assign(sin_table, sin_table + n / 4);
            });
        const std::string name =
            "n = " + std::to_string(n) + ", pi_f " + describe(pi_f) + ", " + kind_name(f.kind);
        // The row still has its property: the fast path alone rounds its
        // entry wrongly, to the side it is listed for.
        const std::string entry = (f.sine ? "sin entry " : "cos entry ") + std::to_string(f.entry);
        EXPECT_EQ(wrong[0], entry) << name << ": the flips have moved; search again (above)";
        const int at = fht_table_pos(f.entry, n / 2);
        const float fast = f.sine ? s[0][at] : c[0][at];
        const float right = f.sine ? s[1][at] : c[1][at];
        EXPECT_EQ(fast > right, f.above) << name;
        // And the check saves it.
        EXPECT_EQ(wrong[1], "") << name;
    }
}

// No mirrored upper half of the vector builder holds a flip for any pi_f
// (above), so an error past the bound there shows only at an entry whose
// true value lies past the bound from a float midpoint yet within reach of
// the error: the fast path alone must round it right.  Of the 12.7 million
// mirrored upper values of every pi_f close enough to pi for a mirror, two
// have their libm double within 64 units of a midpoint: one on it, and this
// cosine, 39 units above its midpoint, which a cosine error of more than
// about 40 units downwards turns wrong (one upwards has no such witness).
TEST(fht_tables, fast_path_alone_rounds_right_a_mirrored_entry_just_past_its_bound)
{
    const std::vector<simd_kind> here = kinds_here();
    if (std::find(here.begin(), here.end(), SIMD_AVX2) == here.end())
        GTEST_SKIP() << "no AVX2 kernels here";
    const float pi_f = from_bits(0x40491010u);
    const int n = 1 << 15, entry = 6341; // k = 6341 of stage 2^14, above pi_f/4
    // Still its property: libm's double lies more than the bound (and at
    // most twice it) above the midpoint.
    const double t = 2.0 * static_cast<double>(pi_f) * entry / n;
    const double want_double = std::cos(t);
    std::uint64_t u;
    std::memcpy(&u, &want_double, sizeof u);
    const std::int64_t above = static_cast<std::int64_t>(u & FHT_TABLE_LOW_BITS) -
                               static_cast<std::int64_t>(FHT_TABLE_MIDPOINT);
    EXPECT_GT(above, static_cast<std::int64_t>(FHT_TABLE_BOUND));
    EXPECT_LE(above, static_cast<std::int64_t>(2 * FHT_TABLE_BOUND));
    std::vector<float> want_c(n / 4), want_s(n / 4), c(n / 4), s(n / 4);
    reference_fht_tables(want_c.data(), want_s.data(), n, pi_f);
    fht_fill_tables_with_margin(c.data(), s.data(), n, pi_f, SIMD_AVX2, 0);
    EXPECT_EQ(describe(in_angle_order(c, n)[entry - 1]), describe(want_c[entry - 1]));
}

// Every smaller power of two uses a subset of these angles (entry k of n is
// entry k 2^22 / n of 2^22, the same double), so one count covers them all.
TEST(fht_tables, exact_path_equals_libm_for_every_entry_of_2_to_22)
{
    const int n = 1 << 22;
    EXPECT_EQ(first_wrong_entry(n, PI_F,
                                [&](float *c, float *s) { fht_fill_tables_exact(c, s, n, PI_F); }),
              "");
}

TEST(fht_tables, last_entries_are_the_floats_nearest_to_cos_and_sin_of_half_pi_f)
{
    for (simd_kind kind : kinds_here()) {
        for (int n : {4, 8, 1024, 1 << 20}) {
            std::vector<float> c(n / 4), s(n / 4);
            fht_fill_tables(c.data(), s.data(), n, PI_F, kind);
            EXPECT_EQ(bits(c[fht_table_pos(1, 2)]), 0xB33BBD2Eu) << n;
            EXPECT_EQ(s[fht_table_pos(1, 2)], 1.0f) << n;
        }
    }
}

TEST(fht_exact, every_case_with_every_kernel_kind)
{
    for (simd_kind kind : kinds_here())
        for (const exact_case &c : fht_exact_cases())
            ASSERT_EQ(check_against_reference(reference_fht, fht_pow2_kind, case_input(c), kind),
                      -1)
                << case_name(c) << ", " << kind_name(kind);
}

// Stages h and 2h in one sweep, from a table of either form, against the
// portable stage h and then 2h from the float tables.  The rows: h = 16,
// where one group of eight holds both k = 1 and k = h/2 and the blocks
// are 64 long; 32, 64 (the last group no longer the first); stages the
// transform fuses above its depth-first leaves (8192, 16384); each over
// one, two and three spans of 4h, so that both the first and the later
// spans meet every lane, the k = 0 lanes (elements 0, h, 2h and 3h of each
// span) included.
TEST(fht_stage_pair, equals_its_two_stages_with_every_kernel_kind)
{
    for (simd_kind kind : kinds_here()) {
        const kernel_set &k = kernels_of(kind);
        for (int h : {16, 32, 64, 256, 2048, 8192}) {
            for (int spans : {1, 2, 3}) {
                const int len = spans * 4 * h;
                int n = 4 * h;
                while (n < len)
                    n *= 2;
                std::vector<float> c(n / 4), s(n / 4);
                fht_fill_tables(c.data(), s.data(), n, PI_F, kind);
                std::vector<double> wide(n - 8);
                fht_fill_wide(wide.data(), n, c.data(), s.data());
                for (const std::vector<float> &x : {random_bit_patterns(len, 31u + h),
                                                    special_samples(len, 37u + spans)}) {
                    std::vector<float> want = x;
                    fht_stage_portable(want.data(), len, h, c.data(), s.data());
                    fht_stage_portable(want.data(), len, 2 * h, c.data(), s.data());
                    std::vector<float> got = x;
                    k.stage_pair(got.data(), len, h, c.data(), s.data());
                    EXPECT_EQ(first_difference(got, want), -1)
                        << "h = " << h << ", " << spans << " spans, " << kind_name(kind);
                    got = x;
                    k.stage_pair_wide(got.data(), len, h, wide.data() + fht_wide_stage(h));
                    EXPECT_EQ(first_difference(got, want), -1)
                        << "plan's twiddles, h = " << h << ", " << spans << " spans, "
                        << kind_name(kind);
                }
            }
        }
    }
}

} // namespace
