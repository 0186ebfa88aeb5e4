// load_alloc_test.cpp - loading a data file with each of its heap
// allocations failing in turn, and what the reader asks the heap for.
// Whichever allocation fails, the file is loaded with its true samples, or
// refused with the box for memory and the old samples kept (none is ever
// fatal); it is never loaded with other values, and nothing stays
// allocated.  A count that the file's size cannot hold is refused before
// the array is asked for, and where the size is unknown the array grows
// with the samples that arrive.  The viewer's objects are linked into this
// test with their malloc family wrapped (alloc_watch.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_watch.h"
#include "data_file.h"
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
const std::vector<float> OLD(OLD_SAMPLES, OLD_SAMPLES + OLD_COUNT);

struct load_result {
    bool loaded;
    std::string caption; // of the box that refused the file
    std::vector<float> samples, display;
    int calls;
    int held;
};

std::vector<float> elements(const float *array)
{
    return array ? std::vector<float>(array, array + state.sample_count) : std::vector<float>();
}

// Opens `text` with the fail_at-th allocation failing (0: none), over the
// old samples (and their copy in the lower pane) or as the first file.
load_result load(const std::string &text, int fail_at, bool over_old = true)
{
    reset_fake(main_window_proc);
    const char *path = fake_memory_file(text);
    fake.dialog_answers.push_back({true, path, {}});
    state = viewer_state();
    alloc_watch_start();
    if (over_old) {
        state.samples = new_sample_array(OLD_COUNT);
        state.display = new_sample_array(OLD_COUNT);
        std::memcpy(state.samples, OLD_SAMPLES, sizeof OLD_SAMPLES);
        std::memcpy(state.display, OLD_SAMPLES, sizeof OLD_SAMPLES);
        state.sample_count = OLD_COUNT;
    }
    alloc_watch_fail_at(fail_at);

    load_result r = {false, "", {}, {}, 0, 0};
    r.loaded = open_data_file(MAIN_WINDOW);
    EXPECT_EQ(r.loaded, fake.boxes.empty());
    if (!fake.boxes.empty())
        r.caption = fake.boxes.back().caption;
    r.samples = elements(state.samples);
    r.display = elements(state.display);
    r.calls = alloc_watch_state().calls;
    free_sample_array(state.samples);
    free_sample_array(state.display);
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
    // A number longer than the reader's block, then one more sample.
    std::string long_number = "2\n" + std::string(1500000, '1') + "\n7\n";
    // A long run that the plain conversion leaves to the scan.
    std::string long_odd = "2\n0x" + std::string(100, '1') + "p-400\n-3\n";
    return {
        {"plain samples", "3\n0.5\n-2\n4e1\n", {0.5f, -2.0f, 40.0f}},
        {"a number longer than the read buffer", long_number, {inf, 7.0f}},
        {"a long hexadecimal number", long_odd, {}},
    };
}

TEST(load_with_failing_allocations, loads_true_values_or_refuses_for_memory_never_others)
{
    for (bool over_old : {true, false}) {
        for (file_case &c : files()) {
            SCOPED_TRACE(std::string(c.name) + (over_old ? ", over old samples" : ", first file"));
            load_result full = load(c.text, 0, over_old);
            ASSERT_TRUE(full.loaded);
            if (c.samples.empty())
                c.samples = full.samples;
            EXPECT_TRUE(same_samples(full.samples, c.samples));
            EXPECT_TRUE(same_samples(full.display, c.samples));
            EXPECT_EQ(full.held, 0);
            ASSERT_GT(full.calls, 0);

            for (int k = 1; k <= full.calls; k++) {
                SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
                load_result r = load(c.text, k, over_old);
                EXPECT_EQ(r.held, 0);
                if (r.loaded) {
                    EXPECT_TRUE(same_samples(r.samples, c.samples)) << "loaded other values";
                    EXPECT_TRUE(same_samples(r.display, c.samples));
                } else {
                    // Refused for memory, never taken for a format error.
                    EXPECT_EQ(r.caption, TEXT_CANNOT_ALLOCATE);
                    const std::vector<float> kept = over_old ? OLD : std::vector<float>();
                    EXPECT_TRUE(same_samples(r.samples, kept)) << "a refused file changed them";
                    EXPECT_TRUE(same_samples(r.display, kept));
                }
            }
        }
    }
}

// A file of a count whose array the heap refuses (above ALLOC_WATCH_LIMIT
// here), and the reader's own block refused: refused for memory with the
// old samples kept, or, as the first file, with none; never fatal.
TEST(load_with_failing_allocations, refused_arrays_are_never_fatal)
{
    const int too_many = static_cast<int>(ALLOC_WATCH_LIMIT / sizeof(float)) + 1;
    std::string text = std::to_string(too_many) + "\n";
    text.reserve(text.size() + 2 * static_cast<std::size_t>(too_many));
    for (int i = 0; i < too_many; i++)
        text += "1\n";
    const struct {
        const char *name;
        std::string text;
        int fail_at;
    } cases[] = {
        {"an array beyond the heap", text, 0},
        {"the reader's block, its first allocation", "2\n1\n2\n", 1},
    };
    for (bool over_old : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (over_old ? ", over old samples" : ", first file"));
            load_result r = load(c.text, c.fail_at, over_old);
            EXPECT_FALSE(r.loaded);
            EXPECT_EQ(r.caption, TEXT_CANNOT_ALLOCATE);
            EXPECT_TRUE(same_samples(r.samples, over_old ? OLD : std::vector<float>()));
            EXPECT_EQ(r.held, 0);
        }
    }
}

