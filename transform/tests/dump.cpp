// dump.cpp - runs every library routine over fixed pseudo-random inputs of
// many lengths, ordinary and special values (signed zeros, NaNs, infinities,
// subnormals, values near the largest float), and writes each status and the
// bit pattern of every output element to a file; then, with every kernel
// kind, the radix-2 transform (stateless and through a plan), its tables and
// the direct transform over the exactness cases (exact_util.h) and the
// vector sine and cosine over their angles, one digest of the bits per
// case.  Each part goes to a file of its
// own; builds of the library with different optimisation must produce
// identical files.  The exact tests show that one build equals the
// reference, this check that every build equals it.
//
// Which of two NaN operands a sum passes on depends on the operand order the
// compiler picks for a commutative operation, which the language leaves
// open; every NaN is therefore written as one pattern.  All other bits,
// signs of zero included, are written as they are.
#include "exact_util.h"
#include "velkor.h"

#include "drivers.h"
#include "fht_plan.h"
#include "fht_tables.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum input_kind {
    ORDINARY,
    SPECIAL,
    ANY_BITS,
    KIND_COUNT
};

const std::uint32_t special_bits[] = {
    0x00000000, 0x80000000,             // zeros
    0x7FC00000, 0xFFC00000, 0x7FA00001, // NaNs, one signalling
    0x7F800000, 0xFF800000,             // infinities
    0x00000001, 0x807FFFFF, 0x00400000, // subnormals
    0x7F7FFFFF, 0xFF7FFFFF, 0x7F000000, // near the largest float
    0x00800000, 0x3F800000, 0xBFC00000,
};

// One value: ORDINARY in [-1, 1) scaled by 2^-8 .. 2^8, SPECIAL mixes in the
// table above one time in six, ANY_BITS is any 32-bit pattern.
float value(std::uint32_t *s, input_kind kind)
{
    const std::uint32_t r = next_random(s);
    if (kind == ANY_BITS)
        return from_bits(r);
    if (kind == SPECIAL && r % 6 == 0)
        return from_bits(special_bits[(r >> 8) % (sizeof special_bits / sizeof special_bits[0])]);
    const float unit =
        static_cast<float>(static_cast<std::int32_t>(next_random(s)) >> 8) / 8388608.0f;
    const int shift = static_cast<int>(r % 17) - 8;
    return shift >= 0 ? unit * static_cast<float>(1 << shift)
                      : unit / static_cast<float>(1 << -shift);
}

std::vector<float> values(int n, std::uint32_t seed, input_kind kind)
{
    std::uint32_t s = seed * 2654435761u + 0x9E3779B9u;
    std::vector<float> v(n > 0 ? n : 0);
    for (float &x : v)
        x = value(&s, kind);
    return v;
}

struct writer {
    std::FILE *f;
};

void put(writer *w, std::uint32_t u)
{
    std::fwrite(&u, sizeof u, 1, w->f);
}

// The bits of x, every NaN as one pattern.
std::uint32_t dump_bits(float x)
{
    const std::uint32_t u = bits(x);
    return (u & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : u;
}

void put_array(writer *w, const std::vector<float> &v)
{
    for (float x : v)
        put(w, dump_bits(x));
}

// A 64-bit FNV-1a digest of a run of 32-bit words, so that the large cases
// take a few bytes of the file each.
struct digest {
    std::uint64_t h = 0xcbf29ce484222325u;
    void add(std::uint32_t u)
    {
        for (int b = 0; b < 4; b++) {
            h ^= (u >> (8 * b)) & 0xFFu;
            h *= 0x100000001b3u;
        }
    }
    void add(const float *x, std::size_t n)
    {
        for (std::size_t k = 0; k < n; k++)
            add(dump_bits(x[k]));
    }
    void add(double d)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        add(static_cast<std::uint32_t>(u));
        add(static_cast<std::uint32_t>(u >> 32));
    }
};

void put_digest(writer *w, const digest &d)
{
    put(w, static_cast<std::uint32_t>(d.h));
    put(w, static_cast<std::uint32_t>(d.h >> 32));
}

