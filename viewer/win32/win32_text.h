// win32_text.h - the viewer's byte-string texts as the platform's UTF-16.
#ifndef VIEWER_WIN32_TEXT_H
#define VIEWER_WIN32_TEXT_H

// The text, read as Windows-1251 (of which ASCII is a part), as a new
// NUL-terminated UTF-16 string to be released with free(); null when the
// memory cannot be had.
wchar_t *widen_1251(const char *text);

#endif
