// state_test.cpp - the menu commands, window creation and destruction.
#include "commands.h"
#include "state.h"

#include <algorithm>

#include "support.h"
#include "velkor.h"
#include "window.h"

namespace {

using state_test = viewer_test;

const int TRANSFORMS[] = {CMD_HARTLEY, CMD_POWER_SPECTRUM, CMD_PHASE_SPECTRUM};

const std::vector<float> EIGHT = {1, -2, 3.5f, 0, 0.25f, 7, -1, 2};

std::vector<float> hartley(std::vector<float> x)
{
    EXPECT_EQ(fht(x.data(), static_cast<int>(x.size())), 0);
    return x;
}

std::vector<float> power_spectrum(const std::vector<float> &x)
{
    std::vector<float> out(x.size());
    EXPECT_EQ(spectr_har(x.data(), out.data(), static_cast<int>(x.size())), 0);
    return out;
}

std::vector<float> phase_spectrum(const std::vector<float> &x)
{
    std::vector<float> out(x.size());
    EXPECT_EQ(argument_har(x.data(), out.data(), static_cast<int>(x.size())), 0);
    return out;
}

TEST_F(state_test, create_remembers_the_client_height)
{
    fake.client_height = 345;
    EXPECT_EQ(send(MSG_CREATE), DEFAULT_RESULT);
    EXPECT_EQ(state.client_height, 345);
}

TEST_F(state_test, transforms_before_a_load_do_nothing)
{
    for (int id : TRANSFORMS) {
        fake.log.clear();
        EXPECT_EQ(send(MSG_COMMAND, id), DEFAULT_RESULT);
        EXPECT_EQ(fake.log,
                  std::vector<std::string>{"default 0x111 0x" + std::to_string(id) + " 0x0"});
        EXPECT_EQ(state.display, nullptr);
    }
}

TEST_F(state_test, cancelled_first_dialog_gives_an_empty_display)
{
    fake.log.clear();
    cancel_open();
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.sample_count, 0);
    ASSERT_NE(state.display, nullptr);
    EXPECT_EQ(log_lines("invalidate").size(), 1u);
    EXPECT_EQ(log_lines("scroll_pos"), std::vector<std::string>{"scroll_pos 0"});

    // Nothing to draw, and the transforms still do nothing.
    for (int id : TRANSFORMS)
        send(MSG_COMMAND, id);
    fake.log.clear();
    paint();
    EXPECT_EQ(fake.log,
              (std::vector<std::string>{"begin_paint", "end_paint", "default 0xf 0x0 0x0"}));

    // The empty display is released with the window.
    send(MSG_DESTROY);
    EXPECT_EQ(state.display, nullptr);
}

TEST_F(state_test, open_shows_a_copy_from_the_first_sample)
{
    open(data_file("a.dat", EIGHT));
    EXPECT_EQ(samples(), EIGHT);
    EXPECT_EQ(display(), EIGHT);
    EXPECT_NE(state.display, state.samples);
    EXPECT_EQ(state.scroll_pos, 0);
    std::vector<std::string> tail(fake.log.end() - 3, fake.log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"invalidate", "scroll_pos 0", "default 0x111 0x0 0x0"}));
}

TEST_F(state_test, transforms_fill_the_display_from_the_samples)
{
    load(EIGHT);
    send(MSG_COMMAND, CMD_HARTLEY);
    EXPECT_EQ(display(), hartley(EIGHT));
    send(MSG_COMMAND, CMD_POWER_SPECTRUM);
    EXPECT_EQ(display(), power_spectrum(EIGHT));
    send(MSG_COMMAND, CMD_PHASE_SPECTRUM);
    EXPECT_EQ(display(), phase_spectrum(EIGHT));
    send(MSG_COMMAND, CMD_HARTLEY);
    EXPECT_EQ(display(), hartley(EIGHT));
    EXPECT_EQ(samples(), EIGHT);
    EXPECT_EQ(log_lines("invalidate").size(), 4u);
}

TEST_F(state_test, hartley_twice_gives_the_same_picture)
{
    load(EIGHT);
    send(MSG_COMMAND, CMD_HARTLEY);
    paint();
    std::vector<std::string> first = draw_steps();
    fake.log.clear();
    send(MSG_COMMAND, CMD_HARTLEY);
    paint();
    EXPECT_EQ(draw_steps(), first);
    EXPECT_EQ(display(), hartley(EIGHT));
}

