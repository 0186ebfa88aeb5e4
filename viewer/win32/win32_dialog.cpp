// win32_dialog.cpp - the open dialog for a data file over the common
// open-file dialog, behind the seam's plat_choose_file.
//
// The dialog is the wide one, with a buffer for the longest path, so every
// name the platform has can be chosen; the name travels to the viewer as
// UTF-8 and comes back to be opened with the wide file functions
// (win32_file.h).
#include "win32_dialog.h"

#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "win32_text.h"

static_assert(3 * PATH_UNITS <= PLAT_PATH_SIZE, "a path of UTF-16 units fits as UTF-8");

void current_directory(wchar_t *buf, int units)
{
    if (units < 1)
        return;
    // A directory that does not fit leaves the buffer undefined; an empty
    // one lets the dialog choose its own starting folder.
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(units), buf);
    if (n == 0 || n >= static_cast<DWORD>(units))
        buf[0] = L'\0';
}

void fill_open_request(OPENFILENAMEW *request, open_storage *storage, HWND owner, const char *file)
{
    widen_1251_into(TEXT_OPEN_FILTER, TEXT_OPEN_FILTER_SIZE, storage->filter);
    widen_1251_into(TEXT_OPEN_TITLE, sizeof TEXT_OPEN_TITLE, storage->title);
    current_directory(storage->initial_dir, PATH_UNITS);
    // A name that is not UTF-8 (none the dialog gave) starts the box empty.
    utf16_from_utf8(file, storage->file, PATH_UNITS);

    memset(request, 0, sizeof *request);
    // The record as the platform knew it before its extension fields, at
    // the size that record has on this target.
    request->lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    request->hwndOwner = owner;
    request->hInstance = nullptr;
    request->lpstrFilter = storage->filter;
    request->lpstrCustomFilter = nullptr;
    request->nMaxCustFilter = 0;
    request->nFilterIndex = 1;
    request->lpstrFile = storage->file;
    request->nMaxFile = PATH_UNITS;
    request->lpstrFileTitle = nullptr;
    request->nMaxFileTitle = 0;
    request->lpstrInitialDir = storage->initial_dir;
    request->lpstrTitle = storage->title;
    request->Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    request->lpstrDefExt = nullptr;
    request->lCustData = 0;
    request->lpfnHook = nullptr;
    request->lpTemplateName = nullptr;
}

int plat_choose_file(plat_window owner, char *file, int size)
{
    // The working storage lives only while the dialog runs; without it the
    // dialog cannot run, which is no choice.
    open_storage *storage = static_cast<open_storage *>(malloc(sizeof(open_storage)));
    if (!storage)
        return 0;
    OPENFILENAMEW request;
    fill_open_request(&request, storage, static_cast<HWND>(owner), file);
    // An owner destroyed while the dialog ran (closed from outside) takes
    // the dialog with it; whatever it answered is then no choice.
    int chosen = GetOpenFileNameW(&request) && IsWindow(request.hwndOwner);
    if (chosen)
        chosen = utf8_from_utf16(storage->file, file, size);
    free(storage);
    return chosen ? 1 : 0;
}
