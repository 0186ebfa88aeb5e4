// fuzz_seam.cpp - the fuzzing stand-in for every operation of the seam.
#include "fuzz_seam.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data_file.h"
#include "fuzz_check.h"
#include "state.h"
#include "window.h"

fuzz_seam_state seam;
// Called at the end of each seam_deliver when set, nested deliveries included; in_modal tells
// whether a box's or dialog's messages are being delivered.
void (*seam_after_message)(bool in_modal) = nullptr;

namespace {

char window_token, dc_token, icon_token, brush_token, menu_token;
char cursor_tokens[2];

// The chosen file lives in memory; its path reopens it from the start.
int file_fd = -1;
char file_path[64];
const char MISSING_PATH[] = "/nonexistent/velkor-fuzz/missing.dat";
// The platform's path buffers, the current directory's among them.
constexpr std::size_t PATH_BUFFER_SIZE = 260;

// One paint cycle's record, kept in the cycle's own store so that nested
// cycles each have theirs.
struct cycle {
    // Value of seam.paint_depth when the cycle began, 1 for an outermost one; plat_end_paint
    // compares it to catch cycles closed out of order.
    int depth;
    int steps;
};

// The innermost open cycle, or null outside painting. It points into that cycle's paint->store, so
// the plat_paint must stay in place until plat_end_paint.
cycle *current_cycle;

void deliver_modal(const seam_modal &modal)
{
    seam.modal_depth++;
    for (int i = 0; i < modal.count && !seam.destroyed; i++)
        seam_deliver(modal.messages[i].msg, modal.messages[i].wparam, modal.messages[i].lparam);
    seam.modal_depth--;
}

void count_step(plat_dc dc)
{
    FUZZ_CHECK(dc == &dc_token && current_cycle, "drawing outside a paint cycle");
    current_cycle->steps++;
}

} // namespace

const plat_window SEAM_WINDOW = &window_token;

void seam_reset(int width, int height)
{
    seam = fuzz_seam_state();
    seam.client_width = width;
    seam.frame_height = height;
    seam.dialog = SEAM_CANCEL;
    // Not part of seam, so the assignment above leaves it untouched.
    current_cycle = nullptr;
}

// The descriptor is created once and reused by later calls, so file_path stays valid across
// seam_reset and inputs.
void seam_set_file(const std::uint8_t *data, std::size_t size)
{
    if (file_fd < 0) {
        file_fd = memfd_create("velkor-fuzz.dat", 0);
        FUZZ_CHECK(file_fd >= 0, "no memory file");
        std::snprintf(file_path, sizeof file_path, "/proc/self/fd/%d", file_fd);
    }
    // Emptied first, or a shorter input would keep the tail of a longer one before it.
    FUZZ_CHECK(ftruncate(file_fd, 0) == 0, "cannot empty the memory file");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(file_fd, data + done, size - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0, "cannot write the memory file");
        done += static_cast<std::size_t>(n);
    }
}

int seam_client_height(void)
{
    int h = seam.frame_height - (seam.bar_visible ? SEAM_BAR_HEIGHT : 0);
    return h > 0 ? h : 0;
}

plat_result seam_deliver(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam)
{
    plat_result result = main_window_proc(SEAM_WINDOW, msg, wparam, lparam);
    // Set only after the handler returns, so deliveries made from within the destroy handler still
    // find it false.
    if (msg == MSG_DESTROY)
        seam.destroyed = true;
    if (seam_after_message)
        seam_after_message(seam.modal_depth > 0);
    return result;
}

// --- used by the handlers -------------------------------------------------

void plat_invalidate(plat_window)
{
}

void plat_set_scroll_pos(plat_window, int)
{
}

// Showing or hiding the bar changes the client height, so a size message is delivered from inside
// this call, and the window procedure is entered again before it returns.
void plat_set_scroll_range(plat_window, int min, int max)
{
    bool visible = max > min;
    if (visible == seam.bar_visible)
        return;
    // Stored before the delivery: seam_client_height reads it, and a nested call for the same
    // visibility then returns early instead of recursing.
    seam.bar_visible = visible;
    // Height goes in the high 16 bits and width in the low: 300 wide by 200 high gives 0x00C8012C.
    plat_lparam size = static_cast<plat_lparam>(
        (static_cast<std::uint32_t>(seam_client_height()) << 16) |
        static_cast<std::uint32_t>(seam.client_width & 0xFFFF));
    seam_deliver(MSG_SIZE, 0, size);
}