std::vector<int> counts(int last_small, std::initializer_list<int> more)
{
    std::vector<int> c;
    for (int n = 0; n <= last_small; n++)
        c.push_back(n);
    c.insert(c.end(), more);
    return c;
}

// Runs routine number id over every count and input kind; run gets three
// arrays (input or in-place data first) and the count, and returns a status.
template <typename F>
void dump_routine(writer *w, std::uint32_t id, const std::vector<int> &ns, F run)
{
    for (int n : ns)
        for (int kind = 0; kind < KIND_COUNT; kind++) {
            const std::uint32_t seed = id * 100003u + static_cast<std::uint32_t>(n) * 31u +
                                       static_cast<std::uint32_t>(kind);
            std::vector<float> a = values(n, seed, static_cast<input_kind>(kind));
            std::vector<float> b = values(n, seed + 1, static_cast<input_kind>(kind));
            std::vector<float> c = values(n, seed + 2, static_cast<input_kind>(kind));
            const int status = run(a.data(), b.data(), c.data(), n);
            put(w, id);
            put(w, static_cast<std::uint32_t>(n));
            put(w, static_cast<std::uint32_t>(kind));
            put(w, static_cast<std::uint32_t>(status));
            put_array(w, a);
            put_array(w, b);
            put_array(w, c);
        }
}

// dht of pairs (x0, x1) with x0 = -f(c x1), c = sin pi_f + cos pi_f: the
// second result is the small rest of c x1, where the rounding of each term to
// double before it is added shows.
void dump_dht_cancelling(writer *w)
{
    const float pi_f = library_pi_f();
    const double c = std::sin(static_cast<double>(pi_f)) + std::cos(static_cast<double>(pi_f));
    std::uint32_t s = 2024;
    for (int k = 0; k < 1000; k++) {
        const float x1 = static_cast<float>(next_random(&s) >> 8) / 16777216.0f + 0.5f;
        float x[2] = {-static_cast<float>(c * x1), x1};
        put(w, static_cast<std::uint32_t>(dht(x, 2)));
        put_array(w, std::vector<float>(x, x + 2));
    }
}

// One transform of each case with the given kind's kernels: its status and
// the digest of the result.
template <typename F>
void dump_cases(writer *w, std::uint32_t id, simd_kind kind, const std::vector<exact_case> &cases,
                F run)
{
    for (const exact_case &c : cases) {
        std::vector<float> x = case_input(c);
        const int status = run(x.data(), c.n, kind);
        digest d;
        d.add(x.data(), x.size());
        put(w, id);
        put(w, static_cast<std::uint32_t>(kind));
        put(w, static_cast<std::uint32_t>(status));
        put_digest(w, d);
    }
}

// Both tables of every power of two from 4 to 2^22 by the given builder.
template <typename F>
void dump_tables(writer *w, std::uint32_t id, F build)
{
    for (int n = 4; n <= 1 << 22; n *= 2) {
        std::vector<float> c(n / 4), s(n / 4);
        build(c.data(), s.data(), n);
        digest d;
        d.add(c.data(), c.size());
        d.add(s.data(), s.size());
        put(w, id);
        put_digest(w, d);
    }
}

// A plan of the given kind made and run once on x.
int plan_run_kind(float *x, int n, simd_kind kind)
{
    fht_plan *plan = fht_plan_new_kind(n, kind);
    const int status = plan ? fht_plan_run(x, plan) : -1;
    fht_plan_free(plan);
    return status;
}

void dump_fht_kernels(writer *w)
{
    for (simd_kind kind : kinds_here()) {
        dump_cases(w, 20, kind, fht_exact_cases(), fht_pow2_kind);
        dump_cases(w, 21, kind, fht_exact_cases(), plan_run_kind);
    }
}

void dump_dht_kernels(writer *w)
{
    for (simd_kind kind : kinds_here())
        dump_cases(w, 21, kind, dht_exact_cases(), dht_kind);
}

