// sample_array.cpp - allocation, release and copying of the viewer's sample arrays.
#include "sample_array.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

float *new_sample_array(int count)
{
    if (count < 0 || static_cast<size_t>(count) > SIZE_MAX / sizeof(float))
        return nullptr;
    // malloc(0) may give null, which would read as absent: an empty array
    // still takes one element's room.
    size_t bytes = count > 0 ? count * sizeof(float) : sizeof(float);
    return static_cast<float *>(std::malloc(bytes));
}

float *resize_sample_array(float *array, int count)
{
    if (count < 1 || static_cast<size_t>(count) > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float *>(std::realloc(array, count * sizeof(float)));
}

void free_sample_array(float *array)
{
    std::free(array);
}

void copy_samples(float *to, const float *from, int count)
{
    if (count > 0)
        std::memcpy(to, from, count * sizeof(float));
}
