// win32_file.h - opening a data file under its UTF-16 name.
#ifndef VIEWER_WIN32_FILE_H
#define VIEWER_WIN32_FILE_H

#include <stdio.h>

// UTF-16 units of the longest path the platform has, with its NUL.
constexpr int PATH_UNITS = 32768;

// The long form of a path, which the platform opens whatever its length:
// \\?\ and the full path, \\?\UNC\ and the rest for a share, a path in the
// long form as it is.  A new string to be released with free(); null when
// it cannot be had.
wchar_t *long_form(const wchar_t *name);
// The file of that UTF-16 name opened for reading as text; a name as long
// as MAX_PATH or longer goes to the platform in its long form (\\?\...).
FILE *open_wide(const wchar_t *name);

#endif
