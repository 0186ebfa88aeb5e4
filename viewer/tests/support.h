// support.h - what the viewer's tests share: a fixture with a fresh stand-in
// and state and a folder for data files, and helpers that act as the user
// does, through the window procedure.
#ifndef VIEWER_TESTS_SUPPORT_H
#define VIEWER_TESTS_SUPPORT_H

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stand_in.h"
#include "texts.h"

// The box a refused command leaves: one box, owned by the window, the
// specific message its caption and "Ошибка" its text.
inline ::testing::AssertionResult one_command_box(const char *caption)
{
    if (fake.boxes.size() != 1)
        return ::testing::AssertionFailure() << fake.boxes.size() << " boxes, not one";
    const seen_box &b = fake.boxes[0];
    if (b.owner != MAIN_WINDOW || b.caption != caption || b.text != TEXT_ERROR_RU)
        return ::testing::AssertionFailure()
               << "the box \"" << b.caption << "\" / \"" << b.text << "\""
               << (b.owner != MAIN_WINDOW ? ", not owned by the window" : "");
    return ::testing::AssertionSuccess();
}

// A name of the null device: a file that is no regular file.
#ifdef _WIN32
constexpr char NULL_DEVICE[] = "NUL";
#else
constexpr char NULL_DEVICE[] = "/dev/null";
#endif

#ifdef __linux__
// A regular file whose every read fails: the process's own memory, read
// from address 0, which is never mapped.
constexpr char READS_FAIL_FILE[] = "/proc/self/mem";

// A pipe whose writer has sent `text` and keeps its end open, under a path
// that opens its other end: reading it blocks after the text.  The writer
// lets go once the test is done with it, or, should a read block the test,
// after a deadline that only that fault reaches, so the test fails rather
// than hangs.
class held_pipe {
  public:
    explicit held_pipe(const std::string &text);
    ~held_pipe();
    held_pipe(const held_pipe &) = delete;
    held_pipe &operator=(const held_pipe &) = delete;
    const std::string &path() const
    {
        return path_;
    }

  private:
    struct writer;
    writer *writer_;
    std::string path_;
};
#endif

// A fresh stand-in whose broken rules fail the running test; `proc`
// receives the window's messages.
void reset_recording(plat_window_proc proc);

class viewer_test : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a data file into the test's folder; its full path.
    std::string write_file(const std::string &name, const std::string &text);
    // A data file holding `values` one per line, as exactly as text allows.
    std::string data_file(const std::string &name, const std::vector<float> &values);

    plat_result send(plat_msg_id msg, plat_wparam wparam = 0, plat_lparam lparam = 0);
    // Picks "&Open" and chooses `path` in the dialog (or cancels it).
    void open(const std::string &path, std::vector<window_message> during = {});
    void cancel_open(std::vector<window_message> during = {});
    // Opens a data file of `values` and clears the log.
    void load(const std::vector<float> &values);
    void paint();

    std::vector<float> samples() const;
    std::vector<float> display() const;
    // The move_to and line_to lines of the log.
    std::vector<std::string> draw_steps() const;

    std::filesystem::path dir;
};

#endif
