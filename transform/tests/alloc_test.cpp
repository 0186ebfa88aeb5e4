// alloc_test.cpp - every routine that allocates, with each of its heap
// allocations made to fail in turn: status -1, arrays untouched (furie_inv's
// output holds the Hartley spectrum it wrote first), nothing left held; and
// on success the number of allocations, all of them released, and the same
// results as without the watch.  Powers of two and other counts alike.
#include "alloc_watch.h"
#include "cfft.h"
#include "drivers.h"
#include "test_util.h"
#include "velkor.h"

#include <cstdint>
#include <vector>

namespace {

// a is the array transformed in place or the input; b and c the outputs
// (for furie_inv: a the output, b and c the real and imaginary parts).
using routine = int (*)(float *a, float *b, float *c, int n);

int run_fht(float *a, float *, float *, int n)
{
    return fht(a, n);
}
int run_dht(float *a, float *, float *, int n)
{
    return dht(a, n);
}
int run_spectr_har(float *a, float *b, float *, int n)
{
    return spectr_har(a, b, n);
}
int run_argument_har(float *a, float *b, float *, int n)
{
    return argument_har(a, b, n);
}
int run_furie_har(float *a, float *b, float *c, int n)
{
    return furie_har(a, b, c, n);
}
int run_furie_inv(float *a, float *b, float *c, int n)
{
    return furie_inv(a, b, c, n);
}

struct alloc_case {
    const char *name;
    routine run;
    int n;
    int allocations; // on success
    bool writes_har_first;
    std::uint32_t seed;
};

// The arrays are random_samples from the case's seed and the two after it.
void check_each_allocation_failing(const alloc_case &c)
{
    const std::uint32_t seed = c.seed;
    const int n = c.n;
    const std::vector<float> a0 = random_samples(n, seed), b0 = random_samples(n, seed + 1),
                             c0 = random_samples(n, seed + 2);
    std::vector<float> har_of_bc(n);
    har(har_of_bc.data(), b0.data(), c0.data(), n);

    // Unarmed first, so that anything done once per process is done.
    std::vector<float> a = a0, b = b0, cc = c0;
    ASSERT_EQ(c.run(a.data(), b.data(), cc.data(), n), 0);
    const std::vector<float> a_ok = a, b_ok = b, c_ok = cc;

    a = a0, b = b0, cc = c0;
    alloc_watch_start();
    const int status = c.run(a.data(), b.data(), cc.data(), n);
    const alloc_watch_report ok = alloc_watch_state();
    alloc_watch_stop();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ok.calls, c.allocations) << "allocations on success";
    EXPECT_EQ(ok.held, 0) << "blocks left held on success";
    EXPECT_TRUE(same_bits(a, a_ok));
    EXPECT_TRUE(same_bits(b, b_ok));
    EXPECT_TRUE(same_bits(cc, c_ok));

    for (int k = 1; k <= ok.calls; k++) {
        a = a0, b = b0, cc = c0;
        alloc_watch_start();
        alloc_watch_fail_at(k);
        const int failed = c.run(a.data(), b.data(), cc.data(), n);
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_EQ(failed, -1) << "allocation " << k << " failing";
        EXPECT_EQ(r.calls, k) << "no allocation after the failed one " << k;
        EXPECT_EQ(r.held, 0) << "blocks left held when allocation " << k << " fails";
        EXPECT_TRUE(same_bits(a, c.writes_har_first ? har_of_bc : a0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(b, b0)) << "allocation " << k;
        EXPECT_TRUE(same_bits(cc, c0)) << "allocation " << k;
    }
}

const alloc_case cases[] = {
    {"fht, no tables", run_fht, 2, 0, false, 1u},
    {"fht, one-entry tables", run_fht, 4, 1, false, 1u},
    {"fht", run_fht, 64, 1, false, 1u},
    {"dht, empty", run_dht, 0, 0, false, 1u},
    {"dht", run_dht, 24, 1, false, 1u},
    // From 32 on dht sweeps the products i j with a scratch block of its own.
    {"dht, swept", run_dht, 64, 2, false, 1u},
    {"spectr_har, pair", run_spectr_har, 2, 1, false, 1u},
    {"spectr_har", run_spectr_har, 32, 2, false, 1u},
    {"argument_har", run_argument_har, 32, 2, false, 1u},
    {"furie_har", run_furie_har, 32, 2, false, 1u},
    {"furie_inv", run_furie_inv, 32, 1, true, 1u},
    // fht takes one block for any count that is not a power of two: the odd
    // split (3, 4095), the paired mixed-radix form (1000), Rader's
    // permutation for primes (997, and 65537 at its cyclic length), and the
    // chirp convolution (111 odd, 2050 with paired samples).
    {"fht, odd smooth", run_fht, 3, 1, false, 11u},
    {"fht, odd smooth, several levels", run_fht, 4095, 1, false, 11u},
    {"fht, paired smooth", run_fht, 1000, 1, false, 11u},
    {"fht, prime", run_fht, 997, 1, false, 11u},
    {"fht, prime at its cyclic length", run_fht, 65537, 1, false, 11u},
    {"fht, odd chirp", run_fht, 111, 1, false, 11u},
    {"fht, paired chirp", run_fht, 2050, 1, false, 11u},
    {"spectr_har, any count", run_spectr_har, 1000, 2, false, 11u},
    {"argument_har, any count", run_argument_har, 997, 2, false, 11u},
    {"furie_har, any count", run_furie_har, 1000, 2, false, 11u},
    {"furie_inv, any count", run_furie_inv, 997, 1, true, 11u},
};

TEST(alloc_failure, each_allocation_failing_in_turn)
{
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.name);
        check_each_allocation_failing(c);
    }
}

