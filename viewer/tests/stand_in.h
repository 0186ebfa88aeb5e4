// stand_in.h - the one stand-in for the viewer's platform seam, for the unit
// tests, the allocation and leak checks and the fuzz targets.
//
// One window.  While `fake.record` is set, every seam call is written to
// `fake.log` in order as a short line ("invalidate", "scroll_pos 0",
// "move_to 0 100", ...); the fuzz targets turn it off.  The client area,
// the open dialog's answers, what the modal loops (the dialog, the boxes)
// deliver meanwhile, and the message loop's queue are set up by the caller.
// A drop is held from its delivery until it is opened or released, once.
// As on the platform, setting a scroll range that shows or hides the bar
// changes the client height and delivers the size change before it
// returns, the close message's default processing destroys the window, and
// a destroyed window receives nothing more from a modal loop.
//
// Files are opened under their paths with the C library.  A broken rule of
// the seam (drawing outside a paint cycle, cycles ended out of order, a
// request the dialog could not take) goes to `fake.on_failure`, which
// aborts unless a test framework installs its own.
#ifndef VIEWER_TESTS_STAND_IN_H
#define VIEWER_TESTS_STAND_IN_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform.h"

// The one window the stand-in knows.
extern const plat_window MAIN_WINDOW;
// What the default processing returns, so the tests can see it passed on.
constexpr plat_result DEFAULT_RESULT = 0x5EED;
// Height the client area loses while the horizontal bar shows (all of it
// when it is lower).
constexpr int SCROLL_BAR_HEIGHT = 17;
// A path that names no file.
extern const char MISSING_PATH[];

struct window_message {
    plat_msg_id msg;
    plat_wparam wparam;
    plat_lparam lparam;
};

// One answer of the open dialog: the messages its modal loop delivers to the
// window, then a chosen path or a cancel.
struct dialog_answer {
    bool choose;
    std::string path;
    std::vector<window_message> during;
};

// The request as the dialog saw it, copied while it ran.
struct seen_request {
    plat_window owner;
    char *buffer;     // the file name buffer
    int size;         // and its size
    std::string file; // its text on entry
};

struct seen_box {
    plat_window owner;
    std::string text, caption;
};

// A drop handed to the window, and what became of it: opened (which releases
// it) or released untaken.  Recorded whether or not `record` is set.
struct seen_drop {
    plat_wparam drop;
    bool in_modal; // delivered while a dialog or a box was up
    int opened;
    int released;
};

struct fake_platform {
    bool record = true;
    std::vector<std::string> log;
    void (*on_failure)(const char *what) = nullptr; // null: print and abort

    int client_width = 300;
    int client_height = 201;
    bool bar_visible = false;
    int bar_rows = 0;                // rows the shown bar takes now
    plat_window_proc proc = nullptr; // the window's procedure
    // Called after every message the stand-in hands on, with whether a
    // dialog or a box is running meanwhile.
    void (*after_message)(bool in_modal) = nullptr;
    bool destroyed = false; // the destruction message was handed on
    int invalidates = 0;

    std::deque<dialog_answer> dialog_answers;
    std::vector<seen_request> requests;
    std::vector<window_message> during_box; // delivered inside every message box
    std::vector<seen_box> boxes;
    int modal_depth = 0; // dialogs and boxes running

    // Entry function.
    bool register_fails = false;
    bool create_fails = false;
    plat_window_class registered = {};
    std::deque<window_message> queue; // what the message loop fetches
    bool quit_posted = false;
    int quit_code = 0;

    int paint_depth = 0;
    int drawing_paints = 0; // paint cycles that drew at least one step
    // Called as each paint cycle ends, with the steps it drew.
    void (*paint_ended)(int steps) = nullptr;

    // The thumb positions the viewer asked the platform to complete (while
    // recording), and the full position the platform answers instead of the
    // 16-bit one when use_full_thumb is set.
    std::vector<int> thumbs_asked;
    bool use_full_thumb = false;
    int full_thumb = 0;

    // Files given on the command line or dropped.  The argument query is
    // logged ("argument_file") only when there is an argument, so a start
    // without one logs as it always has; it is counted either way.
    bool has_argument = false;
    std::string argument; // the path the argument names
    int argument_queries = 0;
    std::string drop_path; // the first file of every drop; "" opens nothing
    // Every drop delivered, in order.  Delivering a drop that is still held,
    // or opening or releasing one that is not, is a broken rule of the seam.
    std::vector<seen_drop> drops;
    // Where the viewer last put the scroll box, whether or not recording.
    int bar_pos = 0;

    // Whether Ctrl is held for the key messages, and where the client
    // area's top left corner lies on the screen.
    bool control_down = false;
    int client_left = 0, client_top = 0;
    // Called with every drawing step, whether or not recording.
    void (*step_drawn)(bool line_to, int x, int y) = nullptr;
};

extern fake_platform fake;

// Puts the stand-in back to its starting state; `proc` receives the
// window's messages.
void reset_fake(plat_window_proc proc);
// A new size of the window: the client area `width` wide, `height` high
// while the bar is hidden.
void resize_fake(int width, int height);
// Hands a message to the window procedure, as the platform does; the
// stand-in delivers its own (modal loops, size changes, close) this way.
plat_result deliver_to_window(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam);
// A message parameter packed as the platform packs those of the mouse, size
// and scroll messages: `low` (x, a width, a scroll code) in the low word,
// `high` (y, a height, a thumb) in the next one, each cut to 16 bits, and
// `upper` in the bits above 32 of a 64-bit parameter, which the viewer
// must ignore.
plat_lparam words(unsigned low, unsigned high, std::uint64_t upper = 0);
// Lines of the log that start with `prefix`.
std::vector<std::string> log_lines(const std::string &prefix);
// A Windows-1251 text as UTF-8.
std::string utf8_from_1251(const std::string &text);

#ifdef __linux__
// A file held in memory, whose bytes are `data`; its path reopens it from
// the start.  The same file each time, rewritten.
const char *fake_memory_file(const std::uint8_t *data, std::size_t size);
inline const char *fake_memory_file(const std::string &text)
{
    return fake_memory_file(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}
#endif

#endif
