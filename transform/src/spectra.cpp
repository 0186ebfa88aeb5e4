// spectra.cpp - division by the count, and the amplitude and phase spectra
// of a Hartley spectrum or of raw samples.  Element k pairs with its mirror
// N - k; element 0 has a rule of its own.
#include "velkor.h"
#include "scratch.h"
#include "simd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// form (spectr or argument) of the Hartley spectrum of x divided by n, into
// out, by way of a scratch copy so that out may be x.  Status 0, -1 when the
// scratch array cannot be had, or fht's own status, out untouched on failure.
int of_normalised_spectrum(const float *x, float *out, int n, void (*form)(const float *, float *, int))
{
    if (n < 1)
        return 0;
    float *s = scratch_floats(n);
    if (!s)
        return -1;
    std::memcpy(s, x, static_cast<std::size_t>(n) * sizeof(float));
    const int st = fht(s, n);
    if (st != 0) {
        std::free(s);
        return st;
    }
    norm_data(s, n);
    form(s, out, n);
    std::free(s);
    return 0;
}

} // namespace

void norm_data(float *data, int n)
{
    const double count = n;
    for (int i = 0; i < n; i++)
        data[i] = static_cast<float>(data[i] / count);
}

void spectr(const float *h, float *a, int n)
{
    if (n < 1)
        return;
    const double h0 = h[0];
    a[0] = static_cast<float>(std::sqrt(h0 * h0));
    for (int k = 1; k < n; k++) {
        const double p = h[k];
        const double q = h[n - k];
        a[k] = static_cast<float>(std::sqrt((p * p + q * q) / 2));
    }
}

void argument(const float *h, float *p, int n)
{
    if (n < 1)
        return;
    const float pi_f = library_pi_f();
    const float half_pi = pi_f / 2;
    p[0] = 0.0f;
    for (int k = 1; k < n; k++) {
        const double e = h[k];
        const double m = h[n - k];
        const double s = e + m;
        if (s == 0 || std::isnan(s))
            p[k] = half_pi;
        else
            p[k] = static_cast<float>(std::atan((m - e) / s));
    }
}

int spectr_har(const float *x, float *a, int n)
{
    return of_normalised_spectrum(x, a, n, spectr);
}

int argument_har(const float *x, float *p, int n)
{
    return of_normalised_spectrum(x, p, n, argument);
}
