// below_range_test.cpp - the eleven routines at counts below their range,
// from one table: each returns the status the header's table gives it
// (fht and dht -1 for N < 0, the routines on fht 0 for N < 1, the others
// nothing) and touches nothing, neither in ordinary memory nor, where pages
// can be guarded, next to inaccessible pages, where any touch faults.
#include "test_util.h"
#include "velkor.h"

#if defined(__unix__)
#include "guard_pages.h"
#endif

#include <climits>
#include <vector>

namespace {

struct routine_case {
    const char *name;
    // a is the array transformed in place or the input, b and c the outputs
    // (for furie_inv: a the output, b and c the real and imaginary parts);
    // the status, or 0 for a routine that returns none.
    int (*run)(float *a, float *b, float *c, int n);
    int negative_status; // for N < 0
};

const routine_case routines[] = {
    {"fht", [](float *a, float *, float *, int n) { return fht(a, n); }, -1},
    {"dht", [](float *a, float *, float *, int n) { return dht(a, n); }, -1},
    {"norm_data",
     [](float *a, float *, float *, int n) {
         norm_data(a, n);
         return 0;
     },
     0},
    {"spectr",
     [](float *a, float *b, float *, int n) {
         spectr(a, b, n);
         return 0;
     },
     0},
    {"argument",
     [](float *a, float *b, float *, int n) {
         argument(a, b, n);
         return 0;
     },
     0},
    {"spectr_har", [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); }, 0},
    {"argument_har", [](float *a, float *b, float *, int n) { return argument_har(a, b, n); }, 0},
    {"furie",
     [](float *a, float *b, float *c, int n) {
         furie(a, b, c, n);
         return 0;
     },
     0},
    {"furie_har", [](float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); }, 0},
    {"har",
     [](float *a, float *b, float *c, int n) {
         har(a, b, c, n);
         return 0;
     },
     0},
    {"furie_inv", [](float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); }, 0},
};

// Zero, small negatives, negatives of every path's shape (a power of two, a
// prime, a smooth count) and the most negative int.
const int counts[] = {0, -1, -3, -4, -7, -1000, -999983, INT_MIN};

int want_status(const routine_case &r, int n)
{
    return n < 0 ? r.negative_status : 0;
}

TEST(below_range, ordinary_memory_untouched)
{
    const std::vector<float> a0 = {1, 2, 3, from_bits(0x7FC01234)};
    const std::vector<float> b0 = {-0.0f, 4, 5, 6};
    const std::vector<float> c0 = {7, 8, 9, -10};
    for (const routine_case &r : routines)
        for (int n : counts) {
            std::vector<float> a = a0, b = b0, c = c0;
            EXPECT_EQ(r.run(a.data(), b.data(), c.data(), n), want_status(r, n))
                << r.name << ", N = " << n;
            EXPECT_TRUE(same_bits(a, a0)) << r.name << ", N = " << n;
            EXPECT_TRUE(same_bits(b, b0)) << r.name << ", N = " << n;
            EXPECT_TRUE(same_bits(c, c0)) << r.name << ", N = " << n;
        }
}

#if defined(__unix__)
// The three arrays are inaccessible pages themselves: the call faults on any
// read or write.
TEST(below_range, guard_pages_untouched)
{
    three t = place_three(0, true, nullptr);
    for (const routine_case &r : routines)
        for (int n : counts)
            EXPECT_EQ(r.run(t.p[0], t.p[1], t.p[2], n), want_status(r, n))
                << r.name << ", N = " << n;
    release_three(t);
}
#endif

} // namespace
