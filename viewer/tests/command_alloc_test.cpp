// command_alloc_test.cpp - the menu commands with the heap refusing one
// allocation.  When the open command or a dropped file cannot have its own
// display array, its box ends the process, and a drop arriving while the box
// is up is released untaken; when a transform's library routine cannot have its
// scratch memory (and returns -1), the repaint is still requested and the
// lower pane shows what the display then holds: the untransformed copy
// after the Hartley command, the earlier content after a spectrum.  The
// viewer's objects and the library are linked in with their malloc family
// wrapped (alloc_watch.h), over the stand-in of the seam.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "fatal.h"
#include "alloc_watch.h"
#include "stand_in.h"
#include "commands.h"
#include "state.h"
#include "texts.h"
#include "velkor.h"
#include "window.h"

namespace {

// Twelve samples: no power of two, so the Hartley command takes the
// library's path that needs scratch memory.
const std::vector<float> TWELVE = {1, -2, 3.5f, 0, 0.25f, 7, -1, 2, 0.5f, -3, 4, 1.5f};
const std::string TWELVE_TEXT = "12\n1\n-2\n3.5\n0\n0.25\n7\n-1\n2\n0.5\n-3\n4\n1.5\n";

void fresh_window()
{
    release_arrays();
    state = viewer_state();
    state.main_window = MAIN_WINDOW;
    reset_fake(main_window_proc);
}

void open_file(const std::string &text)
{
    const char *path = fake_memory_file(text);
    fake.dialog_answers.push_back({true, path, {}});
    deliver_to_window(MSG_COMMAND, CMD_OPEN, 0);
}

std::vector<float> elements(const float *array)
{
    return array ? std::vector<float>(array, array + state.sample_count) : std::vector<float>();
}

constexpr plat_wparam DROP = 0xD0, DROP_IN_BOX = 0xD1;

// An open of TWELVE_TEXT, from the dialog or by a drop, with the k-th
// allocation refused and a drop arriving in every box; true when that left
// the new samples loaded and no display, the case checked here.
bool refused_display_case(bool dropped, int k)
{
    fresh_window();
    fake.during_box = {{MSG_DROPFILES, DROP_IN_BOX, 0}};
    alloc_watch_start();
    alloc_watch_fail_at(k);
    bool display_refused = false;
    std::jmp_buf exit_point;
    fake.exit_point = &exit_point;
    if (setjmp(exit_point) == 0) {
        if (dropped) {
            fake.drop_path = fake_memory_file(TWELVE_TEXT);
            deliver_to_window(MSG_DROPFILES, DROP, 0);
        } else {
            open_file(TWELVE_TEXT);
        }
    } else if (state.samples && !state.display && elements(state.samples) == TWELVE) {
        display_refused = true;
        EXPECT_EQ(fake.exit_status, FATAL_EXIT_STATUS);
        EXPECT_EQ(fake.boxes.back().owner, MAIN_WINDOW);
        EXPECT_EQ(fake.boxes.back().caption, TEXT_CANNOT_ALLOCATE);
        EXPECT_EQ(fake.boxes.back().text, TEXT_ERROR_RU);
        EXPECT_EQ(fake.drops.size(), dropped ? 2u : 1u);
        const seen_drop &in_box = fake.drops.back();
        EXPECT_EQ(in_box.drop, DROP_IN_BOX);
        EXPECT_EQ(in_box.released, 1);
        EXPECT_EQ(in_box.opened, 0) << "a drop taken while the fatal box was up";
    }
    fake.exit_point = nullptr;
    release_arrays();
    alloc_watch_stop();
    return display_refused;
}

// Each allocation of an open, from the dialog or by a drop, in turn fails;
// the one that leaves the new samples loaded and no display is the
// command's own, and it must end the process with the box for memory, owned
// by the window.  A file dropped while that box is up is released, not
// loaded.
TEST(open_command, refused_display_ends_with_its_box)
{
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "dialog");
        int display_failures = 0;
        for (int k = 1; k <= 8; k++) {
            SCOPED_TRACE(k);
            display_failures += refused_display_case(dropped, k);
        }
        EXPECT_EQ(display_failures, 1);
    }
}

