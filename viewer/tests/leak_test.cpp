// leak_test.cpp - opening data files, every transform, painting, scrolling
// and closing the window, round after round, leaves nothing allocated: every
// block the viewer and the library obtain in a round is released by its end
// (the allocation watcher counts them), and the window's arrays are gone
// after each destruction.  Runs against the real viewer logic and library,
// linked in statically, through the stand-in of the seam; the sanitizer
// build also compares the sanitizer's own count of bytes in use between
// rounds and adds LeakSanitizer's check at exit, the native build a run
// under valgrind.  (The C library's own figure of bytes in use is not used:
// it counts freed blocks kept in its per-thread cache.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LEAK_TEST_ASAN 1
#endif

#ifdef LEAK_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "alloc_watch.h"
#include "stand_in.h"
#include "commands.h"
#include "state.h"
#include "window.h"

namespace {

constexpr int ROUNDS = 12;

#ifdef LEAK_TEST_ASAN
std::size_t heap_in_use()
{
    return __sanitizer_get_current_allocated_bytes();
}
#endif

// Loaded files of 0 to 1000 samples, and refused ones.
std::string data_file(int count)
{
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i < count; i++)
        text += std::to_string((i * 7919) % 201 - 100) + "e-2\n";
    return text;
}

const std::string FILES[] = {data_file(0),    data_file(1),   data_file(7), data_file(64),
                             data_file(1000), data_file(333), "3\n1\nx\n",  "",
                             "2147483648\n"};

void deliver(plat_msg_id msg, plat_wparam wparam = 0, plat_lparam lparam = 0)
{
    deliver_to_window(msg, wparam, lparam);
}

// The dialog's loop paints while it runs.
const std::vector<window_message> DIALOG_LOOP = {{MSG_PAINT, 0, 0}};

void open_file(const std::string &text)
{
    const char *path = fake_memory_file(text);
    fake.dialog_answers.push_back({true, path, DIALOG_LOOP});
    deliver(MSG_COMMAND, CMD_OPEN);
}

// One window's life: every file opened, each shown under every transform,
// painted, scrolled and resized, a cancelled dialog, then "E&xit".
void session()
{
    state = viewer_state();
    state.main_window = MAIN_WINDOW;
    reset_fake(main_window_proc);
    fake.record = false;
    resize_fake(300, 200);
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    deliver(MSG_CREATE);
    for (const std::string &text : FILES) {
        open_file(text);
        deliver(MSG_PAINT);
        for (int command : {CMD_HARTLEY, CMD_POWER_SPECTRUM, CMD_PHASE_SPECTRUM}) {
            deliver(MSG_COMMAND, static_cast<plat_wparam>(command));
            deliver(MSG_PAINT);
        }
        deliver(MSG_HSCROLL, SCROLL_PAGERIGHT);
        fake.client_width = 50;
        deliver(MSG_SIZE, 0, words(50, fake.client_height));
        deliver(MSG_MOUSEMOVE, 0, words(5, 100));
    }
    fake.dialog_answers.push_back({false, "", DIALOG_LOOP});
    deliver(MSG_COMMAND, CMD_OPEN);
    fake.client_width = 300;
    deliver(MSG_SIZE, 0, words(300, fake.client_height));
    deliver(MSG_COMMAND, CMD_EXIT);
}

TEST(leak_check, opening_transforming_and_closing_again_and_again_leaves_nothing_allocated)
{
#ifdef LEAK_TEST_ASAN
    std::size_t after_first = 0;
#endif
    for (int round = 0; round < ROUNDS; round++) {
        alloc_watch_start();
        session();
        alloc_watch_report watched = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_GT(watched.calls, 0) << "round " << round << ": the watcher saw no allocation";
        EXPECT_EQ(watched.held, 0) << "round " << round << ": blocks still held";
        ASSERT_TRUE(fake.destroyed);
        EXPECT_EQ(state.samples, nullptr);
        EXPECT_EQ(state.display, nullptr);
        EXPECT_TRUE(fake.quit_posted);
        EXPECT_EQ(fake.boxes.size(), 3u) << "the three refused files";
        EXPECT_GT(fake.drawing_paints, 0);
#ifdef LEAK_TEST_ASAN
        // The first round may leave the C library's own buffers behind.
        if (round == 0)
            after_first = heap_in_use();
        else
            EXPECT_EQ(heap_in_use(), after_first) << "round " << round;
#endif
    }
}

} // namespace
