// dht.cpp - the direct Hartley transform: the defining sum evaluated term by
// term for any count, with single-precision angle step, angles and running
// sums, results gathered in a scratch array and copied over the input at the
// end.
#include "velkor.h"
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
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    float *result = scratch_floats(n);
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
