// win32_platform.cpp - the viewer's platform operations over the Win32 user
// interface and GDI (the open dialog is in win32_dialog.cpp).
//
// Texts arrive as byte strings in Windows-1251 (ASCII for the English ones)
// and are widened from that code page for the menus and the message boxes,
// so they read right whatever the system's ANSI code page is.  The window
// class and the window itself stay ANSI, as the viewer's default processing
// is the ANSI one.
#include <windows.h>
#include <shellapi.h>

#include <new>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "resources.h"
#include "win32_file.h"
#include "win32_text.h"

// Each paint cycle keeps the platform's record inside the viewer's one.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(((plat_paint *)0)->store), "paint record does not fit");
static_assert(alignof(PAINTSTRUCT) <= 16, "paint record alignment");

static_assert(sizeof(plat_msg_id) == sizeof(UINT), "message id width");
static_assert(sizeof(plat_wparam) == sizeof(WPARAM), "wparam width");
static_assert(sizeof(plat_lparam) == sizeof(LPARAM), "lparam width");
static_assert(sizeof(plat_result) == sizeof(LRESULT), "result width");

static HWND hwnd(plat_window window)
{
    return static_cast<HWND>(window);
}

static PAINTSTRUCT *paint_record(plat_paint *paint)
{
    return reinterpret_cast<PAINTSTRUCT *>(paint->store);
}

// --- window procedure --------------------------------------------------------

// The viewer's procedure for the one class it registers.  The platform calls
// window procedures with its own calling convention, so the class gets the
// thunk below, which passes every message on unchanged.
static plat_window_proc class_proc;

static LRESULT CALLBACK window_thunk(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (!class_proc)
        return DefWindowProcA(window, msg, wparam, lparam);
    return class_proc(window, msg, wparam, lparam);
}

plat_result plat_default_proc(plat_window window, plat_msg_id msg, plat_wparam wparam,
                              plat_lparam lparam)
{
    return DefWindowProcA(hwnd(window), msg, wparam, lparam);
}

// --- used by the handlers ------------------------------------------------------

void plat_invalidate(plat_window window)
{
    InvalidateRect(hwnd(window), NULL, TRUE);
}

void plat_set_scroll_pos(plat_window window, int pos)
{
    SetScrollPos(hwnd(window), SB_HORZ, pos, TRUE);
}

static bool horizontal_bar_shown(HWND window)
{
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_HSCROLL) != 0;
}

void plat_set_scroll_range(plat_window window, int min, int max)
{
    HWND w = hwnd(window);
    bool want = max > min;
    // An inverted range is not a range the platform keeps; an empty one is.
    SetScrollRange(w, SB_HORZ, min, want ? max : min, TRUE);
    // Setting a range shows or hides the bar only when the range changes, so
    // the platform's default 0..100 on a window that never had a bar shows
    // nothing.  Make the visibility follow the range.  The size change that
    // this delivers (a nested paint included) runs before ShowScrollBar
    // returns; that paint sets the same range again and finds the bar
    // already as it should be.
    if (horizontal_bar_shown(w) != want)
        ShowScrollBar(w, SB_HORZ, want ? TRUE : FALSE);
}

int plat_thumb_track_pos(plat_window window, int thumb)
{
    // The scroll message carries only 16 bits of the position; the bar
    // itself knows all 32 while the thumb is being dragged.
    SCROLLINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    if (!GetScrollInfo(hwnd(window), SB_HORZ, &info))
        return thumb;
    return info.nTrackPos;
}

void plat_client_rect(plat_window window, plat_rect *rect)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(hwnd(window), &r);
    rect->left = r.left;
    rect->top = r.top;
    rect->right = r.right;
    rect->bottom = r.bottom;
}

void plat_begin_paint(plat_window window, plat_paint *paint)
{
    PAINTSTRUCT *ps = new (paint->store) PAINTSTRUCT();
    paint->dc = BeginPaint(hwnd(window), ps);
}

void plat_end_paint(plat_window window, plat_paint *paint)
{
    EndPaint(hwnd(window), paint_record(paint));
}

void plat_move_to(plat_dc dc, int x, int y)
{
    MoveToEx(static_cast<HDC>(dc), x, y, NULL);
}

void plat_line_to(plat_dc dc, int x, int y)
{
    LineTo(static_cast<HDC>(dc), x, y);
}

