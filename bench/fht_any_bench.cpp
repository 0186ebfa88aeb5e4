// fht_any_bench.cpp - fht and fht_plan_run at counts that are not powers of
// two, beside FFTW's single-precision DHT of the same count and its
// single-precision real FFT followed by the step a user writes to turn it
// into the Hartley spectrum (H[k] = Re X[k] - Im X[k], H[N - k] = Re X[k] +
// Im X[k]), and beside fht at the nearest power of two, all in this one
// process; after the run, a table of the ratios from the medians of that
// same run, and each transform's accuracy against FFTW's long-double DHT of
// the same samples (also at 10^7 samples, untimed); then the same for odd
// counts whose first level has only a few columns.
//
// FFTW plans are made beforehand with FFTW_MEASURE, and only their execution
// (with the combine step) is timed; fht plans are made before the timing
// too.  Each fht and plan call starts from the same samples: the copy of N
// floats into the transformed array (copy_samples) is part of every fht
// time; FFTW runs out of place and needs none.
#include "bench_common.h"
#include "median_table.h"
#include "velkor.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct any_count {
    int n;
    const char *what;
};

const any_count counts[] = {
    {74, "74 = 2·37"},
    {83, "83 (prime)"},
    {111, "111 = 3·37"},
    {1000, "1000"},
    {1536, "1536 = 3·2^9"},
    {4095, "4095 = 3²·5·7·13"},
    {17017, "17017 = 7·11·13·17"},
    {20495, "20495 = 5·4099"},
    {60042, "60042 = 2·3·10007"},
    {64507, "64507 = 251·257"},
    {65537, "65537 (prime)"},
    {100000, "100000"},
    {100003, "100003 (prime)"},
    {131074, "131074 = 2·65537"},
    {196608, "196608 = 3·2^16"},
    {196611, "196611 = 3·65537"},
    {390625, "390625 = 5^8"},
    {510510, "510510 = 2·3·5·7·11·13·17"},
    {999983, "999983 (prime)"},
    {1000000, "10^6"},
};

// Odd counts whose first level (their largest prime factor p, above the
// radices of the short passes) has only 3, 5 or 7 columns: a second table.
const any_count few_columns[] = {
    {3 * 37, "3·37"}, {5 * 37, "5·37"}, {7 * 37, "7·37"}, {3 * 41, "3·41"}, {5 * 41, "5·41"},
    {7 * 41, "7·41"}, {3 * 43, "3·43"}, {5 * 43, "5·43"}, {7 * 43, "7·43"}, {3 * 47, "3·47"},
    {5 * 47, "5·47"}, {7 * 47, "7·47"}, {3 * 53, "3·53"}, {5 * 53, "5·53"}, {7 * 53, "7·53"},
    {3 * 59, "3·59"}, {5 * 59, "5·59"}, {7 * 59, "7·59"}, {3 * 61, "3·61"}, {5 * 61, "5·61"},
    {7 * 61, "7·61"},
};

// Checked for accuracy only: the largest count.
const int ACCURACY_ONLY = 10000000;

// The targets: fht and plans no slower than FFTW's float DHT; plans at most
// twice, fht three times, FFTW's real FFT with the combine step; a prime
// within four times fht at its power-of-two neighbour.
const double DHT_TARGET = 1.0;
const double PLAN_R2C_TARGET = 2.0;
const double FHT_R2C_TARGET = 3.0;
const double PRIME_TARGET = 4.0;
const double ACCURACY_TARGET = 3e-7;

bool is_prime(int n)
{
    for (int d = 2; d * d <= n; d++)
        if (n % d == 0)
            return false;
    return n > 1;
}

// The power of two nearest n, the larger one on a tie.
int nearest_pow2(int n)
{
    int below = 1;
    while (below * 2 <= n)
        below *= 2;
    return n - below < 2 * below - n ? below : 2 * below;
}

// One FFTW plan per count and kind, made with FFTW_MEASURE the first time
// and kept for every repetition, its input filled after planning.
struct fftw_case {
    float *in = nullptr;
    float *out = nullptr;              // the DHT's, or the combined spectrum
    fftwf_complex *spectrum = nullptr; // the real FFT's
    fftwf_plan plan = nullptr;
};