// With N of 0, 1 and 2 fht and dht need no table, so a failing allocator
// changes nothing.
TEST(alloc_failure, empty_tables_need_no_allocation)
{
    for (int n : {0, 1, 2}) {
        float x[2] = {1, 2};
        alloc_watch_start();
        alloc_watch_fail_at(1);
        const int status = fht(x, n);
        const int dstatus = n == 0 ? dht(x, 0) : 0;
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_EQ(status, 0) << n;
        EXPECT_EQ(dstatus, 0);
        EXPECT_EQ(r.calls, 0) << n;
    }
}

// The scratch the header promises for each kind of count, and no more than
// the earlier code took for the same count (its peak measured with this
// watcher before the odd split and Rader's permutation replaced the chirp
// convolution for those counts; at 10^6, where the path did not change,
// with the long transform's columns transformed eight at a time, whose two
// buffers of 8 p entries came to 137 KB more than the 77.6 KB of tables and
// work before).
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
    {1000000, 16, 8214816}, // paired, split
    {65537, 40, 5295568},   // prime, cyclic at n - 1
    {100003, 40, 8137824},  // prime, zero-padded
    {999983, 40, 80187728}, // prime, zero-padded
    {111, 160, 17184},      // chirp, odd
    {131074, 160, 5295568}, // chirp, paired
};

const std::size_t small_tables = 1100000; // bytes allowed besides, below 2^16 samples

TEST(any_count_scratch, peak_within_the_stated_bound_and_no_higher_than_before)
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

// The largest prime factor of n >= 2, by trial division.
int largest_prime_factor(int n)
{
    int largest = 1;
    for (int d = 2; static_cast<long long>(d) * d <= n; d++)
        while (n % d == 0) {
            n /= d;
            largest = d;
        }
    return n > 1 ? n : largest;
}

// The header's bound on fht's scratch at a count n that is not a power of
// two, in bytes.
double stated_bound(int n)
{
    const int largest = largest_prime_factor(n);
    const double per_sample =
        largest <= static_cast<int>(cfft_max_prime) ? 16 : largest == n ? 40 : 160;
    return per_sample * n + (n < 65536 ? static_cast<double>(small_tables) : 0);
}

// The block fht reserves, at every count to 2^16 and at counts spread over
// the rest of the int range (the largest primes and their neighbours among
// them), within the header's bound.  That the reservation is what a call
// takes is the next test's check.
TEST(any_count_scratch, reservation_within_the_stated_bound_at_every_count)
{
    std::vector<int> counts;
    for (int n = 3; n <= 65536; n++)
        counts.push_back(n);
    std::uint32_t state = 12345u;
    for (int k = 0; k < 3000; k++)
        counts.push_back(65537 + static_cast<int>(next_random(&state) % (2147483647u - 65537u)));
    for (int n : {65537, 65539, 131071, 999983, 1000003, 2147483629, 2147483646, 2147483647})
        counts.push_back(n);
    int checked = 0;
    for (int n : counts) {
        if ((n & (n - 1)) == 0)
            continue;
        const std::uint64_t reserved = fht_any_scratch(n);
        if (reserved == UINT64_MAX) { // more than the address space: the call refuses
            EXPECT_LT(sizeof(std::size_t), 8u) << "N = " << n;
            continue;
        }
        EXPECT_LE(static_cast<double>(reserved), stated_bound(n)) << "N = " << n;
        EXPECT_GT(reserved, 0u) << "N = " << n;
        checked++;
    }
    EXPECT_GT(checked, 65000);
}

// A call's one block is exactly the reservation, on every path: the odd
// split (one level and several), the paired smooth transform (short and
// split for the cache), Rader's permutation (cyclic and zero-padded, of a
// prime and inside a composite length, odd and paired; the columns of a
// prime, across them by the passes and by Rader's permutation of a second
// prime, or with twiddles, 67^2 and 2 67^2; 9514 = 2 67 71), and the chirp convolution
// (odd and paired: 347261 = 67 71 73 and twice that), at the counts where
// the scratch is largest for its count too.
TEST(any_count_scratch, peak_equals_the_reservation_on_every_path)
{
    for (int n :
         {3,   4095, 390625, 1000, 65520,    1000000, 83,      32411,  65537, 100003, 111,   129,
          201, 501,  60042,  4489, 2 * 4489, 131074,  83 * 89, 196611, 9514,  347261, 694522}) {
        std::vector<float> x = random_samples(n, 5u);
        alloc_watch_start();
        const int status = fht(x.data(), n);
        const alloc_watch_report r = alloc_watch_state();
        alloc_watch_stop();
        ASSERT_EQ(status, 0) << n;
        EXPECT_EQ(r.calls, 1) << "N = " << n;
        EXPECT_EQ(r.peak_bytes, fht_any_scratch(n)) << "N = " << n;
    }
}

} // namespace
