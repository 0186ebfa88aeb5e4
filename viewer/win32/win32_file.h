// win32_file.h - opening a data file under its UTF-16 name.
#ifndef VIEWER_WIN32_FILE_H
#define VIEWER_WIN32_FILE_H

#include <stdio.h>

// UTF-16 units of the longest path the platform has, with its NUL.
constexpr int PATH_UNITS = 32768;

// The file of that UTF-16 name opened for reading as text; a name as long
// as MAX_PATH or longer goes to the platform in its long form (\\?\...).
FILE *open_wide(const wchar_t *name);

#endif
