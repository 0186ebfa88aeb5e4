// window_test.cpp - message routing, the menu bar and the entry function.
#include "window.h"

#include <cstdio>

#include "commands.h"
#include "state.h"
#include "support.h"

namespace {

using window_test = viewer_test;
using steps = std::vector<std::string>;

// Checks the window procedure message by message, then runs the whole entry function against the
// fake platform. The fake's queue feeds the message loop, and its log records the platform calls
// in order, so most tests compare log lines. The failure tests set a flag on the fake before the
// run and check the result, the message box and the calls that must not follow.
char instance_token;
// The address serves as a handle that is not null and equals no other object's, so finding it
// again proves it was passed through.
plat_instance const INSTANCE = &instance_token;
// Must agree with the "show_window 5" line of START_UP.
constexpr int SHOW = 5;

TEST_F(window_test, every_message_but_destroy_goes_on_to_default_processing)
{
    const window_message messages[] = {
        {MSG_CREATE, 0x11, 0x22},
        {MSG_SIZE, 0, words(300, 200)},
        {MSG_PAINT, 0x33, 0x44},
        {MSG_COMMAND, 77, 0x55},
        {MSG_HSCROLL, SCROLL_ENDSCROLL, 0x66},
        {MSG_MOUSEMOVE, 0x1, words(3, 4)},
        {MSG_LBUTTONDOWN, 0x1, words(5, 6)},
        {MSG_LBUTTONUP, 0x0, words(7, 8)},
        {0x0400, 0x99, -1},
    };
    for (const window_message &m : messages) {
        // A handler may log calls of its own first, so only the last line is compared, and the log
        // is emptied for each message.
        fake.log.clear();
        EXPECT_EQ(send(m.msg, m.wparam, m.lparam), DEFAULT_RESULT);
        // The longest line takes 56 characters: 10 for "default 0x", 8 digits, and twice 3 + 16
        // for the parameters.
        char expected[80];
        std::snprintf(expected, sizeof expected, "default 0x%x 0x%llx 0x%llx", m.msg,
                      static_cast<unsigned long long>(m.wparam),
                      static_cast<unsigned long long>(m.lparam));
        ASSERT_FALSE(fake.log.empty());
        EXPECT_EQ(fake.log.back(), expected);
    }
}

TEST_F(window_test, destroy_returns_0_without_default_processing)
{
    // load clears the log, so the comparison below sees only what the destruction did.
    load({1, 2});
    EXPECT_EQ(send(MSG_DESTROY, 1, 2), 0);
    EXPECT_EQ(fake.log, steps{"quit 0"});
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.display, nullptr);
}

// The order matters: the "default 0x1" line comes from a message handled while the window is being
// created, and both popup menus are filled before the bar takes them in.
const steps START_UP = {
    "load_cursor sizens",
    "load_cursor arrow",
    "app_icon",
    "load_cursor arrow",
    "white_brush",
    "register_class",
    "create_window Dat Dat 0xcf0000 instance",
    "default 0x1 0x0 0x0",
    "create_popup_menu menu0",
    "append_menu menu0 0x0 0 &Open",
    "append_menu menu0 0x0 1 E&xit",
    "create_popup_menu menu1",
    "append_menu menu1 0x0 2 Хартли",
    "append_menu menu1 0x0 3 Спектр мощности",
    "append_menu menu1 0x0 4 Фазовый спектр",
    "create_menu menu2",
    "append_menu menu2 0x10 menu0 &File",
    "append_menu menu2 0x10 menu1 Tr&ansform",
    "set_menu main menu2",
    "show_window 5",
    "update_window",
    "draw_menu_bar",
};

