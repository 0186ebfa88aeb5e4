// platform.h - the viewer's seam to the windowing platform.
//
// The viewer's logic reaches the window system, the drawing surface, the
// open-file dialog and the opening of files only through the operations
// declared here.  The Win32 layer (viewer/win32/) implements them over the real
// platform; the tests and fuzz targets implement them with the stand-in in
// viewer/tests/stand_in.h.  The types are the viewer's own, so this header needs
// no platform header.
//
// Texts handed to the seam are byte strings: ASCII for the English texts,
// Windows-1251 for the Russian ones.  The implementation shows them right
// whatever the system's code page.  File names are UTF-8, so that every
// name the platform has can be carried whole.
#ifndef VIEWER_PLATFORM_H
#define VIEWER_PLATFORM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

typedef void *plat_window;
typedef void *plat_instance;
typedef void *plat_cursor;
typedef void *plat_icon;
typedef void *plat_brush;
typedef void *plat_menu;
typedef void *plat_dc;
typedef unsigned int plat_msg_id;
typedef uintptr_t plat_wparam;
typedef intptr_t plat_lparam;
typedef intptr_t plat_result;

typedef plat_result (*plat_window_proc)(plat_window window, plat_msg_id msg, plat_wparam wparam,
                                        plat_lparam lparam);

// Message identifiers, with the platform's values, in their order.
enum {
    MSG_CREATE = 0x0001,
    MSG_DESTROY = 0x0002,
    MSG_SIZE = 0x0005,
    MSG_PAINT = 0x000F,
    MSG_CLOSE = 0x0010,
    MSG_KEYDOWN = 0x0100,
    MSG_COMMAND = 0x0111,
    MSG_HSCROLL = 0x0114,
    MSG_MOUSEMOVE = 0x0200,
    MSG_LBUTTONDOWN = 0x0201,
    MSG_LBUTTONUP = 0x0202,
    MSG_MOUSEWHEEL = 0x020A,
    MSG_MOUSEHWHEEL = 0x020E,
    MSG_DROPFILES = 0x0233
};

// Horizontal scroll request codes (low word of the scroll message's wparam).
enum {
    SCROLL_LINELEFT = 0,
    SCROLL_LINERIGHT = 1,
    SCROLL_PAGELEFT = 2,
    SCROLL_PAGERIGHT = 3,
    SCROLL_THUMBPOSITION = 4,
    SCROLL_THUMBTRACK = 5,
    SCROLL_LEFT = 6,
    SCROLL_RIGHT = 7,
    SCROLL_ENDSCROLL = 8
};

// Window class style, window style and menu item flags, with the platform's
// values.
enum {
    PLAT_CS_VREDRAW = 0x0001,
    PLAT_CS_HREDRAW = 0x0002
};
static const unsigned long PLAT_WS_OVERLAPPEDWINDOW = 0x00CF0000ul;
enum {
    PLAT_MF_STRING = 0x0000,
    PLAT_MF_POPUP = 0x0010
};

struct plat_rect {
    int left, top, right, bottom;
};

// One paint cycle.  The implementation keeps its own record of the cycle in
// `store`, so nested cycles (a paint inside a paint) each have their own.
struct plat_paint {
    plat_dc dc;
    alignas(16) unsigned char store[128];
};

// The window class registration record, in the platform's field order.
struct plat_window_class {
    unsigned int style;
    plat_window_proc proc;
    int class_extra;
    int window_extra;
    plat_instance instance;
    plat_icon icon;
    plat_cursor cursor;
    plat_brush background;
    const char *menu_name;
    const char *class_name;
};

// A message fetched by the message loop.
struct plat_message {
    plat_window window;
    plat_msg_id msg;
    plat_wparam wparam;
    plat_lparam lparam;
    uint32_t time;
    int pt_x, pt_y;
};

enum plat_cursor_kind {
    PLAT_CURSOR_ARROW,
    PLAT_CURSOR_SIZENS
};

// --- used by the handlers -------------------------------------------------

