// data_file_test.cpp - choosing and reading data files through "&Open".
#include <cstring>

#include "sample_array.h"
#include "commands.h"
#include "state.h"
#include "support.h"
#include "texts.h"

namespace {

using data_file_test = viewer_test;

// One row of the loading test: name labels a failure, text is written out as the file's content,
// and samples must come back bit for bit in value from both the sample array and the display
// array.
struct good_case {
    const char *name;
    const char *text;
    std::vector<float> samples;
};

const std::vector<float> EXAMPLE = {0.5f, 1.0f, -2.25f, 0.3f};

// Reading stops once the count is satisfied: with a count of 2, the third line may hold another
// number or plain text and the file still loads.
const good_case GOOD_FILES[] = {
    {"one per line", "4\n0.5\n1\n-2.25\n3e-1\n", EXAMPLE},
    {"several per line", "4 0.5 1\n-2.25\t3e-1", EXAMPLE},
    {"blank lines", "\n\n4\n\n\n0.5\n\n1\n \t\n-2.25\n\n\n3e-1\n\n\n", EXAMPLE},
    {"line ends CR LF", "4\r\n0.5\r\n1\r\n-2.25\r\n3e-1\r\n", EXAMPLE},
    {"more samples than the count", "2\n0.5\n1\n-2.25\n3e-1\n", {0.5f, 1.0f}},
    {"text after the last sample", "2\n0.5\n1\nnot read\n", {0.5f, 1.0f}},
    {"exponent, plus sign, tenth", "3\n1e3\n+2\n0.1\n", {1000.0f, 2.0f, 0.1f}},
    {"signed count with leading zeros", "+0003\n7 8 9", {7.0f, 8.0f, 9.0f}},
    {"count 0", "0\n", {}},
    {"count 0 written -0", "-0\n", {}},
};

TEST_F(data_file_test, loads_good_files)
{
    // The rows run in one viewer, each file replacing the one before. The count 0 row follows a
    // file of three samples, so an empty result also shows that those are gone.
    for (const good_case &c : GOOD_FILES) {
        SCOPED_TRACE(c.name);
        open(write_file("good.dat", c.text));
        // Holds for a count of 0 as well: an empty file leaves non-null arrays, unlike a refused
        // first file, which leaves the samples null.
        ASSERT_NE(state.samples, nullptr);
        ASSERT_NE(state.display, nullptr);
        EXPECT_EQ(state.sample_count, static_cast<int>(c.samples.size()));
        EXPECT_EQ(samples(), c.samples);
        EXPECT_EQ(display(), c.samples);
        EXPECT_TRUE(fake.boxes.empty());
    }
}

TEST_F(data_file_test, samples_round_to_the_nearest_float)
{
    open(write_file("near.dat", "2\n0.1\n16777217\n"));
    float tenth = 0.1f;
    float odd = 16777216.0f; // 2^24 + 1 lies halfway and rounds to even
    EXPECT_EQ(std::memcmp(&state.samples[0], &tenth, sizeof tenth), 0);
    EXPECT_EQ(state.samples[1], odd);
}

// The dialog's record itself is filled on the platform's side (its fields
// are checked by the Win32 layer's tests).
TEST_F(data_file_test, dialog_request)
{
    cancel_open();
    ASSERT_EQ(fake.requests.size(), 1u);
    const seen_request &r = fake.requests[0];
    EXPECT_EQ(r.owner, MAIN_WINDOW);
    // The dialog works directly in the state's own path buffer, which is how a chosen path is
    // still there for the next request.
    EXPECT_EQ(r.buffer, state.file_name);
    EXPECT_EQ(r.size, PLAT_PATH_SIZE);
    EXPECT_EQ(r.file, "");
}

TEST_F(data_file_test, next_dialog_starts_from_the_chosen_path)
{
    std::string path = data_file("first.dat", {1, 2});
    open(path);
    cancel_open();
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[1].file, path);
    EXPECT_EQ(std::string(state.file_name), path);
}

