// long_input_test.cpp - data files far larger than the reader's block, made
// by a generator as they are read: numbers hundreds of megabytes long give
// the value the C library's "%g" gives for a short number of the same value,
// and the reader's memory stays within a fixed bound whatever the length,
// checked under an address-space limit the old way of buffering a whole
// number would exceed.  Linux only (the generator is a glibc stream, the
// limit an rlimit).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_file.h"
#include "sample_array.h"
#include "state.h"
#include "support.h"
#include "texts.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

namespace {

// A generated file: each piece's text `times` times over, in order.
struct piece {
    std::string text;
    long long times;
};

struct generator {
    std::vector<piece> pieces;
    std::size_t index;
    long long done;     // whole copies of the current piece given
    std::size_t offset; // into the current copy
};

ssize_t generate(void *cookie, char *buf, std::size_t size)
{
    generator &g = *static_cast<generator *>(cookie);
    std::size_t given = 0;
    while (given < size && g.index < g.pieces.size()) {
        const piece &p = g.pieces[g.index];
        if (g.done == p.times || p.text.empty()) {
            g.index++, g.done = 0, g.offset = 0;
            continue;
        }
        if (p.text.size() == 1) {
            // Runs of one character, the long ones, in one go.
            const long long left = p.times - g.done;
            const std::size_t n = left < static_cast<long long>(size - given)
                                      ? static_cast<std::size_t>(left)
                                      : size - given;
            std::memset(buf + given, p.text[0], n);
            given += n;
            g.done += static_cast<long long>(n);
            continue;
        }
        const std::size_t n = std::min(p.text.size() - g.offset, size - given);
        std::memcpy(buf + given, p.text.data() + g.offset, n);
        given += n;
        g.offset += n;
        if (g.offset == p.text.size())
            g.done++, g.offset = 0;
    }
    return static_cast<ssize_t>(given);
}

int close_generator(void *cookie)
{
    delete static_cast<generator *>(cookie);
    return 0;
}

std::FILE *generated_file(const std::vector<piece> &pieces)
{
    cookie_io_functions_t io = {generate, nullptr, nullptr, close_generator};
    return fopencookie(new generator{pieces, 0, 0, 0}, "r", io);
}

// Length of the long runs: long enough that buffering one would not fit
// under ADDRESS_ROOM.  Under AddressSanitizer, which allows no such limit,
// shorter ones check the values only.
#ifdef UNDER_ASAN
constexpr long long RUN = 1LL << 24;
#else
constexpr long long RUN = 1LL << 29;
#endif
#ifndef UNDER_ASAN
// Address space allowed beyond what the test program has mapped already:
// the reader's block and the C library's stream buffers fit many times over.
constexpr rlim_t ADDRESS_ROOM = 64u << 20;

void limit_address_space()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || std::fscanf(statm, "%lu", &pages) != 1)
        std::abort();
    std::fclose(statm);
    const rlimit limit = {pages * 4096 + ADDRESS_ROOM, pages * 4096 + ADDRESS_ROOM};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::abort();
}
#endif

struct long_case {
    const char *name;
    std::vector<piece> file;
    // The value of the one sample, as "%g" reads this short text; null when
    // the file is refused.
    const char *same_as;
};

std::string n(long long v)
{
    return std::to_string(v);
}

// 2^-150, halfway between zero and the smallest float, written out exactly.
const char *const HALF_MIN = "0."
                             "000000000000000000000000000000000000000000000700649232162408535461864"
                             "791644958065640130970938257885878534"
                             "141944895541342930300743319094181060791015625";

