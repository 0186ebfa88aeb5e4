// sample_array.h - heap arrays of samples as the viewer owns them.
#ifndef VIEWER_SAMPLE_ARRAY_H
#define VIEWER_SAMPLE_ARRAY_H

// A new array of `count` floats, or null when it cannot be had: a negative
// count, a byte size beyond the platform's size type, or no memory.  A count
// of 0 gives a present, empty array (never null).
float *new_sample_array(int count);
// The array with room for `count` floats (count >= 1), its first elements
// kept; null when that cannot be had, the array then left as it was.
float *resize_sample_array(float *array, int count);
// Releases an array from new_sample_array; null is allowed.
void free_sample_array(float *array);
// Copies `count` floats; nothing happens for a count below 1, so an absent
// source with no elements is allowed.
void copy_samples(float *to, const float *from, int count);

#endif
