// sample_text.h - reading the samples of a data file: the same values and
// the same failures as one conversion "%g\n" per sample, at the speed of a
// block read and std::from_chars.
#ifndef VIEWER_SAMPLE_TEXT_H
#define VIEWER_SAMPLE_TEXT_H

#include <cstdio>

// Reads n samples from the rest of `file` into out[0 .. n), each as
// fscanf(file, "%g\n", &out[i]) would; false where one of those conversions
// would fail (the file ends early, or text that is not a number).  What
// follows the n-th sample is not looked at beyond the block that holds it.
bool read_samples(std::FILE *file, float *out, int n);

// The same with the plain fscanf loop (the reference of the tests).
bool read_samples_scanf(std::FILE *file, float *out, int n);

#endif
