// dump.cpp - runs every library routine over fixed pseudo-random inputs of
// many lengths, ordinary and special values (signed zeros, NaNs, infinities,
// subnormals, values near the largest float), and writes each status and the
// bit pattern of every output element to a file.  Builds of the library with
// different optimisation must produce identical files.
//
// Which of two NaN operands a sum passes on depends on the operand order the
// compiler picks for a commutative operation, which the language leaves
// open; every NaN is therefore written as one pattern.  All other bits,
// signs of zero included, are written as they are.
#include "velkor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum input_kind { ORDINARY, SPECIAL, ANY_BITS, KIND_COUNT };

std::uint32_t next(std::uint32_t *s)
{
    std::uint32_t x = *s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *s = x;
    return x;
}

float from_bits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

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
    const std::uint32_t r = next(s);
    if (kind == ANY_BITS)
        return from_bits(r);
    if (kind == SPECIAL && r % 6 == 0)
        return from_bits(special_bits[(r >> 8) % (sizeof special_bits / sizeof special_bits[0])]);
    const float unit = static_cast<float>(static_cast<std::int32_t>(next(s)) >> 8) / 8388608.0f;
    const int shift = static_cast<int>(r % 17) - 8;
    return shift >= 0 ? unit * static_cast<float>(1 << shift) : unit / static_cast<float>(1 << -shift);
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

void put_array(writer *w, const std::vector<float> &v)
{
    for (float x : v) {
        std::uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        put(w, (u & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : u);
    }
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
            const std::uint32_t seed = id * 100003u + static_cast<std::uint32_t>(n) * 31u + static_cast<std::uint32_t>(kind);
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
    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    const double c = std::sin(static_cast<double>(pi_f)) + std::cos(static_cast<double>(pi_f));
    std::uint32_t s = 2024;
    for (int k = 0; k < 1000; k++) {
        const float x1 = static_cast<float>(next(&s) >> 8) / 16777216.0f + 0.5f;
        float x[2] = {-static_cast<float>(c * x1), x1};
        put(w, static_cast<std::uint32_t>(dht(x, 2)));
        put_array(w, std::vector<float>(x, x + 2));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-file\n", argv[0]);
        return 2;
    }
    writer w{std::fopen(argv[1], "wb")};
    if (!w.f) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<int> fht_counts =
        counts(70, {74, 100, 128, 159, 256, 512, 1000, 1024, 2048, 4095, 4096, 16384, 65537, 100003});
    const std::vector<int> dht_counts = counts(70, {100, 127, 128, 255, 256});
    const std::vector<int> pass_counts = counts(70, {1000, 1024});

    dump_routine(&w, 1, fht_counts, [](float *a, float *, float *, int n) { return fht(a, n); });
    dump_routine(&w, 2, dht_counts, [](float *a, float *, float *, int n) { return dht(a, n); });
    dump_routine(&w, 3, pass_counts, [](float *a, float *, float *, int n) { norm_data(a, n); return 0; });
    dump_routine(&w, 4, pass_counts, [](float *a, float *b, float *, int n) { spectr(a, b, n); return 0; });
    dump_routine(&w, 5, pass_counts, [](float *a, float *b, float *, int n) { argument(a, b, n); return 0; });
    dump_routine(&w, 6, fht_counts, [](float *a, float *b, float *, int n) { return spectr_har(a, b, n); });
    dump_routine(&w, 7, fht_counts, [](float *a, float *b, float *, int n) { return argument_har(a, b, n); });
    dump_routine(&w, 8, pass_counts, [](float *a, float *b, float *c, int n) { furie(a, b, c, n); return 0; });
    dump_routine(&w, 9, fht_counts, [](float *a, float *b, float *c, int n) { return furie_har(a, b, c, n); });
    dump_routine(&w, 10, pass_counts, [](float *a, float *b, float *c, int n) { har(a, b, c, n); return 0; });
    dump_routine(&w, 11, fht_counts, [](float *a, float *b, float *c, int n) { return furie_inv(a, b, c, n); });
    dump_dht_cancelling(&w);

    if (std::fclose(w.f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
