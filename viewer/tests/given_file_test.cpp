// given_file_test.cpp - data files named on the command line and dropped on
// the window.
#include "load.h"

#include <memory>

#include "commands.h"
#include "state.h"
#include "support.h"
#include "texts.h"
#include "window.h"

namespace {

using steps = std::vector<std::string>;

constexpr plat_wparam DROP = 0xD0;
constexpr plat_wparam OTHER_DROP = 0xD1;

class given_file_test : public viewer_test {
  protected:
    // A loaded file whose lower pane holds its transform and whose view is
    // scrolled: what a refused file must leave alone.
    void load_transformed_and_scrolled()
    {
        std::vector<float> values(400);
        for (size_t i = 0; i < values.size(); i++)
            values[i] = static_cast<float>(i % 9) - 4;
        load(values);
        paint();
        send(MSG_COMMAND, CMD_HARTLEY);
        send(MSG_HSCROLL, SCROLL_THUMBTRACK | (37u << 16));
        ASSERT_EQ(state.scroll_pos, 37);
        fake.log.clear();
    }
    void drop(const std::string &path, plat_wparam token = DROP)
    {
        fake.drop_path = path;
        send(MSG_DROPFILES, token);
    }
    void give_on_command_line(const std::string &path)
    {
        fake.has_argument = true;
        fake.argument = path;
        open_command_line_file(MAIN_WINDOW);
    }
};

TEST_F(given_file_test, command_line_file_loads_once_the_window_is_shown)
{
    const std::vector<float> values = {0.5f, 1, -2.25f, 4};
    fake.proc = nullptr;
    fake.has_argument = true;
    fake.argument = data_file("given.dat", values);
    fake.queue = {{MSG_COMMAND, CMD_EXIT, 0}};
    char instance;
    EXPECT_EQ(viewer_main(&instance, 5), 0);
    EXPECT_EQ(fake.argument_queries, 1);
    EXPECT_TRUE(fake.boxes.empty());

    // After the window is shown and before the first message is fetched.
    auto at = std::find(fake.log.begin(), fake.log.end(), "draw_menu_bar");
    ASSERT_NE(at, fake.log.end());
    EXPECT_EQ(steps(at + 1, at + 4), (steps{"argument_file", "invalidate", "scroll_pos 0"}));
    EXPECT_EQ(*(at + 4), "translate 0x111");
    // The destruction has released the arrays; what they held is checked
    // against the dialog's loading below.
    EXPECT_EQ(state.samples, nullptr);
}

TEST_F(given_file_test, given_file_shows_what_the_dialog_shows)
{
    std::vector<float> values(700);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<float>(i) * 0.25f - 3;
    std::string path = data_file("same.dat", values);
    for (int way = 0; way < 3; way++) {
        SCOPED_TRACE(way == 0 ? "dialog" : way == 1 ? "command line" : "drop");
        load_transformed_and_scrolled();
        if (way == 0)
            open(path);
        else if (way == 1)
            give_on_command_line(path);
        else
            drop(path);
        EXPECT_EQ(samples(), values);
        EXPECT_EQ(display(), values);
        EXPECT_EQ(state.scroll_pos, 0);
        EXPECT_TRUE(fake.boxes.empty());
        // Repainted and the bar's box back at the start, as the dialog does.
        EXPECT_EQ(log_lines("invalidate").size(), 1u);
        EXPECT_EQ(log_lines("scroll_pos"), steps{"scroll_pos 0"});
    }
    // The drop was opened, and so released, once; none released twice.
    EXPECT_EQ(log_lines("open_drop"), steps{"open_drop 0xd0"});
    EXPECT_TRUE(log_lines("release_drop").empty());
}

enum refused_kind {
    TEXT,    // a file of these bytes
    MISSING, // no such file
    FOLDER,
    DEVICE, // the null device
    PIPE,   // a pipe whose writer sent the bytes and holds it open
    READS_FAIL // a regular file whose every read fails
};

struct refused_case {
    const char *what;
    refused_kind kind;
    const char *text;
    const char *caption;
};

const refused_case REFUSED_FILES[] = {
    {"missing", MISSING, nullptr, TEXT_CANNOT_OPEN_FILE},
    {"a folder", FOLDER, nullptr, TEXT_CANNOT_OPEN_FILE},
    {"the null device", DEVICE, nullptr, TEXT_CANNOT_OPEN_FILE},
#ifdef __linux__
    {"a pipe held open", PIPE, "5\n1\n", TEXT_CANNOT_OPEN_FILE},
    {"a read error", READS_FAIL, nullptr, TEXT_CANNOT_OPEN_FILE},
#endif
    {"no count", TEXT, "x\n", TEXT_BAD_DATA_FILE},
    {"a count of -1", TEXT, "-1\n1\n2\n", TEXT_BAD_DATA_FILE},
    {"a count with a fraction", TEXT, "3.5 1 2", TEXT_BAD_DATA_FILE},
    {"ends early", TEXT, "3\n1\n2\n", TEXT_BAD_DATA_FILE},
    {"not a number", TEXT, "2\n1\nabc\n", TEXT_BAD_DATA_FILE},
};

TEST_F(given_file_test, refused_file_gets_a_box_and_changes_nothing)
{
    for (const refused_case &c : REFUSED_FILES) {
        for (bool dropped : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.what << (dropped ? ", dropped" : ", command line"));
            std::string path = (dir / c.what).string();
#ifdef __linux__
            std::unique_ptr<held_pipe> pipe;
#endif
            switch (c.kind) {
            case TEXT: write_file(c.what, c.text); break;
            case MISSING: break;
            case FOLDER: std::filesystem::create_directories(path); break;
            case DEVICE: path = NULL_DEVICE; break;
            case PIPE:
#ifdef __linux__
                pipe.reset(new held_pipe(c.text));
                path = pipe->path();
#endif
                break;
            case READS_FAIL:
#ifdef __linux__
                path = READS_FAIL_FILE;
#endif
                break;
            }
            load_transformed_and_scrolled();
            const float *samples_before = state.samples;
            const float *display_before = state.display;
            std::vector<float> shown = display();
            if (dropped)
                drop(path);
            else
                give_on_command_line(path);
            ASSERT_EQ(fake.boxes.size(), 1u);
            EXPECT_EQ(fake.boxes[0].owner, MAIN_WINDOW);
            EXPECT_EQ(fake.boxes[0].text, TEXT_ERROR_RU);
            EXPECT_EQ(fake.boxes[0].caption, c.caption);
            EXPECT_EQ(state.samples, samples_before);
            EXPECT_EQ(state.sample_count, 400);
            EXPECT_EQ(state.display, display_before);
            EXPECT_EQ(display(), shown);
            EXPECT_EQ(state.scroll_pos, 37);
            EXPECT_TRUE(log_lines("invalidate").empty());
            EXPECT_TRUE(log_lines("scroll_pos").empty());
            fake.boxes.clear();
        }
    }
}

