// main_win32.cpp - the viewer's GUI entry point on Windows.
#include <windows.h>

#include "platform.h"
#include "window.h"

// The previous instance and the ANSI command line are not used: the viewer
// reads the wide one itself.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    return viewer_main(instance, show);
}