TEST_F(data_file_test, cancel_changes_nothing)
{
    std::string path = data_file("first.dat", {1, 2, 3});
    open(path);
    // The pointer shows that the array was not replaced, the values below that it was not
    // overwritten.
    float *before = state.samples;
    cancel_open();
    EXPECT_EQ(state.samples, before);
    EXPECT_EQ(state.sample_count, 3);
    EXPECT_EQ(samples(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::string(state.file_name), path);
    EXPECT_TRUE(fake.boxes.empty());
}

struct bad_case {
    const char *name;
    const char *text;
};

// Several counts are picked to look harmless if mishandled: 2^32 cut to 32 bits is 0, which would
// load as an empty file. For "4\n1-1-1", four samples need at least 2 * 4 - 1 = 7 bytes, and only
// 5 follow the line end.
const bad_case BAD_FILES[] = {
    {"file ends early", "3\n1\n2\n"},
    {"decimal comma", "3\n0,5\n1\n2\n"},
    {"sample not a number", "2\n1\nx\n"},
    {"empty file", ""},
    {"only white space", " \n\n\t\n"},
    {"count not a number", "four\n1\n2\n3\n4\n"},
    {"count is a sign alone", "-\n1\n"},
    {"count 2^32", "4294967296\n1\n"},
    {"count 2^31", "2147483648\n1\n"},
    {"count below -2^31", "-2147483649\n1\n"},
    {"count of twenty digits", "12345678901234567890\n1\n"},
    {"count of 8 GB in 17 bytes", "2147483647\n1\n2\n3\n"},
    {"count one more than the bytes can hold", "4\n1-1-1"},
    {"count 2^64 + 1", "18446744073709551617\n1\n"},
    {"count -1", "-1\n1\n2\n"},
    {"count -2^31", "-2147483648\n1\n"},
    {"count with a fraction", "3.5 1 2"},
    {"count with a point", "3.0 1 2 3"},
    {"count followed by a letter", "3x 1 2 3"},
};

TEST_F(data_file_test, refuses_bad_files_and_keeps_the_old_data)
{
    for (const bad_case &c : BAD_FILES) {
        SCOPED_TRACE(c.name);
        open(data_file("old.dat", {1, 2, 3}));
        // With the transform on display, the plain samples found there after the refusal can only
        // come from the command having restored them.
        send(MSG_COMMAND, CMD_HARTLEY);
        float *before = state.samples;
        fake.boxes.clear();
        // Loading and transforming the old file leave their own log lines; without this the single
        // "invalidate" counted below would not belong to the refused file alone.
        fake.log.clear();

        open(write_file("bad.dat", c.text));
        ASSERT_TRUE(one_command_box(TEXT_BAD_DATA_FILE));
        // A file can fail after some numbers were read, as "0,5" does after its 0, so the old
        // array must stay in place until the whole new file is accepted.
        EXPECT_EQ(state.samples, before);
        EXPECT_EQ(state.sample_count, 3);
        EXPECT_EQ(samples(), (std::vector<float>{1, 2, 3}));
        // The command then goes on as after a cancel: the plain samples
        // again, from the first one.
        EXPECT_EQ(display(), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(state.scroll_pos, 0);
        EXPECT_EQ(log_lines("invalidate").size(), 1u);
    }
}

TEST_F(data_file_test, refused_first_file_leaves_no_samples)
{
    open(write_file("bad.dat", "2\n1\n"));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].caption, TEXT_BAD_DATA_FILE);
    EXPECT_EQ(state.samples, nullptr);
    EXPECT_EQ(state.sample_count, 0);
    // The command goes on after the refusal and sets up a display array even with no samples to
    // show.
    ASSERT_NE(state.display, nullptr);
}

TEST_F(data_file_test, paints_inside_the_dialog_and_the_box_draw_nothing)
{
    load({1, 2, 3});
    // Records the height and scroll range of the loaded view at the old client size, to compare
    // with after the size changes.
    paint();
    int height = state.client_height;
    int scroll_max = state.scroll_max;
    fake.client_width = 2; // a paint that drew would change both
    fake.client_height = 50;
    fake.log.clear();

    // One paint arrives while the box is up, the other, passed to open, while the dialog is up.
    fake.during_box = {{MSG_PAINT, 0, 0}};
    open(write_file("bad.dat", "5\n1\n"), {{MSG_PAINT, 0, 0}});
    EXPECT_EQ(fake.boxes.size(), 1u);
    // Both paints still pair begin_paint with end_paint, which on Windows validates the window so
    // that the paint message does not keep returning, but no drawing step stands between them. The
    // repaint is requested only after the box has closed.
    EXPECT_EQ(fake.log,
              (std::vector<std::string>{"dialog", "begin_paint", "end_paint", "default 0xf 0x0 0x0",
                                        "open_file", "message_box", "begin_paint", "end_paint",
                                        "default 0xf 0x0 0x0", "invalidate", "scroll_pos 0",
                                        "default 0x111 0x0 0x0"}));
    EXPECT_EQ(state.client_height, height);
    EXPECT_EQ(state.scroll_max, scroll_max);
}

// A chosen file that cannot be read as a data file at all: gone before it
// is opened, a device, a pipe held open by its writer, a file whose reads
// fail.  The box, then the command goes on as after a cancel, and the
// viewer runs on.
TEST_F(data_file_test, unreadable_choice_gets_the_open_box_and_the_viewer_goes_on)
{
    std::vector<std::string> names = {(dir / "gone.dat").string(), NULL_DEVICE};
#ifdef __linux__
    // Declared outside the loop so that the pipe stays open while its name is used. Its bytes
    // promise 5 samples and give 1, so reading them would bring the malformed file box instead of
    // the one expected here.
    held_pipe pipe("5\n1\n");
    names.push_back(pipe.path());
    names.push_back(READS_FAIL_FILE);
#endif
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // Each pass starts from fresh samples and a transform, so one name's outcome cannot hide
        // behind the previous one's.
        load({1, 2});
        send(MSG_COMMAND, CMD_HARTLEY);
        fake.boxes.clear();
        open(name);
        ASSERT_TRUE(one_command_box(TEXT_CANNOT_OPEN_FILE));
        EXPECT_EQ(samples(), (std::vector<float>{1, 2}));
        EXPECT_EQ(display(), (std::vector<float>{1, 2}));
        EXPECT_FALSE(fake.quit_posted);
    }
}

} // namespace
