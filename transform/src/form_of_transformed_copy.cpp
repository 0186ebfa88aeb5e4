// form_of_transformed_copy.cpp - what spectr_har, argument_har and furie_har
// share: the Hartley spectrum of their input formed in a scratch copy,
// handed to the routine that makes their outputs of it.
#include "velkor.h"
#include "drivers.h"
#include "scratch.h"

#include <cstdlib>
#include <cstring>

int form_of_transformed_copy(const float *x, int n, bool normalise, spectrum_form form, float *a,
                             float *b)
{
    if (n < 1)
        return 0;
    float *s = scratch_floats(n);
    if (!s)
        return -1;
    std::memcpy(s, x, static_cast<std::size_t>(n) * sizeof(float));
    const int status = fht(s, n);
    if (status == 0) {
        if (normalise)
            norm_data(s, n);
        form(s, a, b, n);
    }
    std::free(s);
    return status;
}
