// paint.h - painting the main window from the viewer's state.
#ifndef VIEWER_PAINT_H
#define VIEWER_PAINT_H

#include "platform.h"

// Paints the window from the state; also refreshes the scroll range,
// `scroll_max` and `client_height` when both arrays are present.
void paint_plots(plat_window window);

#endif