TEST_F(state_test, transforms_leave_the_view_where_it_is)
{
    std::vector<float> many(40, 1.0f);
    many[3] = 5;
    fake.client_width = 20;
    load(many);
    paint();
    send(MSG_HSCROLL, SCROLL_THUMBTRACK | (7 << 16));
    ASSERT_EQ(state.scroll_pos, 7);
    fake.log.clear();
    for (int id : TRANSFORMS) {
        send(MSG_COMMAND, id);
        EXPECT_EQ(state.scroll_pos, 7);
        EXPECT_EQ(state.sample_count, 40);
    }
    EXPECT_TRUE(log_lines("scroll_pos").empty());
}

TEST_F(state_test, cancel_after_a_transform_restores_the_copy_and_scrolls_home)
{
    std::vector<float> many(64);
    for (size_t i = 0; i < many.size(); i++)
        many[i] = static_cast<float>(i % 5) - 2;
    fake.client_width = 20;
    load(many);
    paint();
    send(MSG_HSCROLL, SCROLL_THUMBTRACK | (30 << 16));
    send(MSG_COMMAND, CMD_POWER_SPECTRUM);
    ASSERT_NE(display(), many);
    float *before = state.samples;
    fake.log.clear();

    cancel_open();
    EXPECT_EQ(state.samples, before);
    EXPECT_EQ(display(), many);
    EXPECT_EQ(state.scroll_pos, 0);
    EXPECT_EQ(log_lines("scroll_pos"), std::vector<std::string>{"scroll_pos 0"});
    EXPECT_EQ(log_lines("invalidate").size(), 1u);
}

TEST_F(state_test, counts_go_to_the_library_unchanged)
{
    // The library takes every count, none a power of two included; the
    // viewer passes 3 on untouched, and the lower pane shows what it gives.
    const std::vector<float> three = {1, 2, 3};
    std::vector<float> expected = three;
    fht(expected.data(), 3);
    load(three);
    send(MSG_COMMAND, CMD_HARTLEY);
    EXPECT_EQ(display(), expected);
    std::vector<float> power = display();
    spectr_har(three.data(), power.data(), 3);
    send(MSG_COMMAND, CMD_POWER_SPECTRUM);
    EXPECT_EQ(display(), power);
    EXPECT_EQ(samples(), three);
    EXPECT_EQ(log_lines("invalidate").size(), 2u);
}

TEST_F(state_test, empty_file_gives_two_empty_arrays)
{
    open(write_file("empty.dat", "0\n"));
    ASSERT_NE(state.samples, nullptr);
    ASSERT_NE(state.display, nullptr);
    EXPECT_EQ(state.sample_count, 0);
    fake.log.clear();
    for (int id : TRANSFORMS)
        send(MSG_COMMAND, id);
    EXPECT_EQ(log_lines("invalidate").size(), 3u);
    EXPECT_EQ(state.sample_count, 0);
}

TEST_F(state_test, exit_destroys_the_window_and_quits_with_0)
{
    load(EIGHT);
    EXPECT_EQ(send(MSG_COMMAND, CMD_EXIT), DEFAULT_RESULT);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"close", "default 0x10 0x0 0x0", "quit 0",
                                                  "default 0x111 0x1 0x0"}));
    EXPECT_TRUE(fake.quit_posted);
    EXPECT_EQ(fake.quit_code, 0);
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.display, nullptr);
}

// Whether the display was present while a dialog or a box ran.
bool display_seen_in_modal;

void note_display_in_modal(bool in_modal)
{
    if (in_modal && state.display)
        display_seen_in_modal = true;
}