void dump_table_builders(writer *w)
{
    const float pi_f = library_pi_f();
    for (simd_kind kind : kinds_here())
        dump_tables(w, 22,
                    [&](float *c, float *s, int n) { fht_fill_tables(c, s, n, pi_f, kind); });
    dump_tables(w, 23, [&](float *c, float *s, int n) { fht_fill_tables_exact(c, s, n, pi_f); });
}

void dump_sincos(writer *w)
{
#if VELKOR_HAVE_DHT_AVX2
    if (simd_level() < SIMD_AVX2)
        return;
    for (const std::vector<float> &a : sincos_angle_sets()) {
        digest d;
        for (std::size_t k = 0; k + 4 <= a.size(); k += 4) {
            const double t[4] = {a[k], a[k + 1], a[k + 2], a[k + 3]};
            double sv[4], cv[4];
            dht_sincos_avx2(t, sv, cv);
            for (int l = 0; l < 4; l++) {
                d.add(sv[l]);
                d.add(cv[l]);
            }
        }
        put(w, 24);
        put_digest(w, d);
    }
#else
    (void)w;
#endif
}

void dump_routines(writer *w)
{
    // 201, 4489, 7387 and 9514 take a prime's real columns, across them
    // the passes, twiddles, Rader's permutation and two index maps.
    const std::vector<int> fht_counts =
        counts(70, {74,   100,  128,  159,  201,  256,   512,   1000,   1024,   2048,
                    4095, 4096, 4489, 7387, 9514, 16384, 65537, 100003, 131074, 196608});
    const std::vector<int> dht_counts = counts(70, {100, 127, 128, 255, 256});
    const std::vector<int> pass_counts = counts(70, {1000, 1024});

    dump_routine(w, 1, fht_counts, [](float *a, float *, float *, int n) { return fht(a, n); });
    dump_routine(w, 2, dht_counts, [](float *a, float *, float *, int n) { return dht(a, n); });
    dump_routine(w, 3, pass_counts, [](float *a, float *, float *, int n) {
        norm_data(a, n);
        return 0;
    });
    dump_routine(w, 4, pass_counts, [](float *a, float *b, float *, int n) {
        spectr(a, b, n);
        return 0;
    });
    dump_routine(w, 5, pass_counts, [](float *a, float *b, float *, int n) {
        argument(a, b, n);
        return 0;
    });
    dump_routine(w, 6, fht_counts,
                 [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); });
    dump_routine(w, 7, fht_counts,
                 [](float *a, float *b, float *, int n) { return argument_har(a, b, n); });
    dump_routine(w, 8, pass_counts, [](float *a, float *b, float *c, int n) {
        furie(a, b, c, n);
        return 0;
    });
    dump_routine(w, 9, fht_counts,
                 [](float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); });
    dump_routine(w, 10, pass_counts, [](float *a, float *b, float *c, int n) {
        har(a, b, c, n);
        return 0;
    });
    dump_routine(w, 11, fht_counts,
                 [](float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); });
    dump_dht_cancelling(w);
}

// The parts of the dump, each its own test so that they run side by side.
struct dump_part {
    const char *name;
    void (*write)(writer *w);
};

const dump_part PARTS[] = {
    {"routines", dump_routines},       {"fht_kernels", dump_fht_kernels},
    {"dht_kernels", dump_dht_kernels}, {"tables", dump_table_builders},
    {"sincos", dump_sincos},
};

} // namespace

int main(int argc, char **argv)
{
    const dump_part *part = nullptr;
    for (const dump_part &p : PARTS)
        if (argc == 3 && std::strcmp(argv[1], p.name) == 0)
            part = &p;
    if (!part) {
        std::fprintf(stderr,
                     "usage: %s routines|fht_kernels|dht_kernels|tables|sincos output-file\n",
                     argv[0]);
        return 2;
    }
    writer w{std::fopen(argv[2], "wb")};
    if (!w.f) {
        std::perror(argv[2]);
        return 1;
    }
    part->write(&w);
    if (std::fclose(w.f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
