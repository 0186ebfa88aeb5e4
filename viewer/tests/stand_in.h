// stand_in.h - a recording stand-in for the platform seam, for the tests.
//
// Every seam call is written to `fake.log` in order as a short line
// ("invalidate", "scroll_pos 0", "move_to 0 100", ...).  The client area,
// the open dialog's answers, and what the modal loops deliver meanwhile are
// set up by the test.  Setting a scroll range that shows or hides the bar
// changes the client height by a bar's height and delivers the size change
// through the window procedure before it returns, as the platform does.
#ifndef VIEWER_TESTS_STAND_IN_H
#define VIEWER_TESTS_STAND_IN_H

#include <deque>
#include <string>
#include <vector>

#include "platform.h"

// The one window the stand-in knows.
extern const plat_window MAIN_WINDOW;
// What the default processing returns, so the tests can see it passed on.
constexpr plat_result DEFAULT_RESULT = 0x5EED;
// Height the client area loses while the horizontal bar shows.
constexpr int SCROLL_BAR_HEIGHT = 17;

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
    plat_open_request fields;
    std::string filter;      // every byte up to and with the list's end
    std::string initial_dir;
    std::string title;
    std::string file;        // the file name buffer's text on entry
};

struct seen_box {
    plat_window owner;
    std::string text, caption;
};

struct fake_platform {
    std::vector<std::string> log;
    int client_width = 300;
    int client_height = 201;
    bool bar_visible = false;
    plat_window_proc proc = nullptr;  // the window's procedure
    std::string current_dir = "C:\\data";

    std::deque<dialog_answer> dialog_answers;
    std::vector<seen_request> requests;
    std::vector<window_message> during_box;  // delivered inside every message box
    std::vector<seen_box> boxes;

    // Entry function.
    bool register_fails = false;
    bool create_fails = false;
    plat_window_class registered = {};
    std::deque<window_message> queue;  // what the message loop fetches
    bool quit_posted = false;
    int quit_code = 0;
    int paint_depth = 0;

    // Files given on the command line or dropped.  The argument query is
    // logged ("argument_file") only when there is an argument, so a start
    // without one logs as it always has; it is counted either way.
    bool has_argument = false;
    std::string argument;     // the path the argument names
    int argument_queries = 0;
    std::string drop_path;    // the first file of every drop; "" opens nothing
};

extern fake_platform fake;

// Puts the stand-in back to its starting state; `proc` receives the
// window's messages.
void reset_fake(plat_window_proc proc);
// Lines of the log that start with `prefix`.
std::vector<std::string> log_lines(const std::string &prefix);
// A Windows-1251 text as UTF-8.
std::string utf8_from_1251(const std::string &text);

#endif