TEST_F(window_test, entry_function_sets_up_and_exit_ends_with_0)
{
    fake.proc = nullptr; // the registered class brings the procedure
    // An unusual height, so that finding it in the state at the end shows it came from the
    // platform.
    fake.client_height = 321;
    fake.queue = {{MSG_COMMAND, CMD_EXIT, 0}};
    EXPECT_EQ(viewer_main(INSTANCE, SHOW), 0);

    steps expected = START_UP;
    // Closing happens inside the handling of the command, so the command's own default line comes
    // last, after "quit 0".
    expected.insert(expected.end(), {"translate 0x111", "dispatch 0x111", "close",
                                     "default 0x10 0x0 0x0", "quit 0", "default 0x111 0x1 0x0"});
    EXPECT_EQ(fake.log, expected);

    const plat_window_class &wc = fake.registered;
    EXPECT_EQ(wc.style, 3u);
    EXPECT_EQ(wc.proc, main_window_proc);
    EXPECT_EQ(wc.class_extra, 0);
    EXPECT_EQ(wc.window_extra, 0);
    EXPECT_EQ(wc.instance, INSTANCE);
    EXPECT_NE(wc.icon, nullptr);
    EXPECT_EQ(wc.cursor, state.cursor_arrow);
    EXPECT_NE(wc.background, nullptr);
    EXPECT_EQ(wc.menu_name, nullptr);
    EXPECT_STREQ(wc.class_name, "Dat");

    EXPECT_EQ(state.instance, INSTANCE);
    EXPECT_EQ(state.main_window, MAIN_WINDOW);
    // Loading a cursor is logged too, so these checks stand after the log has been compared.
    EXPECT_EQ(state.cursor_resize, plat_load_cursor(PLAT_CURSOR_SIZENS));
    EXPECT_EQ(state.cursor_arrow, plat_load_cursor(PLAT_CURSOR_ARROW));
    EXPECT_EQ(state.client_height, 321);
}

TEST_F(window_test, typical_session_through_the_message_loop)
{
    fake.proc = nullptr;
    std::string path = data_file("session.dat", {0.5f, 1, -2.25f, 0.3f});
    fake.dialog_answers.push_back({true, path, {{MSG_PAINT, 0, 0}}});
    fake.queue = {{MSG_PAINT, 0, 0}, {MSG_COMMAND, CMD_OPEN, 0},
                  {MSG_PAINT, 0, 0}, {MSG_COMMAND, CMD_POWER_SPECTRUM, 0},
                  {MSG_PAINT, 0, 0}, {MSG_CLOSE, 0, 0}};
    EXPECT_EQ(viewer_main(INSTANCE, SHOW), 0);
    EXPECT_EQ(log_lines("begin_paint").size(), 4u);
    // A full picture of 4 samples takes 14 steps: 2 for the splitter, then for each pane 2 for the
    // axis and 4 for the curve. The two paints after the file is open make 28, which leaves none
    // for the paint before it and the one during the dialog.
    EXPECT_EQ(draw_steps().size(), 2u * (2 * 4 + 6));
    EXPECT_EQ(log_lines("quit"), steps{"quit 0"});
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.display, nullptr);
}

TEST_F(window_test, entry_function_returns_the_quit_code)
{
    // The destruction always posts 0; whatever code the quit message
    // carries is the result.
    for (int code : {7, -3, 0}) {
        SCOPED_TRACE(code);
        reset_recording(nullptr);
        fake.queue = {{MSG_PAINT, 0, 0}};
        fake.quit_posted = true;
        fake.quit_code = code;
        EXPECT_EQ(viewer_main(INSTANCE, SHOW), code);
    }
}

TEST_F(window_test, class_registration_failure_ends_with_0)
{
    fake.register_fails = true;
    EXPECT_EQ(viewer_main(INSTANCE, SHOW), 0);
    // ASSERT, because the lines below index the first box.
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].owner, nullptr);
    EXPECT_EQ(utf8_from_1251(fake.boxes[0].text), "Немогу зарегистрировать класс окна");
    EXPECT_EQ(fake.boxes[0].caption, "Error");
    EXPECT_TRUE(log_lines("create_window").empty());
}

TEST_F(window_test, window_creation_failure_ends_with_minus_1)
{
    fake.create_fails = true;
    EXPECT_EQ(viewer_main(INSTANCE, SHOW), -1);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].owner, nullptr);
    EXPECT_EQ(utf8_from_1251(fake.boxes[0].text), "Немогу создать окно");
    EXPECT_EQ(fake.boxes[0].caption, "Error");
    // In a normal start the menus and the showing follow the window's creation, so neither may
    // appear here.
    EXPECT_TRUE(log_lines("create_menu").empty());
    EXPECT_TRUE(log_lines("show_window").empty());
}

} // namespace
