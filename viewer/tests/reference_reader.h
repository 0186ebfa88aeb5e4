// reference_reader.h - the one reference reading of a data file, which the
// reader's tests, the fuzz targets and the end-to-end tests' picture helper
// hold the viewer's reader against: the count by hand, each sample as the C
// library's "%g" reads it, from a string of the bytes rather than from a
// file.  It shares no code with the viewer's reader and must stay so.
#ifndef VIEWER_TESTS_REFERENCE_READER_H
#define VIEWER_TESTS_REFERENCE_READER_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct reference_file {
    bool has_count; // a decimal count that fits 32 bits, followed by white
                    // space or the end, leads the file
    int count;
    bool complete; // has_count, count >= 0 and all its samples follow
    // Every number is plainly written (sign, digits, point, exponent) and
    // ends at white space or at the end of the file: such a file must load.
    bool plain;
    std::vector<float> samples; // as many as could be read, up to count
    // Offsets in the file of the first sample's first character and of the
    // character after it (both 0 without a first sample).
    std::size_t first_start, first_end;
};

reference_file reference_read(const std::uint8_t *data, std::size_t size);

// A sample read as the reference reads it: the same bits, or both NaN
// (whose payload the reading does not fix).
bool same_sample(float a, float b);
// The same for two arrays of samples, element by element.
bool same_samples(const std::vector<float> &a, const std::vector<float> &b);

#endif