// Requests a repaint of the whole client area with the background erased.
void plat_invalidate(plat_window window);
// Moves the horizontal scroll box, redrawing the bar.
void plat_set_scroll_pos(plat_window window, int pos);
// Sets the horizontal scroll range, redrawing the bar; the bar is shown when
// max > min and hidden otherwise.  May deliver a size change (and with it a
// paint) to the window procedure before it returns.
void plat_set_scroll_range(plat_window window, int min, int max);
// The position of a thumb being dragged.  `thumb` is the 16-bit position the
// scroll message carries; a platform that knows the full position returns it.
int plat_thumb_track_pos(plat_window window, int thumb);
void plat_client_rect(plat_window window, plat_rect *rect);
void plat_begin_paint(plat_window window, plat_paint *paint);
void plat_end_paint(plat_window window, plat_paint *paint);
// Line drawing with the device context's default pen.
void plat_move_to(plat_dc dc, int x, int y);
void plat_line_to(plat_dc dc, int x, int y);
// Sets the cursor of the window's class.
void plat_set_class_cursor(plat_window window, plat_cursor cursor);
// A modal box with an OK button only, owned by `owner` (or none when null).
void plat_message_box(plat_window owner, const char *text, const char *caption);
// Sends the close message; returns after the window has been destroyed.
void plat_close_window(plat_window window);
void plat_post_quit(int code);
plat_result plat_default_proc(plat_window window, plat_msg_id msg, plat_wparam wparam,
                              plat_lparam lparam);
// Room for the longest path the platform has, in UTF-8 bytes with the NUL.
constexpr int PLAT_PATH_SIZE = 3 * 32768;
// Runs the platform's modal open dialog for a data file, owned by `owner`,
// starting in the current directory: `file` (`size` bytes, PLAT_PATH_SIZE)
// holds the initial file name on entry and receives the chosen path.
// Nonzero when a file was chosen and the owner still exists (not destroyed
// from inside the dialog's loop).
int plat_choose_file(plat_window owner, char *file, int size);
// The file of that name opened for reading as text, whatever characters
// the name has; null when it cannot be opened.
FILE *plat_open_file(const char *name);

// --- used by the entry function --------------------------------------------

plat_cursor plat_load_cursor(plat_cursor_kind kind);
plat_icon plat_app_icon(void);
plat_brush plat_white_brush(void);
// Zero on failure.
int plat_register_class(const plat_window_class *wc);
// Creates an overlapped window at the default position and size, with no
// parent and no menu, that accepts dropped files; the create message
// reaches the class's procedure before it returns.  Null on failure.
plat_window plat_create_window(const char *class_name, const char *title, unsigned long style,
                               plat_instance instance);
plat_menu plat_create_menu(void);
plat_menu plat_create_popup_menu(void);
// `item` is the command id, or the popup menu for PLAT_MF_POPUP.
void plat_append_menu(plat_menu menu, unsigned int flags, uintptr_t item, const char *text);
void plat_set_menu(plat_window window, plat_menu menu);
void plat_show_window(plat_window window, int show);
void plat_update_window(plat_window window);
void plat_draw_menu_bar(plat_window window);
// Message loop: zero when the quit message arrives (its code in wparam).
int plat_get_message(plat_message *message);
void plat_translate_message(const plat_message *message);
void plat_dispatch_message(const plat_message *message);

// --- files given on the command line or dropped, the wheel and the keys -----

// Virtual key codes of the key-down message's wparam.
enum {
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_RIGHT = 0x27,
    KEY_0 = 0x30,        // 0 on the main keyboard
    KEY_NUMPAD_0 = 0x60, // and on the keypad
    KEY_ADD = 0x6B,      // Plus on the keypad
    KEY_SUBTRACT = 0x6D, // Minus on the keypad
    KEY_OEM_PLUS = 0xBB, // the main keyboard's Plus key (= and + on a US layout)
    KEY_OEM_MINUS = 0xBD // and its Minus key
};

// The wheel messages' wparam: the key state in the low word (Shift among
// it), the signed rotation in the high word, PLAT_WHEEL_DELTA per notch.
// Positive is away from the user for the vertical wheel, to the right for
// the horizontal one.
constexpr int PLAT_WHEEL_DELTA = 120;
constexpr unsigned PLAT_MK_SHIFT = 0x0004;
constexpr unsigned PLAT_MK_CONTROL = 0x0008;

// Whether Ctrl was held when the key message being handled was sent.
bool plat_control_down(void);
// A point on the screen (the wheel messages carry the pointer so) in the
// window's client coordinates.
void plat_screen_to_client(plat_window window, int *x, int *y);

// The file named by the first argument of the program's command line (the
// platform's quoting rules; later arguments are ignored), opened for reading
// as text under its full name, whatever characters it has.  Null when there
// is no argument (`*named` 0) or when the file cannot be opened (`*named` 1).
FILE *plat_open_argument_file(int *named);
// The first file of a drop (the drop message's wparam), opened as above;
// null when it cannot be opened.  Releases the drop.
FILE *plat_open_dropped_file(plat_wparam drop);
// Releases a drop that is not taken.
void plat_release_drop(plat_wparam drop);

#endif
