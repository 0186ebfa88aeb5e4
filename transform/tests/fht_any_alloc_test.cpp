// fht_any_alloc_test.cpp - fht and the routines on it at counts that are not
// powers of two, with each heap allocation made to fail in turn: status -1,
// arrays untouched (furie_inv's output holds the Hartley spectrum it wrote
// first), nothing left held; on success, the allocations made and released.
#include "alloc_check.h"

namespace {

// fht takes one block for any count that is not a power of two: the odd
// split (3, 4095), the paired mixed-radix form (1000), Rader's permutation
// for primes (997, and 65537 at its cyclic length), and the chirp
// convolution (111 odd, 2050 with paired samples).
const alloc_case cases[] = {
    {"fht, odd smooth", run_fht, 3, 1, false},
    {"fht, odd smooth, several levels", run_fht, 4095, 1, false},
    {"fht, paired smooth", run_fht, 1000, 1, false},
    {"fht, prime", run_fht, 997, 1, false},
    {"fht, prime at its cyclic length", run_fht, 65537, 1, false},
    {"fht, odd chirp", run_fht, 111, 1, false},
    {"fht, paired chirp", run_fht, 2050, 1, false},
    {"spectr_har", run_spectr_har, 1000, 2, false},
    {"argument_har", run_argument_har, 997, 2, false},
    {"furie_har", run_furie_har, 1000, 2, false},
    {"furie_inv", run_furie_inv, 997, 1, true},
};

TEST(AnyCountAllocFailure, EachAllocationFailingInTurn)
{
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.name);
        check_each_allocation_failing(c, 11);
    }
}

// The scratch the header promises for each kind of count, and no more than
// the earlier code took for the same count (its peak measured with this
// watcher before the odd split and Rader's permutation replaced the chirp
// convolution for those counts).
struct peak_case {
    int n;
    double bytes_per_sample; // the header's bound
    std::size_t before;      // the earlier code's peak, bytes
};

const peak_case peaks[] = {
    {1000, 16, 25056},      // paired, small: tables and work space dominate
    {4095, 16, 198640},     // odd split
    {59049, 16, 968128},    // odd split by 9
    {390625, 16, 6312496},  // odd split, levels split for the cache
    {1000000, 16, 8077616}, // paired, split
    {65537, 40, 5295568},   // prime, cyclic at n - 1
    {100003, 40, 8137824},  // prime, zero-padded
    {999983, 40, 80187728}, // prime, zero-padded
    {111, 160, 17184},      // chirp, odd
    {131074, 160, 5295568}, // chirp, paired
};

const std::size_t small_tables = 1100000; // bytes allowed besides, below 2^16 samples

TEST(AnyCountScratch, PeakWithinTheStatedBoundAndNoHigherThanBefore)
{
    for (const peak_case &c : peaks) {
        std::vector<float> x = random_samples(c.n, 3u);
        alloc_watch_start();
        const int status = fht(x.data(), c.n);
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_EQ(status, 0) << c.n;
        const std::size_t peak = r.peak_bytes;
        const double bound = c.bytes_per_sample * c.n + (c.n < 65536 ? small_tables : 0);
        EXPECT_LE(static_cast<double>(peak), bound) << "N = " << c.n << ": " << peak << " bytes";
        EXPECT_LE(peak, c.before) << "N = " << c.n;
        EXPECT_GT(peak, 0u) << "N = " << c.n; // the watcher saw the block
    }
}

} // namespace