TEST_F(given_file_test, missing_command_line_file_leaves_the_viewer_running)
{
    fake.proc = nullptr;
    fake.has_argument = true;
    fake.argument = (dir / "missing.dat").string();
    std::string later = data_file("later.dat", {3, 1, 2});
    fake.dialog_answers.push_back({true, later, {}});
    fake.queue = {{MSG_PAINT, 0, 0}, {MSG_COMMAND, CMD_OPEN, 0}, {MSG_CLOSE, 0, 0}};
    char instance;
    EXPECT_EQ(viewer_main(&instance, 5), 0);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].caption, TEXT_CANNOT_OPEN_FILE);
    // The empty window painted nothing, and the dialog still worked.
    EXPECT_EQ(log_lines("begin_paint").size(), 1u);
    EXPECT_TRUE(draw_steps().empty());
    EXPECT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(log_lines("quit"), steps{"quit 0"});
}

TEST_F(given_file_test, no_argument_loads_nothing)
{
    fake.has_argument = false;
    open_command_line_file(MAIN_WINDOW);
    EXPECT_EQ(fake.argument_queries, 1);
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.display, nullptr);
}

// A drop that arrives from the modal loop of the open dialog or of a box is
// released, not opened; what was under way finishes as without it.
TEST_F(given_file_test, drop_while_a_dialog_or_box_is_up_is_not_taken)
{
    std::string good = data_file("good.dat", {1, 2, 3});
    std::string other = data_file("other.dat", {9, 9});
    std::string bad = write_file("bad.dat", "2\n1\n");
    const window_message other_drop = {MSG_DROPFILES, OTHER_DROP, 0};
    fake.drop_path = other;

    // The open dialog.
    open(good, {other_drop});
    EXPECT_EQ(samples(), (std::vector<float>{1, 2, 3}));
    // The box of a malformed file chosen in the dialog.
    fake.during_box = {other_drop};
    open(bad);
    EXPECT_EQ(samples(), (std::vector<float>{1, 2, 3}));
    // The box of a malformed given file.
    drop(bad, DROP);
    EXPECT_EQ(samples(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(log_lines("open_drop"), steps{"open_drop 0xd0"});
    EXPECT_EQ(log_lines("release_drop"), steps(3, "release_drop 0xd1"));
    fake.during_box.clear();
    // Once nothing is up, the next drop is taken.
    drop(other, OTHER_DROP);
    EXPECT_EQ(samples(), (std::vector<float>{9, 9}));
}

} // namespace