std::vector<long_case> long_cases()
{
    return {
        {"1 then zeros", {{"1\n1", 1}, {"0", RUN}, {"\n", 1}}, "1e999999"},
        {"a point, zeros, then 1", {{"1\n0.", 1}, {"0", RUN}, {"1\n", 1}}, "1e-999999"},
        {"zeros then 2^24 + 1 at its place: halfway, to even",
         {{"1\n0.", 1}, {"0", RUN}, {"16777217e" + n(RUN + 8), 1}},
         "16777216"},
        {"2^24 + 1, zeros, then a 1: past halfway",
         {{"1\n0.", 1}, {"0", RUN}, {"16777217", 1}, {"0", RUN}, {"1e" + n(RUN + 8), 1}},
         "16777218"},
        {"1 + 2^-24 then zeros: halfway, to even",
         {{"1\n1.000000059604644775390625", 1}, {"0", RUN}},
         "1"},
        {"1 + 2^-24, zeros, then a 1",
         {{"1\n1.000000059604644775390625", 1}, {"0", RUN}, {"1", 1}},
         "1.0000000596046447753906251"},
        {"2^-150 then zeros: halfway to the smallest float",
         {{"1\n", 1}, {HALF_MIN, 1}, {"0", RUN}},
         "0"},
        {"2^-150, zeros, then a 1", {{"1\n", 1}, {HALF_MIN, 1}, {"0", RUN}, {"1", 1}}, "1.5e-45"},
        {"nines", {{"1\n", 1}, {"9", RUN}}, "inf"},
        {"a point then nines", {{"1\n.", 1}, {"9", RUN}, {" 5", 1}}, "1"},
        {"negative zero", {{"1\n-", 1}, {"0", RUN}}, "-0"},
        {"exponent of zeros then 5", {{"1\n1e", 1}, {"0", RUN}, {"5", 1}}, "1e5"},
        {"negative exponent of zeros then 45", {{"1\n1E-", 1}, {"0", RUN}, {"45", 1}}, "1e-45"},
        {"exponent of nines", {{"1\n2e", 1}, {"9", RUN}}, "inf"},
        {"negative exponent of nines", {{"1\n2e-", 1}, {"9", RUN}}, "0"},
        {"hexadecimal 1 then zeros, exponent back down",
         {{"1\n0x1", 1}, {"0", RUN}, {"p-" + n(4 * RUN), 1}},
         "1"},
        {"hexadecimal zeros then 1p3",
         {{"1\n-0x0.", 1}, {"0", RUN}, {"1p" + n(4 * RUN + 7), 1}},
         "-8"},
        {"hexadecimal halfway, zeros, then a 1",
         {{"1\n0x1.000001", 1}, {"0", RUN}, {"1p0", 1}},
         "0x1.0000011p0"},
        {"blanks before the count", {{" ", RUN}, {"1 2.5", 1}}, "2.5"},
        {"blanks before a sample", {{"1", 1}, {"\n", RUN}, {"2.5", 1}}, "2.5"},
        {"inf then letters", {{"1\ninf", 1}, {"x", RUN}}, "inf"},
        {"a run of x", {{"1\n", 1}, {"x", RUN}}, nullptr},
        {"a count of zeros", {{"0", RUN}, {"1 7", 1}}, "7"},
        {"1 then letters, one sample short", {{"2\n1", 1}, {"x", RUN}}, nullptr},
    };
}

// Reads each case in the current process; the number of those that failed,
// each named on stderr.
int read_long_cases()
{
    int failed = 0;
    for (const long_case &c : long_cases()) {
        std::FILE *f = generated_file(c.file);
        int count = -1;
        float *samples = nullptr;
        const read_result r = read_data_file(f, DATA_FILE_BLOCK, &count, &samples);
        std::fclose(f);
        bool ok;
        float got = 0, want = 0;
        if (!c.same_as) {
            ok = r == READ_BAD_FORMAT && !samples;
        } else {
            ok = r == READ_OK && count == 1 && std::sscanf(c.same_as, "%g", &want) == 1;
            if (ok) {
                got = samples[0];
                ok = std::memcmp(&got, &want, sizeof got) == 0;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s: result %d, count %d, sample %a, not %a\n", c.name, r, count,
                         got, want);
            failed++;
        }
        free_sample_array(samples);
    }
    return failed;
}

using long_input_test = viewer_test;

TEST_F(long_input_test, long_numbers_read_as_their_short_equals_in_bounded_memory)
{
#ifdef UNDER_ASAN
    EXPECT_EQ(read_long_cases(), 0);
#else
    EXPECT_EXIT(
        {
            limit_address_space();
            const int failed = read_long_cases();
            rusage usage = {};
            getrusage(RUSAGE_SELF, &usage);
            std::fprintf(stderr, "failed %d, peak resident %ld KiB\n", failed, usage.ru_maxrss);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "failed 0, peak resident");
#endif
}

// The 17-byte file whose count asks for 8 GB: refused as malformed before
// the array is asked for, under a limit where the heap would refuse it, and
// the process goes on, with old samples and without.
TEST_F(long_input_test, count_beyond_the_file_refused_under_an_address_limit)
{
#ifdef UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#else
    const std::string huge = write_file("huge.dat", "2147483647\n1\n2\n3\n");
    const std::string old = data_file("old.dat", {1, 2, 3});
    for (bool with_old : {true, false}) {
        SCOPED_TRACE(with_old ? "over old samples" : "as the first file");
        EXPECT_EXIT(
            {
                limit_address_space();
                if (with_old)
                    open(old);
                open(huge);
                std::fprintf(stderr, "boxes %zu, format box %d, count %d, samples %s\n",
                             fake.boxes.size(),
                             !fake.boxes.empty() && fake.boxes[0].caption == TEXT_BAD_DATA_FILE,
                             state.sample_count,
                             samples() == std::vector<float>({1, 2, 3}) ? "old" : "none");
                std::exit(0);
            },
            testing::ExitedWithCode(0),
            with_old ? "boxes 1, format box 1, count 3, samples old"
                     : "boxes 1, format box 1, count 0, samples none");
    }
#endif
}

} // namespace