void plat_set_class_cursor(plat_window window, plat_cursor cursor)
{
    // The pointer-sized slot: a 32-bit one cannot hold a 64-bit handle.
    SetClassLongPtrA(hwnd(window), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void plat_message_box(plat_window owner, const char *text, const char *caption)
{
    wchar_t *wide_text = widen_1251(text);
    wchar_t *wide_caption = widen_1251(caption);
    // Without memory for the wide texts the bytes go out as they are.
    if (wide_text && wide_caption)
        MessageBoxW(hwnd(owner), wide_text, wide_caption, MB_OK);
    else
        MessageBoxA(hwnd(owner), text, caption, MB_OK);
    free(wide_text);
    free(wide_caption);
}

void plat_close_window(plat_window window)
{
    SendMessageA(hwnd(window), WM_CLOSE, 0, 0);
}

void plat_post_quit(int code)
{
    PostQuitMessage(code);
}

// --- used by the entry function ------------------------------------------------

plat_cursor plat_load_cursor(plat_cursor_kind kind)
{
    return LoadCursorA(NULL, kind == PLAT_CURSOR_SIZENS ? IDC_SIZENS : IDC_ARROW);
}

// The program's own icon, from its resources; the system derives the small
// one of the caption from the same resource.  A program without it gets a
// null icon, and with it the system's default one.
plat_icon plat_app_icon(void)
{
    return LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(VIEWER_ICON));
}

plat_brush plat_white_brush(void)
{
    return GetStockObject(WHITE_BRUSH);
}

int plat_register_class(const plat_window_class *wc)
{
    WNDCLASSA cls;
    memset(&cls, 0, sizeof cls);
    cls.style = wc->style;
    cls.lpfnWndProc = window_thunk;
    cls.cbClsExtra = wc->class_extra;
    cls.cbWndExtra = wc->window_extra;
    cls.hInstance = static_cast<HINSTANCE>(wc->instance);
    cls.hIcon = static_cast<HICON>(wc->icon);
    cls.hCursor = static_cast<HCURSOR>(wc->cursor);
    cls.hbrBackground = static_cast<HBRUSH>(wc->background);
    cls.lpszMenuName = wc->menu_name;
    cls.lpszClassName = wc->class_name;
    class_proc = wc->proc;
    return RegisterClassA(&cls) != 0;
}

plat_window plat_create_window(const char *class_name, const char *title, unsigned long style,
                               plat_instance instance)
{
    return CreateWindowExA(WS_EX_ACCEPTFILES, class_name, title, static_cast<DWORD>(style),
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL,
                           static_cast<HINSTANCE>(instance), NULL);
}

plat_menu plat_create_menu(void)
{
    return CreateMenu();
}

plat_menu plat_create_popup_menu(void)
{
    return CreatePopupMenu();
}

void plat_append_menu(plat_menu menu, unsigned int flags, uintptr_t item, const char *text)
{
    wchar_t *wide = widen_1251(text);
    if (wide)
        AppendMenuW(static_cast<HMENU>(menu), flags, item, wide);
    else
        AppendMenuA(static_cast<HMENU>(menu), flags, item, text);
    free(wide);
}

void plat_set_menu(plat_window window, plat_menu menu)
{
    SetMenu(hwnd(window), static_cast<HMENU>(menu));
}

void plat_show_window(plat_window window, int show)
{
    ShowWindow(hwnd(window), show);
}

void plat_update_window(plat_window window)
{
    UpdateWindow(hwnd(window));
}

void plat_draw_menu_bar(plat_window window)
{
    DrawMenuBar(hwnd(window));
}

int plat_get_message(plat_message *message)
{
    MSG m;
    memset(&m, 0, sizeof m);
    BOOL got = GetMessageA(&m, NULL, 0, 0);
    message->window = m.hwnd;
    message->msg = m.message;
    message->wparam = m.wParam;
    message->lparam = m.lParam;
    message->time = m.time;
    message->pt_x = m.pt.x;
    message->pt_y = m.pt.y;
    return got;
}

static MSG platform_message(const plat_message *message)
{
    MSG m;
    memset(&m, 0, sizeof m);
    m.hwnd = hwnd(message->window);
    m.message = message->msg;
    m.wParam = message->wparam;
    m.lParam = message->lparam;
    m.time = message->time;
    m.pt.x = message->pt_x;
    m.pt.y = message->pt_y;
    return m;
}

void plat_translate_message(const plat_message *message)
{
    MSG m = platform_message(message);
    TranslateMessage(&m);
}

void plat_dispatch_message(const plat_message *message)
{
    MSG m = platform_message(message);
    DispatchMessageA(&m);
}

// --- files given on the command line or dropped -----------------------------------

// File names reach the viewer as UTF-16 and are opened with the wide call
// (open_wide, win32_file.h), so a name outside the ANSI code page opens
// too, and so does a path longer than MAX_PATH.
FILE *plat_open_argument_file(int *named)
{
    *named = 0;
    int count = 0;
    // A command line that cannot be split (no memory) counts as no argument.
    wchar_t **args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args)
        return NULL;
    FILE *file = NULL;
    if (count >= 2) {
        *named = 1;
        file = open_wide(args[1]);
    }
    LocalFree(args);
    return file;
}

FILE *plat_open_dropped_file(plat_wparam drop)
{
    HDROP files = reinterpret_cast<HDROP>(drop);
    FILE *file = NULL;
    if (DragQueryFileW(files, 0xFFFFFFFFu, NULL, 0) > 0) {
        UINT length = DragQueryFileW(files, 0, NULL, 0);
        wchar_t *name = static_cast<wchar_t *>(malloc((length + 1) * sizeof(wchar_t)));
        if (name && DragQueryFileW(files, 0, name, length + 1) == length)
            file = open_wide(name);
        free(name);
    }
    DragFinish(files);
    return file;
}

void plat_release_drop(plat_wparam drop)
{
    DragFinish(reinterpret_cast<HDROP>(drop));
}

// --- the zoom's modifier and pointer -----------------------------------------------

bool plat_control_down(void)
{
    // The key state as of the message being handled, not of the keyboard now.
    return GetKeyState(VK_CONTROL) < 0;
}

void plat_screen_to_client(plat_window window, int *x, int *y)
{
    POINT p = {*x, *y};
    ScreenToClient(hwnd(window), &p);
    *x = p.x;
    *y = p.y;
}
