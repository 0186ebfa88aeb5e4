// dht.cpp - the direct Hartley transform: the defining sum evaluated term by
// term for any count, with single-precision angle step, angles and running
// sums, results gathered in a scratch array and copied over the input at the
// end.  From SWEEP_FROM on, the same terms are added in the same order by a
// sweep that takes each distinct term value once (dht_sweep.cpp), with a
// second scratch block of its own; short transforms run row by row, four
// rows at a time in vector lanes where the CPU has AVX2 (dht_avx2.cpp).
#include "velkor.h"
#include "drivers.h"
#include "kernels.h"
#include "scratch.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// From this count on the terms are swept by their product i j, each distinct
// value taken once (dht_sweep.cpp); below it row by row.
const int SWEEP_FROM = 32;

// Output element i: the sum over j of x[j] * (sin + cos) of the angle
// (i * w) * j, rounded to float; each term stays a double until it is added.
float dht_element(const float *x, int n, int i, float w)
{
    float acc = 0.0f;
    for (int j = 0; j < n; j++) {
        const float theta = static_cast<float>(static_cast<double>(i) * w * j);
        const double t =
            (std::sin(static_cast<double>(theta)) + std::cos(static_cast<double>(theta))) *
            static_cast<double>(x[j]);
        acc = static_cast<float>(t + acc);
    }
    return acc;
}

} // namespace

void dht_rows4_portable(const float *x, int n, float w, int i0, float *out)
{
    for (int r = 0; r < 4; r++)
        out[r] = dht_element(x, n, i0 + r, w);
}

void dht_rows8_portable(const float *x, int n, float w, int i0, float *out)
{
    for (int r = 0; r < 8; r++)
        out[r] = dht_element(x, n, i0 + r, w);
}

int dht(float *data, int n)
{
    return dht_kind(data, n, simd_level());
}

int dht_kind(float *data, int n, simd_kind kind)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    float *result = scratch_floats(n);
    if (!result)
        return -1;

    const float pi_f = library_pi_f();
    const float w = static_cast<float>(2.0 * pi_f / n);
    int i = 0;
    if (n >= SWEEP_FROM && n < (1 << 29)) {
        // The sweep's scratch memory is a scratch array like the result's:
        // without it the call fails, untouched, as without the result.
        if (!dht_sweep(data, n, w, result, kind, DHT_SWEEP_SHAPE)) {
            std::free(result);
            return -1;
        }
        i = n;
    }
    // (double) i * w is exact below 2^29, so the vector lanes' angles are
    // those of the plain rows.
    if (n < (1 << 29)) {
        const kernel_set &k = kernels_of(kind);
        for (; i + 8 <= n; i += 8)
            k.dht_rows8(data, n, w, i, result + i);
        for (; i + 4 <= n; i += 4)
            k.dht_rows4(data, n, w, i, result + i);
    }
    for (; i < n; i++)
        result[i] = dht_element(data, n, i, w);

    std::memcpy(data, result, static_cast<std::size_t>(n) * sizeof(float));
    std::free(result);
    return 0;
}
