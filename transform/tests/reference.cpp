// reference.cpp - the fast and the direct Hartley transforms written plainly
// from their definitions, as the standard the optimised library is held to
// bit for bit.
//
// Keep this file independent of the library: it must share no code, no
// header and no helper with transform/src, and must not be "simplified" by
// copying a loop from there.  Where it and the library agree, they agree
// because both follow the same definition, not because one is the other;
// that is the only way the exact tests can catch a fault in the library.
// Speed does not matter here; plainness does.
#include "reference.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

float library_pi()
{
    return static_cast<float>(4.0 * std::atan(1.0));
}

// The lowest `bits` bits of v read backwards.
int reversed(int v, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; b++)
        if (v & (1 << b))
            r |= 1 << (bits - 1 - b);
    return r;
}

// Element k moves to the index whose binary form is that of k read
// backwards; every element is copied as its 32-bit pattern, so NaNs keep
// their payloads.
void reorder(float *x, int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        bits++;
    std::vector<std::uint32_t> moved(static_cast<std::size_t>(n));
    for (int k = 0; k < n; k++)
        std::memcpy(&moved[static_cast<std::size_t>(reversed(k, bits))], &x[k], sizeof(float));
    for (int k = 0; k < n; k++)
        std::memcpy(&x[k], &moved[static_cast<std::size_t>(k)], sizeof(float));
}

} // namespace

void reference_fht_tables(float *cos_table, float *sin_table, int n, float pi_f)
{
    for (int k = 1; k <= n / 4; k++) {
        double angle = 2.0 * static_cast<double>(pi_f);
        angle = angle * k;
        angle = angle / n;
        cos_table[k - 1] = static_cast<float>(std::cos(angle));
        sin_table[k - 1] = static_cast<float>(std::sin(angle));
    }
}

int reference_fht(float *data, int n)
{
    float *cos_table = nullptr;
    float *sin_table = nullptr;
    if (n >= 4) {
        cos_table =
            static_cast<float *>(std::malloc(sizeof(float) * static_cast<std::size_t>(n / 4)));
        sin_table =
            static_cast<float *>(std::malloc(sizeof(float) * static_cast<std::size_t>(n / 4)));
        if (!cos_table || !sin_table) {
            std::free(cos_table);
            std::free(sin_table);
            return -1;
        }
        reference_fht_tables(cos_table, sin_table, n, library_pi());
    }

    reorder(data, n);

    // Pass of length 2.
    for (int j = 0; j + 2 <= n; j += 2) {
        const float a = data[j];
        const float b = data[j + 1];
        data[j] = a + b;
        data[j + 1] = a - b;
    }
    // Pass of length 4.
    if (n >= 4) {
        for (int j = 0; j + 4 <= n; j += 4) {
            const float a0 = data[j];
            const float a1 = data[j + 1];
            const float a2 = data[j + 2];
            const float a3 = data[j + 3];
            data[j] = a0 + a2;
            data[j + 1] = a1 + a3;
            data[j + 2] = a0 - a2;
            data[j + 3] = a1 - a3;
        }
    }
    // General stages, half-length h, table stride n / (2 h).
    for (int h = 4; h <= n / 2; h *= 2) {
        const int s = n / (2 * h);
        for (int b = 0; b < n; b += 2 * h) {
            const float y0 = data[b];
            const float y1 = data[b + h];
            data[b] = y0 + y1;
            data[b + h] = y0 - y1;
            for (int k = 1; k <= h / 2; k++) {
                const int A = b + k;
                const int B = b + h + k;
                const int D = b + h - k;
                const int E = b + 2 * h - k;
                const double ck = cos_table[k * s - 1];
                const double sk = sin_table[k * s - 1];
                const double xB = data[B];
                const double xE = data[E];
                const float u = static_cast<float>(xB * ck + xE * sk);
                const float v = static_cast<float>(xB * sk - xE * ck);
                const float a = data[A];
                const float d = data[D];
                const float p0 = a + u;
                const float p1 = a - u;
                const float p2 = d + v;
                const float p3 = d - v;
                // In this order: at k = h/2, A = D and B = E, and the later
                // stores win.
                data[A] = p0;
                data[B] = p1;
                data[D] = p2;
                data[E] = p3;
            }
        }
    }

    std::free(cos_table);
    std::free(sin_table);
    return 0;
}

int reference_dht(float *data, int n)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    std::vector<float> out(static_cast<std::size_t>(n));
    const float w = static_cast<float>(2.0 * static_cast<double>(library_pi()) / n);
    for (int i = 0; i < n; i++) {
        float acc = 0.0f;
        for (int j = 0; j < n; j++) {
            // The angle (i w) j in double, then rounded to float.
            double angle = static_cast<double>(i);
            angle = angle * static_cast<double>(w);
            angle = angle * static_cast<double>(j);
            const double theta = static_cast<float>(angle);
            const double term = (std::sin(theta) + std::cos(theta)) * static_cast<double>(data[j]);
            acc = static_cast<float>(term + static_cast<double>(acc));
        }
        out[static_cast<std::size_t>(i)] = acc;
    }
    std::memcpy(data, out.data(), sizeof(float) * static_cast<std::size_t>(n));
    return 0;
}
