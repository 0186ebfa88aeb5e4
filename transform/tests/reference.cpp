// reference.cpp - the plain transcriptions of the fast and the direct
// Hartley transforms that the optimised library is held to, bit for bit:
// the tables from one libm cosine and sine per entry, the walk reordering,
// and the stages one after the other; the direct sum term by term.
#include "reference.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Entry k - 1 gets the cosine and the sine of 2 pi k / n for k = 1 .. n/4,
// with the angle formed as (2 pi) * k / n in double.
void reference_fht_tables(float *cos_table, float *sin_table, int n, float pi_f)
{
    for (int k = 1; k <= n / 4; k++) {
        const double theta = 2.0 * pi_f * k / n;
        cos_table[k - 1] = static_cast<float>(std::cos(theta));
        sin_table[k - 1] = static_cast<float>(std::sin(theta));
    }
}

namespace {

// Exchanges two elements as 32-bit patterns, so a NaN moves unchanged.
void swap_elements(float *x, int a, int b)
{
    std::uint32_t ta, tb;
    std::memcpy(&ta, x + a, sizeof ta);
    std::memcpy(&tb, x + b, sizeof tb);
    std::memcpy(x + a, &tb, sizeof tb);
    std::memcpy(x + b, &ta, sizeof ta);
}

// Puts the array into bit-reversed order in one walk over the even indices
// below n/2; j runs as the bit reverse of i, and each step swaps the pairs
// (i + 1, j + half), then (i, j) and (i + half + 1, j + half + 1) when j > i.
void bit_reverse(float *x, int n)
{
    const int half = n / 2;
    int i = 0;
    int j = 0;
    while (i < half - 1) {
        swap_elements(x, i + 1, j + half);
        i += 2;
        int k = half / 2;
        while (j >= k) {
            j -= k;
            k /= 2;
        }
        j += k;
        if (j > i) {
            swap_elements(x, i, j);
            swap_elements(x, i + half + 1, j + half + 1);
        }
    }
}

void pass_length2(float *x, int n)
{
    for (int j = 0; j + 1 < n; j += 2) {
        const float a = x[j];
        const float b = x[j + 1];
        x[j] = a + b;
        x[j + 1] = a - b;
    }
}

void pass_length4(float *x, int n)
{
    for (int j = 0; j + 3 < n; j += 4) {
        const float a0 = x[j], a1 = x[j + 1], a2 = x[j + 2], a3 = x[j + 3];
        x[j] = a0 + a2;
        x[j + 1] = a1 + a3;
        x[j + 2] = a0 - a2;
        x[j + 3] = a1 - a3;
    }
}

// One block of half-length h starting at b.  Step k updates the element k
// and its mirror h - k in both halves of the block with one twiddle pair.
// At k = h/2 the two index pairs coincide (a == d, B == E) and the later
// stores win.
void butterfly_block(float *x, int b, int h, int stride,
                     const float *cos_table, const float *sin_table)
{
    const float y0 = x[b];
    const float y1 = x[b + h];
    x[b] = y0 + y1;
    x[b + h] = y0 - y1;
    for (int k = 1; k <= h / 2; k++) {
        const int ia = b + k;
        const int ib = b + h + k;
        const int id = b + h - k;
        const int ie = b + 2 * h - k;
        const double ck = cos_table[k * stride - 1];
        const double sk = sin_table[k * stride - 1];
        const double xb = x[ib];
        const double xe = x[ie];
        const float u = static_cast<float>(xb * ck + xe * sk);
        const float v = static_cast<float>(xb * sk - xe * ck);
        const float a = x[ia];
        const float d = x[id];
        const float p0 = a + u;
        const float p1 = a - u;
        const float p2 = d + v;
        const float p3 = d - v;
        x[ia] = p0;
        x[ib] = p1;
        x[id] = p2;
        x[ie] = p3;
    }
}

void general_stages(float *x, int n, const float *cos_table, const float *sin_table)
{
    for (int h = 4; h <= n / 2; h *= 2) {
        const int stride = n / (2 * h);
        for (int b = 0; b < n; b += 2 * h)
            butterfly_block(x, b, h, stride, cos_table, sin_table);
    }
}

} // namespace

int reference_fht(float *data, int n)
{
    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    const int quarter = n / 4;
    float *cos_table = nullptr;
    float *sin_table = nullptr;
    if (quarter > 0) {
        cos_table = static_cast<float *>(std::malloc(sizeof(float) * quarter));
        if (!cos_table)
            return -1;
        sin_table = static_cast<float *>(std::malloc(sizeof(float) * quarter));
        if (!sin_table) {
            std::free(cos_table);
            return -1;
        }
    }

    reference_fht_tables(cos_table, sin_table, n, pi_f);
    bit_reverse(data, n);
    pass_length2(data, n);
    if (n > 2)
        pass_length4(data, n);
    if (n > 4)
        general_stages(data, n, cos_table, sin_table);

    std::free(cos_table);
    std::free(sin_table);
    return 0;
}

namespace {

// Output element i: the sum over j of x[j] * (sin + cos) of the angle
// (i * w) * j, rounded to float; each term stays a double until it is added.
float dht_element(const float *x, int n, int i, float w)
{
    float acc = 0.0f;
    for (int j = 0; j < n; j++) {
        const float theta = static_cast<float>(static_cast<double>(i) * w * j);
        const double t = (std::sin(static_cast<double>(theta)) + std::cos(static_cast<double>(theta)))
                         * static_cast<double>(x[j]);
        acc = static_cast<float>(t + acc);
    }
    return acc;
}

} // namespace

int reference_dht(float *data, int n)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    float *result = static_cast<float *>(std::malloc(sizeof(float) * n));
    if (!result)
        return -1;

    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    const float w = static_cast<float>(2.0 * pi_f / n);
    for (int i = 0; i < n; i++)
        result[i] = dht_element(data, n, i, w);

    std::memcpy(data, result, static_cast<std::size_t>(n) * sizeof(float));
    std::free(result);
    return 0;
}
