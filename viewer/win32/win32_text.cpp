// win32_text.cpp - widening of the viewer's Windows-1251 texts to UTF-16,
// and file names between UTF-8 and UTF-16.
#include <windows.h>

#include <stdlib.h>

#include "win32_text.h"

// The code page the viewer's texts are stored in, whatever the system's.
static const UINT TEXT_CODE_PAGE = 1251;

wchar_t *widen_1251(const char *text)
{
    // Windows-1251 maps every byte to one UTF-16 unit, so the length (with
    // the terminating NUL) is known up front.
    int units = MultiByteToWideChar(TEXT_CODE_PAGE, 0, text, -1, NULL, 0);
    if (units <= 0)
        return NULL;
    wchar_t *wide = static_cast<wchar_t *>(malloc(sizeof(wchar_t) * static_cast<size_t>(units)));
    if (!wide)
        return NULL;
    if (MultiByteToWideChar(TEXT_CODE_PAGE, 0, text, -1, wide, units) != units) {
        free(wide);
        return NULL;
    }
    return wide;
}

void widen_1251_into(const char *text, int bytes, wchar_t *wide)
{
    MultiByteToWideChar(TEXT_CODE_PAGE, 0, text, bytes, wide, bytes);
}

bool utf16_from_utf8(const char *text, wchar_t *wide, int units)
{
    if (units < 1)
        return false;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, units) > 0)
        return true;
    wide[0] = L'\0';
    return false;
}

bool utf8_from_utf16(const wchar_t *wide, char *text, int size)
{
    return size > 0 && WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, NULL, NULL) > 0;
}
