// data_file.h - the data file and its loading through the open-file dialog.
//
// A data file is plain text: a decimal sample count N, then N decimal
// floating-point samples, all separated by any white space; anything after
// the N-th sample is ignored.
#ifndef VIEWER_DATA_FILE_H
#define VIEWER_DATA_FILE_H

#include <cstdio>

#include "platform.h"

// Size of the file name buffer handed to the dialog.
constexpr int FILE_NAME_SIZE = 260;

// Lets the user choose a data file and loads it.  `file_name` (FILE_NAME_SIZE
// bytes) is the dialog's initial name and receives the chosen path.  A
// cancelled dialog changes nothing.  A loaded file replaces `samples` (the
// old array is released) and `sample_count`.  A file that is not a valid data
// file is refused with a message box and changes nothing either.  A file that
// cannot be opened, or a count whose array cannot be allocated, ends the
// process after a message box owned by `owner`.
void open_data_file(char *file_name, int &sample_count, plat_window owner,
                    float *&samples);

// Loads a data file already opened for reading (null: it could not be
// opened) as the dialog's choice is loaded, but a file that cannot be opened
// or read gets the "cannot open" box and changes nothing, without ending the
// process.  Closes the file.  True when the samples were replaced.
bool load_opened_file(std::FILE *file, int &sample_count, plat_window owner,
                      float *&samples);

#endif
