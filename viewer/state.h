// state.h - the viewer's one state record, and the handlers of window
// creation and destruction.
#ifndef VIEWER_STATE_H
#define VIEWER_STATE_H

#include "platform.h"

// Size of the file name buffer handed to the dialog.
constexpr int FILE_NAME_SIZE = 260;

// Fraction of the client height the upper pane gets at start.
constexpr float INITIAL_SPLIT_RATIO = 0.5f;

// `samples` and `display` are each absent (null) or hold `sample_count`
// floats; a present array may be empty.  `display` is absent while samples
// may be present only inside the open command, while it chooses and reads a
// file.
struct viewer_state {
    char file_name[FILE_NAME_SIZE] = {};
    int sample_count = 0;
    float *samples = nullptr;
    float *display = nullptr;
    int scroll_pos = 0;
    int scroll_max = 0;
    float split_ratio = INITIAL_SPLIT_RATIO;
    int client_height = 0;
    int hover_split = 0;
    int dragging = 0;
    int drag_start_y = 0;
    float drag_start_ratio = 0;
    int drag_y = 0;
    // Set once the window has been destroyed: its arrays are released for
    // good, and a command still running in a modal loop must not bring them
    // back or read them.
    int destroyed = 0;
    plat_window main_window = nullptr;
    plat_instance instance = nullptr;
    plat_cursor cursor_resize = nullptr;
    plat_cursor cursor_arrow = nullptr;
    // Nonzero while a command or the loading of a given file runs: their
    // dialog and boxes deliver messages from modal loops of their own.
    int busy = 0;
    // Wheel rotation towards the end of the samples not yet a whole notch
    // (negative: towards the start).
    int wheel_rest = 0;
};

extern viewer_state state;

// Window creation: remembers the client height.
void init_client_height(plat_window window);
// Window destruction: releases the arrays (the count becomes 0), marks the
// state destroyed and posts the quit message with 0.
void release_and_quit(void);

#endif
