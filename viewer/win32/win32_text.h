// win32_text.h - the viewer's byte-string texts and UTF-8 file names as the
// platform's UTF-16, and back.
#ifndef VIEWER_WIN32_TEXT_H
#define VIEWER_WIN32_TEXT_H

// The text, read as Windows-1251 (of which ASCII is a part), as a new
// NUL-terminated UTF-16 string to be released with free(); null when the
// memory cannot be had.
wchar_t *widen_1251(const char *text);
// The `bytes` bytes of `text`, NULs included, read as Windows-1251 into
// `wide`, one unit a byte.
void widen_1251_into(const char *text, int bytes, wchar_t *wide);
// The UTF-8 text into `wide` (`units` units) as UTF-16, NUL-terminated;
// false (and `wide` empty) when it is not UTF-8 or does not fit.
bool utf16_from_utf8(const char *text, wchar_t *wide, int units);
// The UTF-16 text into `text` (`size` bytes) as UTF-8, NUL-terminated;
// false when it does not fit.
bool utf8_from_utf16(const wchar_t *wide, char *text, int size);

#endif
