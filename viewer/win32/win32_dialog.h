// win32_dialog.h - the open dialog for a data file: its request, filled
// apart from the dialog's run so that the tests can read it.
#ifndef VIEWER_WIN32_DIALOG_H
#define VIEWER_WIN32_DIALOG_H

#include <windows.h>
#include <commdlg.h>

// The buffers the request points to; they must outlive the dialog's run.
struct open_storage {
    char filter[110];
    char initial_dir[MAX_PATH];
    char title[40];
};

// Fills buf (size bytes) with the current directory, or leaves it empty
// where the directory does not fit.
void current_directory(char *buf, int size);

// The request for choosing a data file, owned by `owner`, into the file
// name buffer `file` of `size` bytes, starting in the current directory.
void fill_open_request(OPENFILENAMEA *request, open_storage *storage, HWND owner, char *file,
                       int size);

#endif
