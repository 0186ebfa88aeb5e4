// support.cpp - the shared fixture and helpers of the viewer's tests.
#include "support.h"

#include <cstdio>
#include <fstream>
#include <random>

#ifdef __linux__
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "sample_array.h"
#include "commands.h"
#include "state.h"
#include "window.h"

// Gives each test a fresh platform fake, a blank viewer state and a folder of its own, and drives
// the viewer by sending messages to its window procedure. The open helpers queue the dialog's
// answer first and then send the command, which uses it up. Results are read back from the global
// state and the fake's log, so tests share both and depend on SetUp and TearDown to part them.
static void fail_the_test(const char *what)
{
    ADD_FAILURE() << "stand-in: " << what;
}

void reset_recording(plat_window_proc proc)
{
    reset_fake(proc);
    fake.on_failure = fail_the_test;
}

void viewer_test::SetUp()
{
    reset_recording(main_window_proc);
    // Goes before the state is replaced, because the fresh state no longer holds the array
    // pointers.
    release_arrays();
    state = viewer_state();
    state.main_window = MAIN_WINDOW;
    state.cursor_resize = plat_load_cursor(PLAT_CURSOR_SIZENS);
    state.cursor_arrow = plat_load_cursor(PLAT_CURSOR_ARROW);
    // Drops the two load_cursor lines logged just above, so a test's log starts empty.
    fake.log.clear();
    std::random_device random;
    dir = std::filesystem::temp_directory_path() /
          ("viewer_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(dir);
}

void viewer_test::TearDown()
{
    release_arrays();
    state = viewer_state();
    // With an error code remove_all does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string viewer_test::write_file(const std::string &name, const std::string &text)
{
    std::filesystem::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path.string();
}

std::string viewer_test::data_file(const std::string &name, const std::vector<float> &values)
{
    std::string text = std::to_string(values.size()) + "\n";
    for (float v : values) {
        char buf[40];
        // Nine significant digits bring any finite float back exactly; 0.3f is written as
        // 0.300000012.
        std::snprintf(buf, sizeof buf, "%.9g\n", v);
        text += buf;
    }
    return write_file(name, text);
}

plat_result viewer_test::send(plat_msg_id msg, plat_wparam wparam, plat_lparam lparam)
{
    return deliver_to_window(msg, wparam, lparam);
}

void viewer_test::open(const std::string &path, std::vector<window_message> during)
{
    fake.dialog_answers.push_back({true, path, during});
    send(MSG_COMMAND, CMD_OPEN);
}

void viewer_test::cancel_open(std::vector<window_message> during)
{
    fake.dialog_answers.push_back({false, "", during});
    send(MSG_COMMAND, CMD_OPEN);
}

void viewer_test::load(const std::vector<float> &values)
{
    open(data_file("load.dat", values));
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(state.sample_count, static_cast<int>(values.size()));
    fake.log.clear();
}

void viewer_test::paint()
{
    send(MSG_PAINT);
}

static std::vector<float> elements(const float *array)
{
    if (!array)
        return {};
    return std::vector<float>(array, array + state.sample_count);
}

std::vector<float> viewer_test::samples() const
{
    return elements(state.samples);
}

std::vector<float> viewer_test::display() const
{
    return elements(state.display);
}

std::vector<std::string> viewer_test::draw_steps() const
{
    std::vector<std::string> steps;
    for (const std::string &line : fake.log)
        if (line.rfind("move_to", 0) == 0 || line.rfind("line_to", 0) == 0)
            steps.push_back(line);
    return steps;
}

#ifdef __linux__
struct held_pipe::writer {
    int fds[2] = {-1, -1};
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

held_pipe::held_pipe(const std::string &text) : writer_(new writer)
{
    writer &w = *writer_;
    // Nothing reads yet, so the text must fit the pipe's buffer or this write blocks.
    if (pipe(w.fds) != 0 || write(w.fds[1], text.data(), text.size()) != ssize_t(text.size()))
        ADD_FAILURE() << "cannot make the pipe";
    path_ = "/proc/self/fd/" + std::to_string(w.fds[0]);
    w.thread = std::thread([&w] {
        std::unique_lock<std::mutex> held(w.lock);
        // The predicate covers a finish set before the wait starts, and spurious wakeups.
        w.done.wait_for(held, std::chrono::seconds(30), [&w] { return w.finished; });
        close(w.fds[1]);
    });
}

held_pipe::~held_pipe()
{
    {
        // Setting the flag under the lock keeps the notification from falling between the thread's
        // check and its wait.
        std::lock_guard<std::mutex> held(writer_->lock);
        writer_->finished = true;
    }
    writer_->done.notify_one();
    writer_->thread.join();
    close(writer_->fds[0]);
    delete writer_;
}
#endif
