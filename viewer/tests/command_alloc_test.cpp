// command_alloc_test.cpp - the menu commands with the heap refusing one
// allocation.  When the open command or a dropped file cannot have its
// arrays, its box says so and the viewer goes on as it was, and a drop
// arriving while the box is up is released untaken; when a transform
// cannot have its memory (its own array, or the library's scratch memory,
// the routine returning -1), the box says so and the lower pane keeps what
// it showed.  The
// viewer's objects and the library are linked in with their malloc family
// wrapped (alloc_watch.h), over the stand-in of the seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alloc_watch.h"
#include "stand_in.h"
#include "support.h"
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

// An open of TWELVE_TEXT in a fresh window, from the dialog or by a drop,
// with the k-th allocation refused and a drop arriving in every box: loaded
// whole, or refused for memory with nothing loaded and the drop in the box
// released untaken.  True when it was refused.
bool refused_open_case(bool dropped, int k)
{
    fresh_window();
    fake.during_box = {{MSG_DROPFILES, DROP_IN_BOX, 0}};
    alloc_watch_start();
    alloc_watch_fail_at(k);
    if (dropped) {
        fake.drop_path = fake_memory_file(TWELVE_TEXT);
        deliver_to_window(MSG_DROPFILES, DROP, 0);
    } else {
        open_file(TWELVE_TEXT);
    }
    const bool refused = !fake.boxes.empty();
    if (refused) {
        EXPECT_TRUE(one_command_box(TEXT_CANNOT_ALLOCATE));
        EXPECT_EQ(state.samples, nullptr);
        EXPECT_EQ(state.sample_count, 0);
        EXPECT_EQ(fake.drops.size(), dropped ? 2u : 1u);
        const seen_drop &in_box = fake.drops.back();
        EXPECT_EQ(in_box.drop, DROP_IN_BOX);
        EXPECT_EQ(in_box.released, 1);
        EXPECT_EQ(in_box.opened, 0) << "a drop taken while the box was up";
    } else {
        EXPECT_EQ(elements(state.samples), TWELVE);
        EXPECT_EQ(elements(state.display), TWELVE);
    }
    release_arrays();
    EXPECT_EQ(alloc_watch_state().held, 0);
    alloc_watch_stop();
    return refused;
}

// Each allocation of an open, from the dialog or by a drop, in turn fails:
// the reader's block, the samples' array and the lower pane's copy are
// each refused with the box for memory, and the viewer goes on.
TEST(open_command, refused_arrays_get_the_memory_box_and_no_exit)
{
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "dialog");
        int refusals = 0;
        for (int k = 1; k <= 8; k++) {
            SCOPED_TRACE(k);
            refusals += refused_open_case(dropped, k);
        }
        EXPECT_EQ(refusals, 3) << "the block, the samples and their copy";
    }
}

// A dialog cancelled with no lower pane to put back (the first one): the
// empty lower pane it gets instead is refused, which gets the box for
// memory and leaves nothing held, and the viewer goes on: the next open
// loads.
TEST(open_command, refused_empty_lower_pane_after_a_cancel_gets_the_memory_box)
{
    fresh_window();
    fake.dialog_answers.push_back({false, "", {}});
    alloc_watch_start();
    alloc_watch_fail_at(1);
    deliver_to_window(MSG_COMMAND, CMD_OPEN, 0);
    const alloc_watch_report report = alloc_watch_state();
    alloc_watch_stop();
    EXPECT_EQ(report.failures, 1);
    EXPECT_EQ(report.held, 0);
    ASSERT_TRUE(one_command_box(TEXT_CANNOT_ALLOCATE));
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.display, nullptr);

    open_file(TWELVE_TEXT);
    EXPECT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(elements(state.samples), TWELVE);
    EXPECT_EQ(elements(state.display), TWELVE);
    release_arrays();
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
        open_file(text);
        alloc_watch_stop();
        if (state.display && !state.summary && state.sample_count == MANY) {
            without++;
            EXPECT_TRUE(fake.boxes.empty());
            EXPECT_EQ(zoomed_out_steps(), with_summary);
        }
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

// Each allocation of a transform in turn refused, the command's own or the
// library's scratch memory: the box for memory, owned by the window, and
// the lower pane as it was before the command, with nothing left held.
TEST(transform_command, refused_memory_says_so_and_keeps_the_lower_pane)
{
    for (const refused_transform &c : REFUSED_TRANSFORMS) {
        SCOPED_TRACE(c.name);
        int refusals = 0;
        for (int k = 1;; k++) {
            SCOPED_TRACE(k);
            fresh_window();
            open_file(TWELVE_TEXT);
            deliver_to_window(MSG_COMMAND, static_cast<plat_wparam>(c.before), 0);
            std::vector<float> earlier = elements(state.display);
            ASSERT_NE(earlier, TWELVE);
            int invalidates = fake.invalidates;

            alloc_watch_start();
            alloc_watch_fail_at(k);
            deliver_to_window(MSG_COMMAND, static_cast<plat_wparam>(c.command), 0);
            alloc_watch_report report = alloc_watch_state();
            alloc_watch_stop();

            EXPECT_EQ(elements(state.samples), TWELVE);
            if (report.failures == 0) {
                // Past the command's last allocation: transformed, no box.
                EXPECT_TRUE(fake.boxes.empty());
                EXPECT_EQ(fake.invalidates, invalidates + 1);
                EXPECT_NE(elements(state.display), earlier);
                release_arrays();
                break;
            }
            refusals++;
            EXPECT_EQ(report.held, 0);
            ASSERT_TRUE(one_command_box(TEXT_CANNOT_ALLOCATE));
            EXPECT_EQ(fake.invalidates, invalidates) << "nothing changed to repaint";
            EXPECT_EQ(elements(state.display), earlier);
            release_arrays();
        }
        EXPECT_GT(refusals, 0) << "the transform asked for no memory";
    }
}

} // namespace
