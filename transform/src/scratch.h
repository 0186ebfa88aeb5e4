// scratch.h - heap scratch arrays of floats for the library's routines.
#ifndef VELKOR_SCRATCH_H
#define VELKOR_SCRATCH_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// An array of n floats from the heap, or null when it cannot be had,
// including when n floats would not fit in a size_t (32-bit targets).
// n >= 1; release with std::free.
inline float *scratch_floats(int n)
{
    if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float *>(std::malloc(static_cast<std::size_t>(n) * sizeof(float)));
}

#endif
