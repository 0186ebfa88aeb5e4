// data_file.h - the data file: reading its count and samples, and loading it
// through the open dialog.
//
// A data file is plain text: a decimal sample count N, then N decimal
// floating-point samples, all separated by any white space; anything after
// the N-th sample is ignored.  The count reads as "%d\n" and each sample as
// "%g\n" would read it.
#ifndef VIEWER_DATA_FILE_H
#define VIEWER_DATA_FILE_H

#include <cstddef>
#include <cstdio>

#include "platform.h"

// Size of the file name buffer handed to the dialog.
constexpr int FILE_NAME_SIZE = 260;

// Bytes of the file the reader holds at a time: with the sample array, all
// the memory a file of any content costs.
constexpr std::size_t DATA_FILE_BLOCK = std::size_t(1) << 20;

enum read_result {
    READ_OK,
    READ_BAD_FORMAT, // no count, a count beyond 32 bits or beyond what
                     // the file's size can hold, or too few samples
    READ_NO_BUFFER,  // the reader's own block could not be had
    READ_NEGATIVE_COUNT,
    READ_NO_ARRAY // the heap refused the array of the count
};

// Reads a whole data file from its start into a new array, `block` bytes of
// it at a time (DATA_FILE_BLOCK in the viewer; the tests pass small blocks so
// that numbers meet a block's end).  On READ_OK `*samples` holds the
// `*count` samples; otherwise nothing is left allocated and neither is
// written.
read_result read_data_file(std::FILE *file, std::size_t block, int *count, float **samples);

// Lets the user choose a data file and loads it.  `file_name` (FILE_NAME_SIZE
// bytes) is the dialog's initial name and receives the chosen path.  A
// cancelled dialog changes nothing.  A loaded file replaces `samples` (the
// old array is released) and `sample_count`.  A file that is not a valid data
// file, or whose reading runs out of memory while old samples are held, is
// refused with a message box and changes nothing.  A file that cannot be
// opened, a negative count, or an array the heap refuses while no samples
// are held, ends the process after a message box owned by `owner`.
void open_data_file(char *file_name, int &sample_count, plat_window owner, float *&samples);

// Loads a data file already opened for reading (null: it could not be
// opened) as the dialog's choice is loaded, but a file that cannot be opened
// or read gets the "cannot open" box and changes nothing, without ending the
// process.  Closes the file.  True when the samples were replaced.
bool load_opened_file(std::FILE *file, int &sample_count, plat_window owner, float *&samples);

#endif
