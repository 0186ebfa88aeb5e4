// stand_in.cpp - the one stand-in for every operation of the viewer's seam.
#include "stand_in.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

// Plays the platform for the viewer's code in one process: handles are addresses of static bytes,
// and the window is a set of fields in `fake`. Calls from the viewer change those fields and
// append log lines, and those that cause messages send them back through deliver_to_window into
// the procedure in `fake.proc`, often before they return. The viewer's handlers are therefore
// re-entered from inside seam calls, and state must be updated before a message goes out. A run
// starts with reset_fake, as the paint cycle and the menu count live outside `fake`.
fake_platform fake;

const char MISSING_PATH[] = "/nonexistent/velkor-stand-in/missing.dat";

namespace {

// Only the addresses of these bytes matter; they serve as handles to compare, and their contents
// are not read.
char window_token, dc_token, icon_token, brush_token;
char cursor_tokens[2];
char menu_tokens[8];
int menus_made;

// One paint cycle's record, kept in the cycle's own store so that nested
// cycles each have theirs, with the cycle it is nested in.
struct cycle {
    int depth;
    int steps;
    cycle *outer;
};

cycle *current_cycle;

void failure(const char *format, ...)
{
    // Longer texts are cut to 255 characters. An installed handler may return, so callers go on
    // after failure() and need a result of their own to give back.
    char what[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    if (fake.on_failure) {
        fake.on_failure(what);
        return;
    }
    std::fprintf(stderr, "stand-in: %s\n", what);
    std::abort();
}

void note(const std::string &line)
{
    // Only the line is dropped when recording is off; counters and state that callers keep beside
    // it still change.
    if (fake.record)
        fake.log.push_back(line);
}

std::string num(long long value)
{
    return std::to_string(value);
}

std::string hex(unsigned long long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", value);
    return buf;
}

std::string menu_name(const void *menu)
{
    // Names follow the order of creation, so the first menu after a reset is "menu0" in the log.
    for (int i = 0; i < menus_made; i++)
        if (menu == &menu_tokens[i])
            return "menu" + num(i);
    return "?";
}

// A modal loop: its messages reach the window until it is destroyed.
void run_modal(const std::vector<window_message> &messages)
{
    fake.modal_depth++;
    for (const window_message &m : messages) {
        // Tested before each message, because the previous one may have destroyed the window: of
        // paint, close, paint, the last is not delivered.
        if (fake.destroyed)
            break;
        deliver_to_window(m.msg, m.wparam, m.lparam);
    }
    fake.modal_depth--;
}

// The drop `drop` still held: the latest delivery of it, not yet opened or
// released.
seen_drop *held_drop(plat_wparam drop)
{
    // Searched from the newest, since a handle value may come again after it was given up; the
    // older record, already released, must not hide the one now held. The pointer returned holds
    // only until the next delivery adds to `fake.drops`.
    for (auto d = fake.drops.rbegin(); d != fake.drops.rend(); ++d)
        if (d->drop == drop)
            return d->released == 0 ? &*d : nullptr;
    return nullptr;
}

// A drop is given up once, by opening it or by releasing it.
seen_drop *give_up_drop(plat_wparam drop, const char *how)
{
    seen_drop *d = held_drop(drop);
    if (!d) {
        failure("drop 0x%llx %s while not held", static_cast<unsigned long long>(drop), how);
        return nullptr;
    }
    // Counts opening as well as releasing, so any value but 0 means the drop is no longer held.
    d->released++;
    return d;
}

void count_step(plat_dc dc)
{
    if (dc != &dc_token || !current_cycle)
        failure("drawing outside a paint cycle");
    else
        current_cycle->steps++;
}

} // namespace

const plat_window MAIN_WINDOW = &window_token;

void reset_fake(plat_window_proc proc)
{
    // Clears the log and every callback too, `on_failure` included, so a test installs its
    // callbacks after this call.
    fake = fake_platform();
    fake.proc = proc;
    menus_made = 0;
    current_cycle = nullptr;
}

void resize_fake(int width, int height)
{
    // `height` includes the rows of a shown bar: 201 gives 17 bar rows and 184 client rows, while
    // 10 gives 10 and 0. No size message is sent, so the caller delivers one if the window should
    // learn of it.
    fake.client_width = width;
    fake.bar_rows = fake.bar_visible ? std::min(height, SCROLL_BAR_HEIGHT) : 0;
    fake.client_height = height - fake.bar_rows;
}

plat_lparam words(unsigned low, unsigned high, std::uint64_t upper)
{
    // words(300, 201) gives 0x00C9012C. A negative coordinate keeps its low 16 bits, so -1 becomes
    // 0xFFFF in its word.
    return static_cast<plat_lparam>((upper << 32) | ((high & 0xFFFFu) << 16) | (low & 0xFFFFu));
}

plat_result deliver_to_window(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam)
{
    if (msg == MSG_DROPFILES) {
        if (held_drop(wparam))
            failure("drop 0x%llx delivered again while held",
                    static_cast<unsigned long long>(wparam));
        // Recorded before the procedure runs, because the handler opens or releases the drop
        // during that call and must find it held.
        fake.drops.push_back({wparam, fake.modal_depth > 0, 0, 0});
    }
    plat_result result = fake.proc(MAIN_WINDOW, msg, wparam, lparam);
    // Set once the procedure has returned, so the destroy handler itself still runs with the flag
    // clear, while `after_message` and an enclosing modal loop already see it set.
    if (msg == MSG_DESTROY)
        fake.destroyed = true;
    if (fake.after_message)
        fake.after_message(fake.modal_depth > 0);
    return result;
}

std::vector<std::string> log_lines(const std::string &prefix)
{
    std::vector<std::string> lines;
    for (const std::string &line : fake.log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

std::string utf8_from_1251(const std::string &text)
{
    std::string out;
    for (unsigned char b : text) {
        // Bytes from 0xC0 up map in one run to U+0410..U+044F; the two letters outside that run
        // have their own cases, and the remaining high bytes become '?'.
        unsigned code = b;
        if (b >= 0xC0)
            code = 0x410 + (b - 0xC0);
        else if (b == 0xA8)
            code = 0x401;
        else if (b == 0xB8)
            code = 0x451;
        else if (b >= 0x80)
            code = '?';
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            // Two bytes are enough as no code here exceeds 0x451. Byte 0xC0 becomes 0x410 and is
            // written as 0xD0 0x90.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

#ifdef __linux__
const char *fake_memory_file(const std::uint8_t *data, std::size_t size)
{
    // Descriptor and path are kept for the whole process, so the returned pointer stays valid, but
    // the next call replaces the contents behind it.
    static int fd = -1;
    static char path[64];
    if (fd < 0) {
        fd = memfd_create("velkor-stand-in.dat", 0);
        if (fd < 0)
            failure("no memory file");
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    // Without this, data shorter than the previous call's would keep the old tail.
    if (ftruncate(fd, 0) != 0)
        failure("cannot empty the memory file");
    std::size_t done = 0;
    while (done < size) {
        // A write may take only part of the data, so the loop goes on from `done`. For size 0 it
        // does not run, and the file stays empty.
        ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) {
            failure("cannot write the memory file");
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return path;
}
#endif

// --- used by the handlers -------------------------------------------------

void plat_invalidate(plat_window)
{
    // Counts the request only; no paint message follows, so a test that wants one sends it.
    fake.invalidates++;
    note("invalidate");
}

void plat_set_scroll_pos(plat_window, int pos)
{
    fake.bar_pos = pos;
    note("scroll_pos " + num(pos));
}

void plat_set_scroll_range(plat_window, int min, int max)
{
    note("scroll_range " + num(min) + " " + num(max));
    bool visible = max > min;
    // Ends the recursion: the size message below may make the viewer set the range again, and that
    // inner call returns here unless the visibility changes once more. This is why `bar_visible`
    // is stored before the delivery.
    if (visible == fake.bar_visible)
        return;
    fake.bar_visible = visible;
    if (visible) {
        fake.bar_rows = std::min(fake.client_height, SCROLL_BAR_HEIGHT);
        fake.client_height -= fake.bar_rows;
    } else {
        // Gives back exactly the rows taken, which may be fewer than 17: a client 10 high falls to
        // 0 and returns to 10.
        fake.client_height += fake.bar_rows;
        fake.bar_rows = 0;
    }
    note("size " + num(fake.client_width) + " " + num(fake.client_height));
    deliver_to_window(MSG_SIZE, 0, words(fake.client_width, fake.client_height));
}

int plat_thumb_track_pos(plat_window, int thumb)
{
    if (fake.record)
        fake.thumbs_asked.push_back(thumb);
    return fake.use_full_thumb ? fake.full_thumb : thumb;
}

void plat_client_rect(plat_window, plat_rect *rect)
{
    *rect = {0, 0, fake.client_width, fake.client_height};
}

void plat_begin_paint(plat_window, plat_paint *paint)
{
    static_assert(sizeof(cycle) <= sizeof paint->store, "paint store");
    note("begin_paint");
    paint->dc = &dc_token;
    // A cycle begun inside another gets depth 2 and points to the outer record, so each counts its
    // own steps.
    cycle c = {++fake.paint_depth, 0, current_cycle};
    std::memcpy(paint->store, &c, sizeof c);
    // Points into the caller's plat_paint, which must therefore stay in place until
    // plat_end_paint.
    current_cycle = reinterpret_cast<cycle *>(paint->store);
}

void plat_end_paint(plat_window, plat_paint *paint)
{
    cycle c;
    std::memcpy(&c, paint->store, sizeof c);
    // The cycle being ended must be the innermost one; ending an outer cycle first fails here.
    if (current_cycle != reinterpret_cast<cycle *>(paint->store) || c.depth != fake.paint_depth)
        failure("paint cycles end in the wrong order");
    current_cycle = c.outer;
    fake.paint_depth--;
    if (c.steps > 0)
        fake.drawing_paints++;
    note("end_paint");
    if (fake.paint_ended)
        fake.paint_ended(c.steps);
}

void plat_move_to(plat_dc dc, int x, int y)
{
    count_step(dc);
    note("move_to " + num(x) + " " + num(y));
    if (fake.step_drawn)
        fake.step_drawn(false, x, y);
}

void plat_line_to(plat_dc dc, int x, int y)
{
    count_step(dc);
    note("line_to " + num(x) + " " + num(y));
    if (fake.step_drawn)
        fake.step_drawn(true, x, y);
}

void plat_set_class_cursor(plat_window, plat_cursor cursor)
{
    if (cursor == &cursor_tokens[PLAT_CURSOR_ARROW]) {
        note("class_cursor arrow");
    } else if (cursor == &cursor_tokens[PLAT_CURSOR_SIZENS]) {
        note("class_cursor resize");
    } else {
        note("class_cursor ?");
        failure("a class cursor that was never loaded");
    }
}

void plat_message_box(plat_window owner, const char *text, const char *caption)
{
    note("message_box");
    fake.boxes.push_back({owner, text, caption});
    // The same list runs in every box, so a message in it that raises another box starts the list
    // again inside that one. The list is read in place and must not be changed meanwhile.
    run_modal(fake.during_box);
}

void plat_close_window(plat_window)
{
    note("close");
    deliver_to_window(MSG_CLOSE, 0, 0);
}

void plat_post_quit(int code)
{
    note("quit " + num(code));
    fake.quit_posted = true;
    fake.quit_code = code;
}

plat_result plat_default_proc(plat_window, plat_msg_id msg, plat_wparam wparam, plat_lparam lparam)
{
    // Logged before the destruction, so "default 0x10" stands ahead of the "quit" line that the
    // destroy handler causes.
    note("default " + hex(msg) + " " + hex(wparam) + " " + hex(static_cast<uintptr_t>(lparam)));
    // The default processing of the close message destroys the window.
    if (msg == MSG_CLOSE && !fake.destroyed)
        deliver_to_window(MSG_DESTROY, 0, 0);
    return DEFAULT_RESULT;
}

int plat_choose_file(plat_window owner, char *file, int size)
{
    note("dialog");
    // The buffer must hold a terminator within its size, because its text is copied into the
    // request just below.
    if (owner != MAIN_WINDOW || !file || size != PLAT_PATH_SIZE ||
        !std::memchr(file, '\0', PLAT_PATH_SIZE)) {
        failure("an open request the dialog cannot take");
        return 0;
    }
    fake.requests.push_back({owner, file, size, file});

    if (fake.dialog_answers.empty()) {
        failure("the open dialog ran without an answer");
        return 0;
    }
    // Copied and removed before the modal loop runs, so that a message opening a second dialog
    // takes the next answer and not this one. A cancel leaves the caller's buffer as it was.
    dialog_answer answer = fake.dialog_answers.front();
    fake.dialog_answers.pop_front();
    run_modal(answer.during);
    if (!answer.choose)
        return 0;
    // A path that does not fit is cut to size - 1 characters and still terminated.
    std::snprintf(file, static_cast<std::size_t>(size), "%s", answer.path.c_str());
    return 1;
}

FILE *plat_open_file(const char *name)
{
    note("open_file");
    return std::fopen(name, "r");
}

// --- used by the entry function --------------------------------------------

plat_cursor plat_load_cursor(plat_cursor_kind kind)
{
    note(kind == PLAT_CURSOR_SIZENS ? "load_cursor sizens" : "load_cursor arrow");
    // The kind is used directly as the index, so it has to be 0 or 1.
    return &cursor_tokens[kind];
}

plat_icon plat_app_icon(void)
{
    note("app_icon");
    return &icon_token;
}

plat_brush plat_white_brush(void)
{
    note("white_brush");
    return &brush_token;
}

int plat_register_class(const plat_window_class *wc)
{
    note("register_class");
    // Kept even when the registration is made to fail. Only a success replaces the procedure that
    // reset_fake was given.
    fake.registered = *wc;
    if (fake.register_fails)
        return 0;
    fake.proc = wc->proc;
    return 1;
}

plat_window plat_create_window(const char *class_name, const char *title, unsigned long style,
                               plat_instance instance)
{
    note(std::string("create_window ") + class_name + " " + title + " " + hex(style) +
         (instance ? " instance" : " null"));
    if (fake.create_fails)
        return nullptr;
    // The create message reaches the procedure before the caller has the window handle; when
    // creation is made to fail, none is sent.
    deliver_to_window(MSG_CREATE, 0, 0);
    return MAIN_WINDOW;
}

static plat_menu new_menu(const char *kind)
{
    plat_menu menu = &menu_tokens[menus_made++ % 8];
    note(std::string(kind) + " " + menu_name(menu));
    return menu;
}

plat_menu plat_create_menu(void)
{
    return new_menu("create_menu");
}

plat_menu plat_create_popup_menu(void)
{
    return new_menu("create_popup_menu");
}

void plat_append_menu(plat_menu menu, unsigned int flags, uintptr_t item, const char *text)
{
    if (!fake.record)
        return;
    // For a popup entry `item` carries the submenu's handle and is logged by its menu name;
    // otherwise it is logged as a decimal command id.
    std::string what = flags & PLAT_MF_POPUP ? menu_name(reinterpret_cast<void *>(item))
                                             : num(static_cast<long long>(item));
    note("append_menu " + menu_name(menu) + " " + hex(flags) + " " + what + " " +
         utf8_from_1251(text));
}

void plat_set_menu(plat_window window, plat_menu menu)
{
    note(std::string("set_menu ") + (window == MAIN_WINDOW ? "main " : "? ") + menu_name(menu));
}

void plat_show_window(plat_window, int show)
{
    note("show_window " + num(show));
}

void plat_update_window(plat_window)
{
    note("update_window");
}

void plat_draw_menu_bar(plat_window)
{
    note("draw_menu_bar");
}

int plat_get_message(plat_message *message)
{
    *message = {};
    // Queued messages go out before the quit, even if the quit was posted earlier; the exit code
    // is given only once the queue is empty.
    if (!fake.queue.empty()) {
        const window_message &m = fake.queue.front();
        *message = {MAIN_WINDOW, m.msg, m.wparam, m.lparam, 0, 0, 0};
        fake.queue.pop_front();
        return 1;
    }
    if (!fake.quit_posted) {
        failure("the message loop ran dry before the quit message");
        // Reached only if the failure handler returns; the result is 0 as for a quit, but with 99
        // in place of a posted code.
        message->wparam = 99;
        return 0;
    }
    message->msg = 0x0012;
    message->wparam = static_cast<plat_wparam>(fake.quit_code);
    return 0;
}

void plat_translate_message(const plat_message *message)
{
    note("translate " + hex(message->msg));
}

void plat_dispatch_message(const plat_message *message)
{
    note("dispatch " + hex(message->msg));
    deliver_to_window(message->msg, message->wparam, message->lparam);
}

// --- files given on the command line or dropped ----------------------------

FILE *plat_open_argument_file(int *named)
{
    fake.argument_queries++;
    *named = fake.has_argument ? 1 : 0;
    // A null result with `*named` at 1 means that the argument's file could not be opened; with 0
    // there was no argument.
    if (!fake.has_argument)
        return nullptr;
    note("argument_file");
    return std::fopen(fake.argument.c_str(), "r");
}

FILE *plat_open_dropped_file(plat_wparam drop)
{
    note("open_drop " + hex(drop));
    // The drop is given up even if no file can be opened, so the caller must not release it after
    // this call.
    if (seen_drop *d = give_up_drop(drop, "opened"))
        d->opened++;
    return fake.drop_path.empty() ? nullptr : std::fopen(fake.drop_path.c_str(), "r");
}

void plat_release_drop(plat_wparam drop)
{
    note("release_drop " + hex(drop));
    give_up_drop(drop, "released");
}

// --- the zoom's modifier and pointer -----------------------------------------------

bool plat_control_down(void)
{
    return fake.control_down;
}

// With the client area's left edge at 100, a screen x of 130 becomes 30; a point left of it or
// above it comes out negative.
void plat_screen_to_client(plat_window, int *x, int *y)
{
    *x -= fake.client_left;
    *y -= fake.client_top;
}
