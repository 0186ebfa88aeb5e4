// postclose.cpp - posts the close message to the viewer's main window, as
// another program (or the end of the session) does, whatever the window is
// busy with:
//   postclose
// The window is found by its class, "Dat".  Fails when there is none.
#include <windows.h>

#include <stdio.h>

int main(void)
{
    HWND viewer = FindWindowA("Dat", NULL);
    if (!viewer) {
        fputs("postclose: no window of class Dat\n", stderr);
        return 1;
    }
    if (!PostMessageA(viewer, WM_CLOSE, 0, 0)) {
        fprintf(stderr, "postclose: PostMessage failed (error %lu)\n",
                (unsigned long)GetLastError());
        return 1;
    }
    puts("posted");
    return 0;
}