// What reading a file asks of the heap: the allocations, and the most
// bytes held at once.
struct asked {
    read_result result;
    int calls;
    std::size_t peak_bytes;
};

asked read_watched(std::FILE *file, std::size_t block)
{
    alloc_watch_start();
    int count = 0;
    float *samples = nullptr;
    asked a = {read_data_file(file, block, &count, &samples), 0, 0};
    free_sample_array(samples);
    alloc_watch_report report = alloc_watch_state();
    alloc_watch_stop();
    a.calls = report.calls;
    a.peak_bytes = report.peak_bytes;
    return a;
}

asked read_text_watched(const std::string &text, std::size_t block)
{
    std::FILE *file = std::fopen(fake_memory_file(text), "r");
    EXPECT_NE(file, nullptr);
    asked a = read_watched(file, block);
    std::fclose(file);
    return a;
}

// A count more than the bytes after it can hold is refused with only the
// reader's block asked for, also after blanks that take the reader through
// several refills first; one the bytes can just hold gets its array.
TEST(reader_memory, count_beyond_the_file_is_refused_before_its_array)
{
    const int n = 1000;
    std::string holds = std::to_string(n) + "\n1"; // 1-1-1...: 2n - 1 bytes
    for (int i = 1; i < n; i++)
        holds += "-1";
    const std::string short_by_one = holds.substr(0, holds.size() - 1);
    for (std::size_t block : {DATA_FILE_BLOCK, std::size_t(64), std::size_t(7)}) {
        SCOPED_TRACE("block " + std::to_string(block));
        asked a = read_text_watched(holds, block);
        EXPECT_EQ(a.result, READ_OK);
        EXPECT_EQ(a.calls, 2) << "the block and the array";
        a = read_text_watched(short_by_one, block);
        EXPECT_EQ(a.result, READ_BAD_FORMAT);
        EXPECT_EQ(a.calls, 1) << "an array asked for a count one sample too large";

        // Blanks of three blocks and more, then a count of half as many
        // samples as there are blanks, and one sample.
        const std::size_t blanks = 3 * block + 10;
        const std::string after_blanks =
            std::string(blanks, ' ') + std::to_string(blanks / 2) + "\n1\n";
        a = read_text_watched(after_blanks, block);
        EXPECT_EQ(a.result, READ_BAD_FORMAT);
        EXPECT_EQ(a.calls, 1) << "the bytes before the count taken as left after it";
    }
}

// A stream whose size cannot be told (no descriptor, no seeking): the array
// grows with the samples that arrive, so a count of 2^31 - 1 with one
// sample costs little more than the block, and a long file loads whole.
struct text_stream {
    std::string text;
    std::size_t at;
};

ssize_t read_stream(void *cookie, char *buf, std::size_t size)
{
    text_stream &s = *static_cast<text_stream *>(cookie);
    const std::size_t n = std::min(size, s.text.size() - s.at);
    std::memcpy(buf, s.text.data() + s.at, n);
    s.at += n;
    return static_cast<ssize_t>(n);
}

TEST(reader_memory, array_of_a_stream_grows_with_what_arrives)
{
    text_stream huge = {"2147483647\n1\n", 0};
    cookie_io_functions_t io = {read_stream, nullptr, nullptr, nullptr};
    std::FILE *file = fopencookie(&huge, "r", io);
    ASSERT_NE(file, nullptr);
    asked a = read_watched(file, DATA_FILE_BLOCK);
    std::fclose(file);
    EXPECT_EQ(a.result, READ_BAD_FORMAT);
    EXPECT_LT(a.peak_bytes, DATA_FILE_BLOCK + (std::size_t(1) << 20));

    const int n = 100000;
    text_stream many = {std::to_string(n) + "\n", 0};
    for (int i = 0; i < n; i++)
        many.text += std::to_string(i % 1000) + "\n";
    file = fopencookie(&many, "r", io);
    ASSERT_NE(file, nullptr);
    int count = 0;
    float *samples = nullptr;
    ASSERT_EQ(read_data_file(file, 64, &count, &samples), READ_OK);
    std::fclose(file);
    ASSERT_EQ(count, n);
    int wrong = 0;
    for (int i = 0; i < n; i++)
        wrong += samples[i] != static_cast<float>(i % 1000);
    EXPECT_EQ(wrong, 0);
    free_sample_array(samples);
}

} // namespace
