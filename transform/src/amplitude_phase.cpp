// amplitude_phase.cpp - division by the count, and the amplitude and phase spectra
// of a Hartley spectrum or of raw samples.  Element k pairs with its mirror
// N - k; element 0 has a rule of its own.
#include "velkor.h"
#include "drivers.h"
#include "simd.h"

#include <cmath>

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
    // This exact order of operations is what the results are defined by.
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

namespace {

void spectr_form(const float *h, float *a, float *, int n)
{
    spectr(h, a, n);
}

void argument_form(const float *h, float *p, float *, int n)
{
    argument(h, p, n);
}

} // namespace

int spectr_har(const float *x, float *a, int n)
{
    return form_of_transformed_copy(x, n, true, spectr_form, a, nullptr);
}

int argument_har(const float *x, float *p, int n)
{
    return form_of_transformed_copy(x, n, true, argument_form, p, nullptr);
}
