// fourier.cpp - conversions between the Hartley spectrum and the real and
// imaginary parts of the discrete Fourier transform F[k] = sum x[n]
// exp(-2 pi i k n / N): H[k] = R[k] - I[k], H[N-k] = R[k] + I[k].
#include "velkor.h"
#include "drivers.h"

void furie(const float *h, float *r, float *i, int n)
{
    if (n < 1)
        return;
    const double h0 = h[0];
    // This exact order of operations is what the results are defined by.
    r[0] = static_cast<float>((h0 + h0) / 2);
    i[0] = 0.0f;
    for (int k = 1; k < n; k++) {
        const double t = h[n - k];
        const double e = h[k];
        r[k] = static_cast<float>((t + e) / 2);
        // This exact order of operations is what the results are defined by.
        i[k] = static_cast<float>((-e + t) / 2);
    }
}

int furie_har(const float *x, float *r, float *i, int n)
{
    return form_of_transformed_copy(x, n, false, furie, r, i);
}

// Each output element comes from the same element of r and i alone, so h
// may be r or i.
void har(float *h, const float *r, const float *i, int n)
{
    if (n < 1)
        return;
    h[0] = r[0];
    for (int k = 1; k < n; k++)
        h[k] = static_cast<float>(static_cast<double>(r[k]) - i[k]);
}

int furie_inv(float *out, const float *r, const float *i, int n)
{
    if (n < 1)
        return 0;
    har(out, r, i, n);
    return fht(out, n);
}
