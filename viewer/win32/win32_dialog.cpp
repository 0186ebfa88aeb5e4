// win32_dialog.cpp - the open dialog for a data file over the common
// open-file dialog, behind the seam's plat_choose_file.
#include "win32_dialog.h"

#include <string.h>

#include "platform.h"
#include "texts.h"

static_assert(TEXT_OPEN_FILTER_SIZE <= sizeof(open_storage::filter), "filter list");
static_assert(sizeof TEXT_OPEN_TITLE <= sizeof(open_storage::title), "title");

void current_directory(char *buf, int size)
{
    if (size < 1)
        return;
    // A directory that does not fit leaves the buffer undefined; an empty
    // one lets the dialog choose its own starting folder.
    DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(size), buf);
    if (n == 0 || n >= static_cast<DWORD>(size))
        buf[0] = '\0';
}

void fill_open_request(OPENFILENAMEA *request, open_storage *storage, HWND owner, char *file,
                       int size)
{
    memset(storage, 0, sizeof *storage);
    memcpy(storage->filter, TEXT_OPEN_FILTER, TEXT_OPEN_FILTER_SIZE);
    memcpy(storage->title, TEXT_OPEN_TITLE, sizeof TEXT_OPEN_TITLE);
    current_directory(storage->initial_dir, sizeof storage->initial_dir);

    memset(request, 0, sizeof *request);
    // The record as the platform knew it before its extension fields, at
    // the size that record has on this target.
    request->lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request->hwndOwner = owner;
    request->hInstance = nullptr;
    request->lpstrFilter = storage->filter;
    request->lpstrCustomFilter = nullptr;
    request->nMaxCustFilter = 0;
    request->nFilterIndex = 1;
    request->lpstrFile = file;
    request->nMaxFile = static_cast<DWORD>(size);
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
    open_storage storage;
    OPENFILENAMEA request;
    fill_open_request(&request, &storage, static_cast<HWND>(owner), file, size);
    // An owner destroyed while the dialog ran (closed from outside) takes
    // the dialog with it; whatever it answered is then no choice.
    return GetOpenFileNameA(&request) && IsWindow(request.hwndOwner) ? 1 : 0;
}
