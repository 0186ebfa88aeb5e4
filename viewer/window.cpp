// window.cpp - the main window's message routing, its menu bar and the
// entry function.
#include "window.h"

#include "commands.h"
#include "load.h"
#include "paint.h"
#include "scroll.h"
#include "state.h"
#include "texts.h"
#include "zoom.h"

// Startup registers the class, creates the window, attaches the menus, opens a command-line file
// and then pumps messages until the quit message. Each message dispatched for the window comes
// back into main_window_proc, which unpacks its packed parameters and hands them to the paint,
// scroll, zoom, load or command code. Those handlers and the entry function share the global
// state, so the cursors and instance are stored there before the window exists.
static int low_word(uintptr_t value)
{
    return static_cast<int>(value & 0xFFFF);
}

// The result lies in 0..65535, so a signed field has to be cast back by the caller: a wheel turn
// of -120 arrives as 0xFF88, reads here as 65416, and int16_t makes it -120 again.
static int high_word(uintptr_t value)
{
    return static_cast<int>((value >> 16) & 0xFFFF);
}

// Runs first from inside plat_create_window, while state.main_window is still null, so handlers
// are given the window as an argument.
plat_result main_window_proc(plat_window window, plat_msg_id msg, plat_wparam wparam,
                             plat_lparam lparam)
{
    uintptr_t bits = static_cast<uintptr_t>(lparam);
    switch (msg) {
    case MSG_CREATE: init_client_height(window); break;
    case MSG_DESTROY: release_and_quit(); return 0;
    case MSG_SIZE: fit_scroll_to_width(window, low_word(bits)); break;
    case MSG_PAINT: paint_plots(window); break;
    case MSG_COMMAND:
        // A count rather than a flag: if a command runs a modal loop, another command can arrive
        // here before it returns, and busy must stay nonzero until the outermost one ends.
        state.busy++;
        run_command(window, wparam);
        state.busy--;
        break;
    // The high word carries just 16 bits of the thumb position; plat_thumb_track_pos gets the full
    // value.
    case MSG_HSCROLL: scroll_plots(window, low_word(wparam), high_word(wparam)); break;
    case MSG_MOUSEMOVE: track_splitter(window, high_word(bits)); break;
    case MSG_LBUTTONDOWN: begin_split_drag(high_word(bits)); break;
    case MSG_LBUTTONUP: end_split_drag(); break;
    case MSG_MOUSEWHEEL:
    case MSG_MOUSEHWHEEL:
        // Ctrl with the vertical wheel zooms; the pointer is in screen
        // coordinates, signed.
        if (msg == MSG_MOUSEWHEEL && (low_word(wparam) & PLAT_MK_CONTROL))
            zoom_by_wheel(window, static_cast<int16_t>(high_word(wparam)),
                          static_cast<int16_t>(low_word(bits)),
                          static_cast<int16_t>(high_word(bits)));
        else
            scroll_by_wheel(window, static_cast<int16_t>(high_word(wparam)),
                            msg == MSG_MOUSEHWHEEL);
        break;
    case MSG_KEYDOWN:
        // Zoom gets the key first and claims its keys only with Ctrl held, so a plain 0 or Plus
        // still reaches the scrolling.
        if (!zoom_by_key(window, static_cast<int>(wparam)))
            scroll_by_key(window, static_cast<int>(wparam));
        break;
    case MSG_DROPFILES: take_dropped_file(window, wparam); break;
    default: break;
    }
    // A close request has no case above; the default processing destroys the window, which brings
    // MSG_DESTROY.
    return plat_default_proc(window, msg, wparam, lparam);
}

struct menu_item {
    unsigned int id;
    const char *text;
};

static const menu_item FILE_MENU[] = {
    {CMD_OPEN, TEXT_MENU_OPEN},
    {CMD_EXIT, TEXT_MENU_EXIT},
};

static const menu_item TRANSFORM_MENU[] = {
    {CMD_HARTLEY, TEXT_MENU_HARTLEY},
    {CMD_POWER_SPECTRUM, TEXT_MENU_POWER_SPECTRUM},
    {CMD_PHASE_SPECTRUM, TEXT_MENU_PHASE_SPECTRUM},
};

// The items appear in array order, and each id comes back in the wparam of MSG_COMMAND when its
// item is chosen.
static plat_menu popup_menu(const menu_item *items, int count)
{
    plat_menu menu = plat_create_popup_menu();
    for (int i = 0; i < count; i++)
        plat_append_menu(menu, PLAT_MF_STRING, items[i].id, items[i].text);
    return menu;
}

// The menu bar, built at run time: "&File" and "Tr&ansform".
static void attach_menu_bar(plat_window window)
{
    plat_menu file = popup_menu(FILE_MENU, sizeof FILE_MENU / sizeof FILE_MENU[0]);
    plat_menu transform =
        popup_menu(TRANSFORM_MENU, sizeof TRANSFORM_MENU / sizeof TRANSFORM_MENU[0]);
    plat_menu bar = plat_create_menu();
    // With PLAT_MF_POPUP the item argument is the submenu's handle, not a command id. The bar then
    // owns the submenu, and the window owns the bar once it is set, so nothing is destroyed here.
    plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<uintptr_t>(file), TEXT_MENU_FILE);
    plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<uintptr_t>(transform),
                     TEXT_MENU_TRANSFORM);
    plat_set_menu(window, bar);
}

static int register_window_class(plat_instance instance)
{
    plat_window_class wc = {};
    wc.style = PLAT_CS_VREDRAW | PLAT_CS_HREDRAW;
    wc.proc = main_window_proc;
    wc.class_extra = 0;
    wc.window_extra = 0;
    wc.instance = instance;
    wc.icon = plat_app_icon();
    wc.cursor = plat_load_cursor(PLAT_CURSOR_ARROW);
    wc.background = plat_white_brush();
    wc.menu_name = nullptr;
    wc.class_name = TEXT_WINDOW_CLASS;
    return plat_register_class(&wc);
}

int viewer_main(plat_instance instance, int show)
{
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    state.instance = instance;
    if (!register_window_class(instance)) {
        plat_message_box(nullptr, TEXT_CANNOT_REGISTER_CLASS, TEXT_ERROR_EN);
        return 0;
    }
    // The create message, and with it init_client_height, arrives before
    // this returns.
    state.main_window = plat_create_window(TEXT_WINDOW_CLASS, TEXT_WINDOW_TITLE,
                                           PLAT_WS_OVERLAPPEDWINDOW, instance);
    if (!state.main_window) {
        plat_message_box(nullptr, TEXT_CANNOT_CREATE_WINDOW, TEXT_ERROR_EN);
        return CREATE_FAILED_STATUS;
    }
    attach_menu_bar(state.main_window);
    plat_show_window(state.main_window, show);
    // Paints at once, without waiting for the loop below.
    plat_update_window(state.main_window);
    plat_draw_menu_bar(state.main_window);
    open_command_line_file(state.main_window);

    plat_message message = {};
    while (plat_get_message(&message)) {
        plat_translate_message(&message);
        plat_dispatch_message(&message);
    }
    // The quit message ends the loop with its fields already copied, so wparam holds the code
    // given to plat_post_quit.
    return static_cast<int>(message.wparam);
}
