// data_file.h - the data file reader: a data file's count and samples.
//
// A data file is plain text: a decimal sample count N, then N decimal
// floating-point samples, all separated by any white space; anything after
// the N-th sample is ignored.  The count is a whole number (an optional
// sign and digits) followed by white space or the end of the file; each
// sample reads as glibc's "%g\n" reads it, by the reader's own scanning and
// conversion, so that every build gives the same bits.
#ifndef VIEWER_DATA_FILE_H
#define VIEWER_DATA_FILE_H

#include <cstddef>
#include <cstdio>

// Bytes of the file the reader holds at a time: with the sample array, all
// the memory a file of any content costs.
constexpr std::size_t DATA_FILE_BLOCK = std::size_t(1) << 20;

enum read_result {
    READ_OK,
    READ_BAD_FORMAT, // no count, a negative one, one beyond 32 bits or
                     // beyond what the file's size can hold, a count not
                     // followed by white space, or too few samples
    READ_NO_BUFFER,  // the reader's own block could not be had
    READ_NO_ARRAY,   // the heap refused the samples' array
    READ_NOT_A_FILE  // a device, a pipe, a folder: nothing was read
};

// Reads a whole data file from its start into a new array, `block` bytes of
// it at a time (DATA_FILE_BLOCK in the viewer; the tests pass small blocks so
// that numbers meet a block's end).  Only a regular file, or a stream
// without a descriptor (the tests' own), is read.  Where the file's size
// is known, a count the size cannot hold is refused before any array is
// asked for; where it is not, the array grows with the samples that arrive.
// On READ_OK `*samples` holds the `*count` samples; otherwise nothing is
// left allocated and neither is written.
read_result read_data_file(std::FILE *file, std::size_t block, int *count, float **samples);

#endif
