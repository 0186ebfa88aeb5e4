// state.h - the viewer's one state record, and the handlers of window
// creation and destruction.
#ifndef VIEWER_STATE_H
#define VIEWER_STATE_H

#include "platform.h"
#include "summary.h"

// Size of the file name buffer handed to the dialog: the longest path.
constexpr int FILE_NAME_SIZE = PLAT_PATH_SIZE;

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
    // The plot column at the left edge (at zoom level 0, the sample there),
    // and the plot's columns less the client width as last computed.
    int scroll_pos = 0;
    int scroll_max = 0;
    // 2^zoom_level samples a pixel column (plot.h); 0 at start and after
    // every open.
    int zoom_level = 0;
    // Ctrl with the wheel turned not yet a whole notch (positive: away from
    // the user, zooming in).
    int zoom_rest = 0;
    // The min/max summaries of both panes (summary.h), the samples' first,
    // each of summary_spans(sample_count) spans; absent with either array,
    // and when its memory could not be had.
    value_span *summary = nullptr;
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
// Releases both arrays and the summary; the count stays.
void release_arrays(void);
// Drops the panes' summary.
void drop_summary(void);
// Summarises both panes afresh, after a file is loaded; when the memory
// cannot be had the summary stays absent and painting reads the arrays.
void summarise_panes(void);
// Summarises the lower pane again after it changed.
void summarise_display(void);
// Window destruction: releases the arrays (the count becomes 0), marks the
// state destroyed and posts the quit message with 0.
void release_and_quit(void);

#endif
