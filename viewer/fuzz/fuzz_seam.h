// fuzz_seam.h - a stand-in for the platform seam for the fuzz targets and
// the leak check.
//
// One window, whose client size the caller sets.  The open dialog "chooses"
// a data file whose bytes the caller gives (held in memory), a file that does
// not exist, or is cancelled.  The dialog and the message boxes deliver the
// caller's messages from their modal loops, as the platform's do.  Showing or
// hiding the scroll bar changes the client height and delivers the size
// change before the range is set.  Process exit returns to the caller's exit
// point with longjmp, so nothing between the exit and that point may need a
// destructor.  Every paint is checked as it ends: it draws only with both
// arrays present, and then the plot up to the right edge from a scroll
// position inside the samples.
#ifndef VIEWER_FUZZ_SEAM_H
#define VIEWER_FUZZ_SEAM_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "platform.h"

// The one window the stand-in knows.
extern const plat_window SEAM_WINDOW;
// Height the client area loses while the horizontal bar shows.
constexpr int SEAM_BAR_HEIGHT = 17;
// Messages a modal loop delivers, at most.
constexpr int SEAM_MAX_MODAL = 4;

enum seam_dialog_answer { SEAM_CANCEL, SEAM_CHOOSE_FILE, SEAM_CHOOSE_MISSING };

struct seam_message {
    plat_msg_id msg;
    plat_wparam wparam;
    plat_lparam lparam;
};

struct seam_modal {
    int count;
    seam_message messages[SEAM_MAX_MODAL];
};

struct fuzz_seam_state {
    int client_width;
    int frame_height;  // client height with the bar hidden
    bool bar_visible;
    // What plat_thumb_track_pos gives: the 16-bit thumb, or this full
    // position when use_full_thumb is set.
    bool use_full_thumb;
    int full_thumb;

    // The current directory fills its whole buffer, with no room for the
    // terminating NUL (a directory longer than the buffer).
    bool long_directory;

    seam_dialog_answer dialog;
    seam_modal during_dialog;
    seam_modal during_box;
    int modal_depth;  // dialogs and boxes running

    int dialogs;
    int boxes;
    const char *box_text;
    const char *box_caption;
    plat_window box_owner;
    bool quit_posted;
    int quit_code;
    bool destroyed;    // the destruction message has been handled
    int exit_status;
    std::jmp_buf *exit_point;  // where plat_exit returns to

    int paint_depth;
    int paints_drawn;  // paints that drew the plots
    int invalidates;   // repaints requested
};

extern fuzz_seam_state seam;

// A fresh stand-in: client area width x height, bar hidden, dialog
// cancelling, nothing delivered from modal loops.
void seam_reset(int width, int height);
// The bytes of the file the dialog chooses.
void seam_set_file(const std::uint8_t *data, std::size_t size);
// The client height as the window has it now.
int seam_client_height(void);
// Hands a message to the window procedure, as the platform does; the
// stand-in delivers its own (modal loops, size changes, close) this way.
plat_result seam_deliver(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam);
// Called after every message seam_deliver hands on, with whether a dialog or
// message box is running meanwhile.
extern void (*seam_after_message)(bool in_modal);

#endif
