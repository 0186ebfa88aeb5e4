// win32_file.cpp - opening data files under their UTF-16 names, behind the
// seam's plat_open_file and for the files given on the command line or
// dropped: the wide file functions, so a name outside the ANSI code page
// opens, and the long form of a path, so a path longer than MAX_PATH does.
#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include "platform.h"
#include "win32_file.h"
#include "win32_text.h"

wchar_t *long_form(const wchar_t *name)
{
    const DWORD units = GetFullPathNameW(name, 0, NULL, NULL);
    wchar_t *full = units ? static_cast<wchar_t *>(malloc(units * sizeof(wchar_t))) : NULL;
    const DWORD got = full ? GetFullPathNameW(name, units, full, NULL) : 0;
    if (got == 0 || got >= units) {
        free(full);
        return NULL;
    }
    if (wcsncmp(full, L"\\\\?\\", 4) == 0)
        return full;
    const bool share = wcsncmp(full, L"\\\\", 2) == 0;
    const wchar_t *prefix = share ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    const wchar_t *rest = share ? full + 2 : full;
    wchar_t *path =
        static_cast<wchar_t *>(malloc((wcslen(prefix) + wcslen(rest) + 1) * sizeof(wchar_t)));
    if (path) {
        wcscpy(path, prefix);
        wcscat(path, rest);
    }
    free(full);
    return path;
}

FILE *open_wide(const wchar_t *name)
{
    // Text mode, as every data file is read.
    if (wcslen(name) < MAX_PATH)
        return _wfopen(name, L"r");
    wchar_t *path = long_form(name);
    FILE *file = path ? _wfopen(path, L"r") : NULL;
    free(path);
    return file;
}

FILE *plat_open_file(const char *name)
{
    wchar_t *wide = static_cast<wchar_t *>(malloc(PATH_UNITS * sizeof(wchar_t)));
    FILE *file = wide && utf16_from_utf8(name, wide, PATH_UNITS) ? open_wide(wide) : NULL;
    free(wide);
    return file;
}
