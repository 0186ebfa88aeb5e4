// scratch.h - heap scratch arrays of floats for the library's routines, and
// the scratch copy of an input that the routines on fht transform.
#ifndef VELKOR_SCRATCH_H
#define VELKOR_SCRATCH_H

#include "velkor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// An array of n floats from the heap, or null when it cannot be had,
// including when n floats would not fit in a size_t (32-bit targets).
// n >= 1; release with std::free.
inline float *scratch_floats(int n)
{
    if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float *>(std::malloc(static_cast<std::size_t>(n) * sizeof(float)));
}

// What is made of a Hartley spectrum h: one output a, or two, a and b.
using spectrum_form = void (*)(const float *h, float *a, float *b, int n);

// The Hartley spectrum of x[0 .. n) formed in a scratch copy (so that a or b
// may be x), divided by n when normalise is set, handed to form, and the
// copy released.  Nothing happens for n < 1.  Status 0, -1 when the copy
// cannot be had, or fht's own status; the outputs untouched on failure.
inline int form_of_transformed_copy(const float *x, int n, bool normalise, spectrum_form form,
                                    float *a, float *b)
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

#endif