fftw_case &fftw_for(int n, bool dht_kind)
{
    static std::map<std::pair<int, bool>, fftw_case> cases;
    fftw_case &c = cases[{n, dht_kind}];
    if (!c.plan) {
        c.in = fftwf_alloc_real(n);
        c.out = fftwf_alloc_real(n);
        if (dht_kind) {
            c.plan = fftwf_plan_r2r_1d(n, c.in, c.out, FFTW_DHT, FFTW_MEASURE);
        } else {
            c.spectrum = fftwf_alloc_complex(n / 2 + 1);
            c.plan = fftwf_plan_dft_r2c_1d(n, c.in, c.spectrum, FFTW_MEASURE);
        }
        const std::vector<float> x = samples(n);
        std::memcpy(c.in, x.data(), sizeof(float) * x.size());
    }
    return c;
}

// The Hartley spectrum h from the real FFT x of n real samples, as a user
// would write it: H[k] = Re X[k] - Im X[k] and H[n - k] = Re X[k] + Im X[k].
void combine(const fftwf_complex *x, float *h, int n)
{
    h[0] = x[0][0];
    for (int k = 1; 2 * k < n; k++) {
        h[k] = x[k][0] - x[k][1];
        h[n - k] = x[k][0] + x[k][1];
    }
    if (n % 2 == 0)
        h[n / 2] = x[n / 2][0] - x[n / 2][1];
}

void bm_fftw_dht(benchmark::State &state)
{
    const fftw_case &c = fftw_for(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        fftwf_execute(c.plan);
        benchmark::ClobberMemory();
    }
}

void bm_fftw_r2c_combined(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const fftw_case &c = fftw_for(n, false);
    for (auto _ : state) {
        fftwf_execute(c.plan);
        combine(c.spectrum, c.out, n);
        benchmark::ClobberMemory();
    }
}

std::string name(const char *what, int n)
{
    return std::string(what) + "/" + std::to_string(n);
}

// The counts of both tables, each once.
std::vector<any_count> every_count()
{
    std::vector<any_count> all(std::begin(counts), std::end(counts));
    for (const any_count &c : few_columns) {
        bool seen = false;
        for (const any_count &d : counts)
            seen = seen || d.n == c.n;
        if (!seen)
            all.push_back(c);
    }
    return all;
}