int plat_thumb_track_pos(plat_window, int thumb)
{
    return seam.use_full_thumb ? seam.full_thumb : thumb;
}

void plat_client_rect(plat_window, plat_rect *rect)
{
    *rect = {0, 0, seam.client_width, seam_client_height()};
}

void plat_begin_paint(plat_window, plat_paint *paint)
{
    static_assert(sizeof(cycle) + sizeof(cycle *) <= sizeof paint->store, "paint store");
    paint->dc = &dc_token;
    // The store holds the cycle, then the pointer to the enclosing one, which plat_end_paint puts
    // back; drawing steps are counted in the store itself, not in the local c.
    cycle c = {++seam.paint_depth, 0};
    std::memcpy(paint->store, &c, sizeof c);
    std::memcpy(paint->store + sizeof c, &current_cycle, sizeof current_cycle);
    current_cycle = reinterpret_cast<cycle *>(paint->store);
}

// A paint draws the splitter line (2 steps), then per pane its zero line (2)
// and its polyline from column 0 to the last sample or to the first column
// at or past the right edge (1 + min(n - p - 1, width) steps).  Only the
// splitter line is drawn when there is no sample to start from, which with
// both arrays present must mean no samples at all.
void plat_end_paint(plat_window, plat_paint *paint)
{
    cycle c;
    std::memcpy(&c, paint->store, sizeof c);
    FUZZ_CHECK(current_cycle == reinterpret_cast<cycle *>(paint->store) &&
                   c.depth == seam.paint_depth,
               "paint cycles end in the wrong order");
    bool present = state.samples && state.display;
    int n = state.sample_count, p = state.scroll_pos;
    if (!present) {
        FUZZ_CHECK(c.steps == 0, "a paint drew %d steps with an array absent", c.steps);
    } else if (n < 1) {
        FUZZ_CHECK(c.steps == 2, "a paint of no samples drew %d steps", c.steps);
    } else {
        FUZZ_CHECK(p >= 0 && p < n, "a paint drew from scroll_pos %d of %d samples", p, n);
        // With 10 samples from position 4, a width of 3 gives 3 columns and 2 + 2 * (3 + 3) = 14
        // steps; a width of 100 gives 5 columns and 18 - 2 = 16 steps... that is, 2 + 2 * (3 + 5)
        // = 18 steps.
        long long columns = std::min<long long>(n - p - 1, seam.client_width);
        FUZZ_CHECK(c.steps == 2 + 2 * (3 + columns),
                   "a paint %d wide drew %d steps for %d samples from %d", seam.client_width,
                   c.steps, n, p);
        seam.paints_drawn++;
    }
    std::memcpy(&current_cycle, paint->store + sizeof c, sizeof current_cycle);
    seam.paint_depth--;
}

void plat_move_to(plat_dc dc, int, int)
{
    count_step(dc);
}

void plat_line_to(plat_dc dc, int, int)
{
    count_step(dc);
}

void plat_set_class_cursor(plat_window, plat_cursor cursor)
{
    FUZZ_CHECK(cursor == &cursor_tokens[0] || cursor == &cursor_tokens[1], "not a loaded cursor");
}

void plat_message_box(plat_window owner, const char *text, const char *caption)
{
    seam.boxes++;
    seam.box_owner = owner;
    seam.box_text = text;
    seam.box_caption = caption;
    // Messages come after the box is recorded, so a box raised by one of them overwrites these
    // fields while boxes counts both.
    deliver_modal(seam.during_box);
}

void plat_close_window(plat_window)
{
    seam_deliver(MSG_CLOSE, 0, 0);
}

void plat_post_quit(int code)
{
    seam.quit_posted = true;
    seam.quit_code = code;
}

plat_result plat_default_proc(plat_window, plat_msg_id msg, plat_wparam, plat_lparam)
{
    // The default processing of the close message destroys the window.
    if (msg == MSG_CLOSE && !seam.destroyed)
        seam_deliver(MSG_DESTROY, 0, 0);
    return 0;
}

