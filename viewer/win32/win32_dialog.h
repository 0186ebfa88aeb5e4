// win32_dialog.h - the open dialog for a data file: its request, filled
// apart from the dialog's run so that the tests can read it.
#ifndef VIEWER_WIN32_DIALOG_H
#define VIEWER_WIN32_DIALOG_H

#include <windows.h>
#include <commdlg.h>

#include "texts.h"
#include "win32_file.h"

// The buffers the request points to; they must outlive the dialog's run.
struct open_storage {
    wchar_t filter[TEXT_OPEN_FILTER_SIZE];
    wchar_t initial_dir[PATH_UNITS];
    wchar_t title[sizeof TEXT_OPEN_TITLE];
    wchar_t file[PATH_UNITS];
};

// Fills buf (`units` units) with the current directory, or leaves it empty
// where the directory does not fit.
void current_directory(wchar_t *buf, int units);

// The request for choosing a data file, owned by `owner`, into the
// storage's file name buffer, which starts as `file` (UTF-8), in the
// current directory.
void fill_open_request(OPENFILENAMEW *request, open_storage *storage, HWND owner, const char *file);

#endif
