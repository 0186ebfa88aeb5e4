// leak_test.cpp - opening data files (through the dialog, the command line
// and drops over a shown file), every transform, painting, scrolling and
// closing the window (by "E&xit", or from inside the dialog as it chooses a
// file), round after round, leaves nothing allocated and no file open:
// every block the viewer and the library obtain in a round is released by
// its end (the allocation watcher counts them), every file it opens is
// closed (the process's open descriptors are counted), and the window's
// arrays are gone after each destruction.  Runs against the real viewer logic and library,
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
#include "commands.h"
#include "load.h"
#include "stand_in.h"
#include "state.h"
#include "window.h"

#include <dirent.h>

namespace {

constexpr int ROUNDS = 12;

#ifdef LEAK_TEST_ASAN
std::size_t heap_in_use()
{
    return __sanitizer_get_current_allocated_bytes();
}
#endif

// The process's open file descriptors.
int open_descriptors()
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int n = 0;
    while (readdir(fds))
        n++;
    closedir(fds);
    return n;
}

// Loaded files of 0 to 1000 samples, and refused ones: before any array is
// asked for (no count, a count the file cannot hold, one beyond 32 bits),
// and after it was allocated (a sample that is not a number).
std::string data_file(int count)
{
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i < count; i++)
        text += std::to_string((i * 7919) % 201 - 100) + "e-2\n";
    return text;
}

const std::string FILES[] = {data_file(0),    data_file(1),         data_file(7), data_file(64),
                             data_file(1000), data_file(333),       "3\n1\nx\n",  "",
                             "2147483648\n",  "3\n1\n2\nxxxxxxxx\n"};
// The boxes a session shows: one for each refused file, opened and dropped.
constexpr std::size_t REFUSED_FILES = 4;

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

// A file dropped on the window; the stand-in opens the path it is given.
void drop_file(const std::string &text)
{
    static plat_wparam next_drop = 1;
    fake.drop_path = fake_memory_file(text);
    deliver(MSG_DROPFILES, next_drop++);
}

// One window's life: a file on the command line, every file opened, each
// shown under every transform, painted, scrolled and resized, then dropped
// over it; a cancelled dialog; then "E&xit", or, in odd rounds, a close
// from inside a dialog that then chooses a file.
void session(int round)
{
    state = viewer_state();
    state.main_window = MAIN_WINDOW;
    reset_fake(main_window_proc);
    fake.record = false;
    resize_fake(300, 200);
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    deliver(MSG_CREATE);
    fake.has_argument = true;
    fake.argument = fake_memory_file(FILES[2]);
    open_command_line_file(MAIN_WINDOW);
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
        drop_file(text);
    }
    fake.dialog_answers.push_back({false, "", DIALOG_LOOP});
    deliver(MSG_COMMAND, CMD_OPEN);
    fake.client_width = 300;
    deliver(MSG_SIZE, 0, words(300, fake.client_height));
    if (round % 2 == 0) {
        deliver(MSG_COMMAND, CMD_EXIT);
        return;
    }
    fake.dialog_answers.push_back({true, fake_memory_file(FILES[3]), {{MSG_CLOSE, 0, 0}}});
    deliver(MSG_COMMAND, CMD_OPEN);
}

TEST(leak_check, opening_transforming_and_closing_again_and_again_leaves_nothing_allocated)
{
#ifdef LEAK_TEST_ASAN
    std::size_t after_first = 0;
#endif
    // The stand-in's memory file stays open from the first round on.
    fake_memory_file("");
    const int descriptors = open_descriptors();
    ASSERT_GT(descriptors, 0);
    for (int round = 0; round < ROUNDS; round++) {
        alloc_watch_start();
        session(round);
        alloc_watch_report watched = alloc_watch_state();
        alloc_watch_stop();
        EXPECT_GT(watched.calls, 0) << "round " << round << ": the watcher saw no allocation";
        EXPECT_EQ(watched.held, 0) << "round " << round << ": blocks still held";
        ASSERT_TRUE(fake.destroyed);
        EXPECT_EQ(state.samples, nullptr);
        EXPECT_EQ(state.display, nullptr);
        EXPECT_TRUE(fake.quit_posted);
        EXPECT_EQ(open_descriptors(), descriptors) << "round " << round << ": files left open";
        EXPECT_EQ(fake.boxes.size(), 2 * REFUSED_FILES) << "the refused files, opened and dropped";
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