void plat_current_directory(char *buf, int size)
{
    // Fills the whole buffer and leaves no NUL, so the caller has to terminate it;
    // plat_open_file_dialog checks that it did.
    if (seam.long_directory)
        std::memset(buf, 'x', static_cast<std::size_t>(size));
    else
        std::snprintf(buf, static_cast<std::size_t>(size), "/tmp");
}

int plat_open_file_dialog(plat_open_request *request)
{
    FUZZ_CHECK(request->owner == SEAM_WINDOW && request->file &&
                   request->max_file == static_cast<std::uint32_t>(FILE_NAME_SIZE),
               "open request");
    FUZZ_CHECK(std::memchr(request->initial_dir, '\0', PATH_BUFFER_SIZE) &&
                   std::memchr(request->file, '\0', FILE_NAME_SIZE),
               "the dialog's initial directory or file name is not a string");
    seam.dialogs++;
    // Delivered before seam.dialog is read and the path written, so the handlers run with the
    // request still open and its file name not yet chosen.
    deliver_modal(seam.during_dialog);
    if (seam.dialog == SEAM_CANCEL)
        return 0;
    const char *path = seam.dialog == SEAM_CHOOSE_FILE ? file_path : MISSING_PATH;
    FUZZ_CHECK(seam.dialog != SEAM_CHOOSE_FILE || file_fd >= 0, "no file to choose");
    std::snprintf(request->file, request->max_file, "%s", path);
    return 1;
}

void plat_exit(int status)
{
    // An exit is a failure unless the target has set an exit point. Its setjmp frame must still be
    // active here.
    FUZZ_CHECK(seam.exit_point, "process exit with status %d", status);
    seam.exit_status = status;
    // The jump skips the plat_end_paint calls and the modal_depth decrement of the frames it
    // leaves, so their state is cleared by hand.
    current_cycle = nullptr;
    seam.paint_depth = 0;
    seam.modal_depth = 0;
    std::longjmp(*seam.exit_point, 1);
}

// --- used by the entry function --------------------------------------------

plat_cursor plat_load_cursor(plat_cursor_kind kind)
{
    return &cursor_tokens[kind == PLAT_CURSOR_SIZENS ? 1 : 0];
}

plat_icon plat_app_icon(void)
{
    return &icon_token;
}

plat_brush plat_white_brush(void)
{
    return &brush_token;
}

int plat_register_class(const plat_window_class *)
{
    return 1;
}

plat_window plat_create_window(const char *, const char *, unsigned long, plat_instance)
{
    seam_deliver(MSG_CREATE, 0, 0);
    return SEAM_WINDOW;
}

plat_menu plat_create_menu(void)
{
    return &menu_token;
}

plat_menu plat_create_popup_menu(void)
{
    return &menu_token;
}

void plat_append_menu(plat_menu, unsigned int, uintptr_t, const char *)
{
}

void plat_set_menu(plat_window, plat_menu)
{
}

void plat_show_window(plat_window, int)
{
}

void plat_update_window(plat_window)
{
}

void plat_draw_menu_bar(plat_window)
{
}

// Reports the quit at once: 0 ends the caller's message loop, with the exit code in wparam; no
// message is ever handed out.
int plat_get_message(plat_message *message)
{
    *message = {};
    message->wparam = static_cast<plat_wparam>(seam.quit_code);
    return 0;
}

void plat_translate_message(const plat_message *)
{
}

void plat_dispatch_message(const plat_message *message)
{
    seam_deliver(message->msg, message->wparam, message->lparam);
}

// --- files given on the command line or dropped ------------------------------
// The fuzz targets give no argument and deliver no drop.

FILE *plat_open_argument_file(int *named)
{
    *named = 0;
    return nullptr;
}

FILE *plat_open_dropped_file(plat_wparam)
{
    FUZZ_CHECK(false, "a drop opened by the fuzzing stand-in");
    return nullptr;
}

void plat_release_drop(plat_wparam)
{
    FUZZ_CHECK(false, "a drop released by the fuzzing stand-in");
}