void register_all()
{
    std::map<int, bool> pow2_seen;
    for (const any_count &c : every_count()) {
        benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
            ->Arg(c.n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fht_plan", bm_plan)->Arg(c.n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_dht", bm_fftw_dht)
            ->Arg(c.n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_r2c_combined", bm_fftw_r2c_combined)
            ->Arg(c.n)
            ->Unit(benchmark::kMicrosecond);
        const int p = nearest_pow2(c.n);
        if (!pow2_seen[p]) {
            pow2_seen[p] = true;
            benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
                ->Arg(p)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// The largest |got - want| over the largest |want|.
double relative_error(const std::vector<float> &got, const std::vector<long double> &want)
{
    long double err = 0, top = 0;
    for (std::size_t k = 0; k < want.size(); k++) {
        err = std::fmax(err, std::fabs(static_cast<long double>(got[k]) - want[k]));
        top = std::fmax(top, std::fabs(want[k]));
    }
    return top > 0 ? static_cast<double>(err / top) : 0.0;
}

// The errors of fht, of a plan and of FFTW's float real FFT with the combine
// step on the benchmark's samples, against FFTW's long-double DHT.
struct accuracy {
    double fht = -1, plan = -1, fftw = -1;
};

accuracy accuracy_at(int n)
{
    const std::vector<float> x = samples(n);
    std::vector<long double> want(n);
    {
        std::vector<long double> in(x.begin(), x.end());
        fftwl_plan p = fftwl_plan_r2r_1d(n, in.data(), want.data(), FFTW_DHT, FFTW_ESTIMATE);
        fftwl_execute(p);
        fftwl_destroy_plan(p);
    }
    accuracy a;
    std::vector<float> h = x;
    if (fht(h.data(), n) == 0)
        a.fht = relative_error(h, want);
    h = x;
    if (fht_plan *plan = fht_plan_new(n)) {
        if (fht_plan_run(h.data(), plan) == 0)
            a.plan = relative_error(h, want);
        fht_plan_free(plan);
    }
    std::vector<float> in = x;
    fftwf_complex *spectrum = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan p = fftwf_plan_dft_r2c_1d(n, in.data(), spectrum, FFTW_ESTIMATE);
    fftwf_execute(p);
    combine(spectrum, h.data(), n);
    a.fftw = relative_error(h, want);
    fftwf_destroy_plan(p);
    fftwf_free(spectrum);
    return a;
}

std::string error_note(double e)
{
    char buf[48];
    if (e < 0)
        return "-";
    std::snprintf(buf, sizeof buf, "%.2g%s", e, e <= ACCURACY_TARGET ? "" : " (not met)");
    return buf;
}

std::string ratio(double a, double b, double target)
{
    char buf[48];
    if (a <= 0 || b <= 0)
        return "-";
    const double q = a / b;
    if (target <= 0)
        std::snprintf(buf, sizeof buf, "%.2f", q);
    else
        std::snprintf(buf, sizeof buf, "%.2f%s", q, q <= target ? "" : " (not met)");
    return buf;
}

// The table of times and ratios for count[0 .. size).
void print_ratios(const median_reporter &r, const any_count *count, std::size_t size)
{
    std::printf("| count | fht | plan | FFTW DHT | FFTW r2c + combine | fht / DHT | plan / DHT "
                "| fht / r2c+c | plan / r2c+c | fht at nearest 2^k | fht / fht at 2^k |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const any_count *c = count; c < count + size; c++) {
        const int p = nearest_pow2(c->n);
        const double f = r.median(name("fht", c->n));
        const double pl = r.median(name("fht_plan", c->n));
        const double d = r.median(name("fftw_dht", c->n));
        const double rc = r.median(name("fftw_r2c_combined", c->n));
        const double q = r.median(name("fht", p));
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s (2^%d) | %s |\n", c->what,
                    readable_time(f).c_str(), readable_time(pl).c_str(), readable_time(d).c_str(),
                    readable_time(rc).c_str(), ratio(f, d, DHT_TARGET).c_str(),
                    ratio(pl, d, DHT_TARGET).c_str(), ratio(f, rc, FHT_R2C_TARGET).c_str(),
                    ratio(pl, rc, PLAN_R2C_TARGET).c_str(), readable_time(q).c_str(),
                    __builtin_ctz(static_cast<unsigned>(p)),
                    ratio(f, q, is_prime(c->n) ? PRIME_TARGET : 0).c_str());
    }
}

void print_table(const median_reporter &r)
{
    std::printf("\n-- ratios\n\nfht and fht_plan_run at counts that are not powers of two, "
                "medians of one run; FFTW float (FFTW_MEASURE, execute only; the real FFT with "
                "the combine step); targets: fht and plan / DHT <= %.1f, plan / r2c+combine <= "
                "%.1f, fht / r2c+combine <= %.1f, a prime / fht at 2^k <= %.1f\n\n",
                DHT_TARGET, PLAN_R2C_TARGET, FHT_R2C_TARGET, PRIME_TARGET);
    print_ratios(r, counts, sizeof counts / sizeof counts[0]);
    std::printf("\nspread of the repetitions, (slowest - fastest) / median\n\n");
    std::printf("| count | fht | plan | FFTW DHT | FFTW r2c + combine |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: |\n");
    for (const any_count &c : counts)
        std::printf("| %s | %s | %s | %s | %s |\n", c.what,
                    percent(r.spread(name("fht", c.n))).c_str(),
                    percent(r.spread(name("fht_plan", c.n))).c_str(),
                    percent(r.spread(name("fftw_dht", c.n))).c_str(),
                    percent(r.spread(name("fftw_r2c_combined", c.n))).c_str());
    std::printf("\naccuracy: largest error over largest |H|, against FFTW's long-double DHT of "
                "the same samples (target <= %.0e)\n\n",
                ACCURACY_TARGET);
    std::printf(
        "| count | fht | plan | FFTW float r2c + combine |\n| --- | ---: | ---: | ---: |\n");
    for (const any_count &c : counts) {
        const accuracy a = accuracy_at(c.n);
        std::printf("| %s | %s | %s | %.2g |\n", c.what, error_note(a.fht).c_str(),
                    error_note(a.plan).c_str(), a.fftw);
    }
    const accuracy a = accuracy_at(ACCURACY_ONLY);
    std::printf("| 10^7 (untimed) | %s | %s | %.2g |\n", error_note(a.fht).c_str(),
                error_note(a.plan).c_str(), a.fftw);
    std::printf("\nodd counts with 3, 5 or 7 columns at their first level, the same run\n\n");
    print_ratios(r, few_columns, sizeof few_columns / sizeof few_columns[0]);
    std::printf("\n| count | fht accuracy | plan accuracy |\n| --- | ---: | ---: |\n");
    for (const any_count &c : few_columns) {
        const accuracy e = accuracy_at(c.n);
        std::printf("| %s | %s | %s |\n", c.what, error_note(e.fht).c_str(),
                    error_note(e.plan).c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_table(reporter);
    return 0;
}