// Twenty thousand samples, and the steps of a paint of them zoomed out to
// 64 samples a column (Ctrl+Minus six times) in a client area 300 wide.
const int MANY = 20000;

std::string many_text()
{
    std::string text = std::to_string(MANY) + "\n";
    for (int i = 0; i < MANY; i++)
        text += std::to_string((i * 7919) % 211 - 105) + "\n";
    return text;
}

std::vector<std::string> zoomed_out_steps()
{
    fake.control_down = true;
    for (int i = 0; i < 6; i++)
        deliver_to_window(MSG_KEYDOWN, KEY_OEM_MINUS, 0);
    fake.control_down = false;
    EXPECT_EQ(state.zoom_level, 6);
    fake.log.clear();
    deliver_to_window(MSG_PAINT, 0, 0);
    std::vector<std::string> steps;
    for (const std::string &line : fake.log)
        if (line.rfind("move_to", 0) == 0 || line.rfind("line_to", 0) == 0)
            steps.push_back(line);
    return steps;
}

// The panes' summary is a help, not a need: of the allocations of an open,
// each refused in turn, exactly one leaves the file loaded with no summary,
// with no box, and a zoomed-out paint then reads its columns from the
// arrays, drawing what it draws with the summary.
TEST(open_command, refused_summary_still_loads_and_paints_the_same)
{
    // Made here: nothing that a return to the exit point skips may need a
    // destructor.
    const std::string text = many_text();
    fresh_window();
    open_file(text);
    ASSERT_NE(state.summary, nullptr);
    const std::vector<std::string> with_summary = zoomed_out_steps();
    ASSERT_EQ(with_summary.size(), 6u + 2 * 300 * 2); // 300 columns a pane
    release_arrays();

    int without = 0;
    for (int k = 1; k <= 8; k++) {
        SCOPED_TRACE(k);
        fresh_window();
        alloc_watch_start();
        alloc_watch_fail_at(k);
        std::jmp_buf exit_point;
        fake.exit_point = &exit_point;
        if (setjmp(exit_point) == 0) {
            open_file(text);
            alloc_watch_stop();
            if (state.display && !state.summary && state.sample_count == MANY) {
                without++;
                EXPECT_TRUE(fake.boxes.empty());
                EXPECT_EQ(zoomed_out_steps(), with_summary);
            }
        }
        alloc_watch_stop();
        fake.exit_point = nullptr;
        release_arrays();
    }
    EXPECT_EQ(without, 1);
}

struct refused_transform {
    const char *name;
    int before;  // the command whose result the display holds first
    int command; // the one whose library routine is refused
};

const refused_transform REFUSED_TRANSFORMS[] = {
    {"Hartley after the power spectrum", CMD_POWER_SPECTRUM, CMD_HARTLEY},
    {"power spectrum after the phase spectrum", CMD_PHASE_SPECTRUM, CMD_POWER_SPECTRUM},
    {"phase spectrum after the Hartley transform", CMD_HARTLEY, CMD_PHASE_SPECTRUM},
};

TEST(transform_command, refused_scratch_memory_still_repaints)
{
    for (const refused_transform &c : REFUSED_TRANSFORMS) {
        SCOPED_TRACE(c.name);
        fresh_window();
        open_file(TWELVE_TEXT);
        deliver_to_window(MSG_COMMAND, static_cast<plat_wparam>(c.before), 0);
        std::vector<float> earlier = elements(state.display);
        ASSERT_NE(earlier, TWELVE);
        int invalidates = fake.invalidates;

        alloc_watch_start();
        alloc_watch_fail_at(1);
        deliver_to_window(MSG_COMMAND, static_cast<plat_wparam>(c.command), 0);
        alloc_watch_report report = alloc_watch_state();
        alloc_watch_stop();

        EXPECT_GT(report.failures, 0) << "the library asked for no memory";
        EXPECT_EQ(report.held, 0);
        EXPECT_EQ(fake.invalidates, invalidates + 1);
        EXPECT_EQ(elements(state.samples), TWELVE);
        EXPECT_EQ(elements(state.display), c.command == CMD_HARTLEY ? TWELVE : earlier);
        release_arrays();
    }
}

} // namespace