// The open dialog's loop delivers every transform while the display is
// absent: none fills a display (the spectra would write through a null
// one), none repaints, and the open then goes on as ever.
TEST_F(state_test, transforms_from_the_open_dialog_leave_the_absent_display_alone)
{
    load(EIGHT);
    send(MSG_COMMAND, CMD_POWER_SPECTRUM);
    fake.log.clear();
    display_seen_in_modal = false;
    fake.after_message = note_display_in_modal;
    cancel_open({{MSG_COMMAND, CMD_HARTLEY, 0},
                 {MSG_COMMAND, CMD_POWER_SPECTRUM, 0},
                 {MSG_COMMAND, CMD_PHASE_SPECTRUM, 0}});
    fake.after_message = nullptr;
    EXPECT_FALSE(display_seen_in_modal);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(log_lines("invalidate").size(), 1u) << "only the open's own repaint";
    EXPECT_EQ(samples(), EIGHT);
    EXPECT_EQ(display(), EIGHT);
}

TEST_F(state_test, other_command_ids_do_nothing)
{
    load(EIGHT);
    for (plat_wparam id :
         {plat_wparam{5}, plat_wparam{0x10000}, plat_wparam{0x10002}, ~plat_wparam{0}}) {
        fake.log.clear();
        EXPECT_EQ(send(MSG_COMMAND, id), DEFAULT_RESULT);
        ASSERT_EQ(fake.log.size(), 1u);
        EXPECT_EQ(fake.log[0].rfind("default 0x111 ", 0), 0u);
        EXPECT_EQ(display(), EIGHT);
    }
}

} // namespace

// A close that reaches the window from outside while the open command's
// dialog or a box of the reader is up (for an opened or a dropped file)
// destroys it there.  Whatever the
// dialog answers then, the command reads and copies no released array,
// brings back none, draws nothing, and the loop ends with the 0 that the
// destruction posted.
struct destroyed_while_open {
    const char *name;
    bool choose;
    const char *file_text; // the chosen (or dropped) file's bytes; null: none
    bool in_box;           // the close arrives in the reader's box, not the dialog
    bool dropped;          // the file is dropped on the window, not opened
};

const destroyed_while_open DESTROYED_WHILE_OPEN[] = {
    {"dialog cancelled", false, "", false, false},
    {"a file chosen", true, "2\n5\n6\n", false, false},
    {"a malformed file's box", true, "3\n1\nx\n", true, false},
    {"a dropped malformed file's box", true, "3\n1\nx\n", true, true},
    {"a negative count's box", true, "-1\n1\n", true, false},
    {"a vanished file's box", true, nullptr, true, false},
};

TEST_F(state_test, close_inside_the_open_command_ends_with_0)
{
    // A paint first (drawing nothing with the display absent), then the
    // close; a destroyed window receives nothing more from the loop.
    const std::vector<window_message> close_then_more = {{MSG_PAINT, 0, 0}, {MSG_CLOSE, 0, 0}};
    for (const destroyed_while_open &c : DESTROYED_WHILE_OPEN) {
        SCOPED_TRACE(c.name);
        reset_recording(nullptr);
        fake.dialog_answers.push_back({true, data_file("three.dat", {1, 2, 3}), {}});
        std::string path =
            c.file_text ? write_file("case.dat", c.file_text) : (dir / "gone.dat").string();
        fake.dialog_answers.push_back(
            {c.choose, path, c.in_box ? std::vector<window_message>{} : close_then_more});
        if (c.in_box)
            fake.during_box = close_then_more;
        fake.queue = {{MSG_COMMAND, CMD_OPEN, 0}, {MSG_COMMAND, CMD_OPEN, 0}};
        if (c.dropped) {
            fake.drop_path = path;
            fake.queue.back() = {MSG_DROPFILES, 0x77, 0};
        }
        EXPECT_EQ(viewer_main(nullptr, 1), 0);

        EXPECT_EQ(state.samples, nullptr);
        EXPECT_EQ(state.display, nullptr);
        EXPECT_EQ(state.sample_count, 0);
        EXPECT_EQ(log_lines("quit"), std::vector<std::string>{"quit 0"});
        auto quit = std::find(fake.log.begin(), fake.log.end(), "quit 0");
        ASSERT_NE(quit, fake.log.end());
        for (auto line = quit; line != fake.log.end(); ++line) {
            EXPECT_NE(line->rfind("move_to", 0), 0u) << "drawn after the destruction";
            EXPECT_NE(*line, "invalidate");
            EXPECT_NE(line->rfind("scroll_pos", 0), 0u);
            EXPECT_NE(*line, "message_box");
        }
        release_arrays();
        state = viewer_state();
    }
}
