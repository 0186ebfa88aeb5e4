// dht.cpp - the direct Hartley transform: the defining sum evaluated term by
// term for any count, with single-precision angle step, angles and running
// sums, results gathered in a scratch array and copied over the input at the
// end.  Where the CPU has AVX2, four rows at a time run in vector lanes
// with the same terms in the same order (dht_avx2.cpp).
#include "velkor.h"
#include "dht_kernels.h"
#include "scratch.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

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

    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    const float w = static_cast<float>(2.0 * pi_f / n);
    int i = 0;
#if VELKOR_HAVE_DHT_AVX2
    // (double) i * w is exact below 2^29, so each lane's angles are those
    // of the plain rows.
    if (kind == SIMD_AVX2 && n < (1 << 29)) {
        for (; i + 8 <= n; i += 8)
            dht_rows8_avx2(data, n, w, i, result + i);
        for (; i + 4 <= n; i += 4)
            dht_rows_avx2(data, n, w, i, result + i);
    }
#else
    (void)kind;
#endif
    for (; i < n; i++)
        result[i] = dht_element(data, n, i, w);

    std::memcpy(data, result, static_cast<std::size_t>(n) * sizeof(float));
    std::free(result);
    return 0;
}
