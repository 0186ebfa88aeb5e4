// win32_text.cpp - widening of the viewer's Windows-1251 texts to UTF-16.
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
