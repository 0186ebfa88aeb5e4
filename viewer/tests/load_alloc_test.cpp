// load_alloc_test.cpp - loading a data file with each of its heap
// allocations failing in turn.  Whichever fails, the file is loaded with its
// true samples, or refused with the box for memory and the old samples
// kept; it is never loaded with other values, and nothing stays allocated.
// The viewer's objects are linked into this test with their malloc family
// wrapped (alloc_watch.h).
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fatal.h"
#include "alloc_watch.h"
#include "load.h"
#include "reference_reader.h"
#include "sample_array.h"
#include "stand_in.h"
#include "state.h"
#include "texts.h"
#include "window.h"

namespace {

const float OLD_SAMPLES[] = {1.5f, -2.0f};
constexpr int OLD_COUNT = 2;

enum outcome {
    LOADED,
    REFUSED,
    FATAL
};

struct load_result {
    outcome what;
    std::string caption; // of the box that refused the file
    std::vector<float> samples;
    int calls;
    int held;
};

// Opens `text` with the fail_at-th allocation failing (0: none), over the
// old samples or as the first file.
load_result load(const std::string &text, int fail_at, bool over_old = true)
{
    reset_fake(main_window_proc);
    const char *path = fake_memory_file(text);
    fake.dialog_answers.push_back({true, path, {}});
    // The state survives the return to the exit point.
    state = viewer_state();
    alloc_watch_start();
    if (over_old) {
        state.samples = new_sample_array(OLD_COUNT);
        std::memcpy(state.samples, OLD_SAMPLES, sizeof OLD_SAMPLES);
        state.sample_count = OLD_COUNT;
    }
    alloc_watch_fail_at(fail_at);

    load_result r = {LOADED, "", {}, 0, 0};
    std::jmp_buf exit_point;
    fake.exit_point = &exit_point;
    if (setjmp(exit_point) == 0) {
        open_data_file(MAIN_WINDOW);
        r.what = fake.boxes.empty() ? LOADED : REFUSED;
        if (r.what == REFUSED)
            r.caption = fake.boxes.back().caption;
        if (state.samples)
            r.samples.assign(state.samples, state.samples + state.sample_count);
    } else {
        r.what = FATAL;
        EXPECT_EQ(fake.exit_status, FATAL_EXIT_STATUS);
        EXPECT_EQ(fake.boxes.back().caption, TEXT_CANNOT_ALLOCATE);
    }
    fake.exit_point = nullptr;
    r.calls = alloc_watch_state().calls;
    free_sample_array(state.samples);
    state = viewer_state();
    r.held = alloc_watch_state().held;
    alloc_watch_stop();
    return r;
}

struct file_case {
    const char *name;
    std::string text;
    std::vector<float> samples; // when known here; else as loaded with no failure
};

std::vector<file_case> files()
{
    const float inf = INFINITY;
    // A number longer than the reader's first buffer, which must grow to
    // take it whole, then one more sample.
    std::string long_number = "2\n" + std::string(1500000, '1') + "\n7\n";
    // A long run that the plain conversion leaves to the C library.
    std::string long_odd = "2\n0x" + std::string(100, '1') + "p-400\n-3\n";
    return {
        {"plain samples", "3\n0.5\n-2\n4e1\n", {0.5f, -2.0f, 40.0f}},
        {"a number longer than the read buffer", long_number, {inf, 7.0f}},
        {"a long hexadecimal number", long_odd, {}},
    };
}

TEST(load_with_failing_allocations, loads_true_values_or_refuses_for_memory_never_others)
{
    for (file_case &c : files()) {
        SCOPED_TRACE(c.name);
        load_result full = load(c.text, 0);
        ASSERT_EQ(full.what, LOADED);
        if (c.samples.empty())
            c.samples = full.samples;
        EXPECT_TRUE(same_samples(full.samples, c.samples));
        EXPECT_EQ(full.held, 0);
        ASSERT_GT(full.calls, 0);

        for (int k = 1; k <= full.calls; k++) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
            load_result r = load(c.text, k);
            EXPECT_EQ(r.held, 0);
            // Every allocation a good file needs is one the old samples
            // may be standing in the way of: refused for memory, never
            // ended, never taken for a format error.
            ASSERT_NE(r.what, FATAL);
            if (r.what == LOADED) {
                EXPECT_TRUE(same_samples(r.samples, c.samples)) << "loaded other values";
            } else {
                EXPECT_EQ(r.caption, TEXT_CANNOT_ALLOCATE);
                EXPECT_TRUE(same_samples(r.samples,
                                         std::vector<float>(OLD_SAMPLES, OLD_SAMPLES + OLD_COUNT)))
                    << "a refused file changed the samples";
            }
        }
    }
}

// A file of a count whose array the heap refuses (above ALLOC_WATCH_LIMIT
// here): with old samples held it may fit once they are released, so it is
// refused for memory and they stay; as the first file it ends the process
// with the same box.  The reader's own block refused is never fatal.
TEST(load_with_failing_allocations, array_refused_over_old_samples_is_no_exit)
{
    const int too_many = static_cast<int>(ALLOC_WATCH_LIMIT / sizeof(float)) + 1;
    std::string text = std::to_string(too_many) + "\n";
    text.reserve(text.size() + 2 * static_cast<std::size_t>(too_many));
    for (int i = 0; i < too_many; i++)
        text += "1\n";
    const std::vector<float> old(OLD_SAMPLES, OLD_SAMPLES + OLD_COUNT);

    load_result r = load(text, 0, true);
    EXPECT_EQ(r.what, REFUSED);
    EXPECT_EQ(r.caption, TEXT_CANNOT_ALLOCATE);
    EXPECT_TRUE(same_samples(r.samples, old));
    EXPECT_EQ(r.held, 0);

    r = load(text, 0, false);
    EXPECT_EQ(r.what, FATAL);
    EXPECT_EQ(r.held, 0);

    // The reader's block is its first allocation.
    for (bool over_old : {true, false}) {
        SCOPED_TRACE(over_old ? "over old samples" : "as the first file");
        r = load("2\n1\n2\n", 1, over_old);
        EXPECT_EQ(r.what, REFUSED);
        EXPECT_EQ(r.caption, TEXT_CANNOT_ALLOCATE);
        EXPECT_TRUE(same_samples(r.samples, over_old ? old : std::vector<float>()));
    }
}

} // namespace
