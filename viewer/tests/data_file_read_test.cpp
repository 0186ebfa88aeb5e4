// data_file_read_test.cpp - the data file reader against the reference
// reading (reference_reader.h: the C library's "%g" on each number) on the
// same bytes: the same acceptance and the same bits, over generated files of
// every form the format allows and of the forms that fail, with the reader's
// block at its full size and at sizes so small that nearly every number
// meets a block's end or is longer than the block.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data_file.h"
#include "reference_reader.h"
#include "sample_array.h"
#include "support.h"

namespace {

// The full block, and blocks of a few bytes, which send every number longer
// than the block to the reader's character-at-a-time scan.
const std::size_t BLOCKS[] = {DATA_FILE_BLOCK, 1, 2, 3, 7, 64};

struct outcome {
    read_result result;
    int count;
    std::vector<std::uint32_t> bits;
};

std::vector<std::uint32_t> bits_of(const float *v, std::size_t n)
{
    std::vector<std::uint32_t> bits(n);
    if (n)
        std::memcpy(bits.data(), v, n * sizeof *v);
    return bits;
}

outcome read_with_block(const std::string &path, std::size_t block)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr);
    outcome o = {READ_BAD_FORMAT, -1, {}};
    if (!f)
        return o;
    float *samples = nullptr;
    o.result = read_data_file(f, block, &o.count, &samples);
    std::fclose(f);
    if (o.result == READ_OK)
        o.bits = bits_of(samples, static_cast<std::size_t>(o.count));
    free_sample_array(samples);
    return o;
}

// What the reader must give for a file, from the reference reading.
outcome expected(const std::string &text)
{
    const reference_file ref =
        reference_read(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    if (ref.has_count && ref.count < 0)
        return {READ_NEGATIVE_COUNT, -1, {}};
    if (!ref.complete)
        return {READ_BAD_FORMAT, -1, {}};
    return {READ_OK, ref.count, bits_of(ref.samples.data(), ref.samples.size())};
}

const char *result_name(read_result r)
{
    switch (r) {
    case READ_OK: return "loaded";
    case READ_BAD_FORMAT: return "refused";
    case READ_NO_BUFFER: return "no buffer";
    case READ_NEGATIVE_COUNT: return "negative count";
    case READ_NO_ARRAY: return "no array";
    }
    return "?";
}

struct data_file_read_test : viewer_test {
    // The reader at every block size against the reference on one file; a
    // message naming the first difference, or an empty one.
    std::string compare(const std::string &text);
    // The same for n samples after a count of n.
    std::string compare(const std::string &samples, int n)
    {
        return compare(std::to_string(n) + "\n" + samples);
    }
};

std::string data_file_read_test::compare(const std::string &text)
{
    const std::string path = write_file("samples.dat", text);
    const outcome want = expected(text);
    for (std::size_t block : BLOCKS) {
        const outcome got = read_with_block(path, block);
        const std::string at = " with a block of " + std::to_string(block);
        if (got.result != want.result)
            return std::string(result_name(got.result)) + ", the reference " +
                   result_name(want.result) + at;
        if (got.result != READ_OK)
            continue;
        if (got.count != want.count)
            return "count " + std::to_string(got.count) + ", the reference " +
                   std::to_string(want.count) + at;
        for (std::size_t i = 0; i < got.bits.size(); i++)
            if (got.bits[i] != want.bits[i]) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "sample %zu: 0x%08X against the reference's 0x%08X",
                              i, static_cast<unsigned>(got.bits[i]),
                              static_cast<unsigned>(want.bits[i]));
                return buf + at;
            }
    }
    return "";
}

// Numbers in every written form "%g" takes.
const char *const FORMS[] = {
    "0",
    "-0",
    "+0",
    "1",
    "+2",
    "-3",
    "0.5",
    ".5",
    "-.5",
    "+.5",
    "5.",
    "-5.",
    "00012",
    "1e3",
    "1E3",
    "1e+3",
    "1e-3",
    "+1.5e-7",
    "-2.5E+10",
    "3.4028235e38",
    "3.4028236e38",
    "1e39",
    "-1e39",
    "1e400",
    "1e-38",
    "1e-40",
    "1.4e-45",
    "7e-46",
    "1e-50",
    "-1e-50",
    "16777217",
    "0.1",
    "0.30000001192092896",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000000000000000001",
    "inf",
    "-inf",
    "INF",
    "Infinity",
    "-INFINITY",
    "nan",
    "-nan",
    "NaN",
    "nan(123)",
    "nan()",
    "0x1p3",
    "0X1.8P-2",
    "-0x1p-149",
    "0x1.fffffep127",
    "0x1p200",
    "0xA",
    "0x.8",
    "1.5e-0",
    "2.e5",
    ".5e1",
};

// Texts where a conversion stops early or fails.
const char *const ODD_FORMS[] = {
    "1e",   "1e+",    "1e-x",  "+-1",  "--1",      "-+1",     ".",    "-",    "+",   "e5",   "0x",
    "0xg",  "0x1p",   "1.5.5", "1,5",  "abc",      "1.5-2.5", "1e5x", "3-",   "in",  "infx", "nanx",
    "nan(", "nan(12", "+inf",  "1..2", "0x1.8p3z", "1e3.5",   ".e1",  "12ab", "0,5",
};

const char *const SEPARATORS[] = {"\n", " ", "\t", "\r\n", "\n\n", " \t \n", "\v", "\f", "\r"};

TEST_F(data_file_read_test, every_form_alone_and_followed_by_another)
{
    std::vector<std::string> all(std::begin(FORMS), std::end(FORMS));
    all.insert(all.end(), std::begin(ODD_FORMS), std::end(ODD_FORMS));
    for (const std::string &a : all) {
        for (int n : {1, 2}) {
            EXPECT_EQ(compare(a + "\n", n), "") << "text \"" << a << "\", n = " << n;
            EXPECT_EQ(compare(a, n), "") << "text \"" << a << "\" without a line end, n = " << n;
        }
        // Followed by a few others, after white space and right after it.
        for (const char *b : {"1", "-2.5", "+.5e1", "inf", "nan", "0x1p3", "x", "e5"}) {
            for (const char *between : {" ", ""}) {
                const std::string text = a + between + b + "\n";
                EXPECT_EQ(compare(text, 2), "") << "text \"" << text << "\"";
            }
        }
    }
}

// Random files: random numbers printed in random ways, random separators,
// sometimes an odd form among them; read with counts below, at and above
// the number of samples written.
TEST_F(data_file_read_test, random_files)
{
    std::mt19937 random(12345);
    const char *const formats[] = {"%.9g", "%g", "%.3e", "%a", "%.17g", "%.1f", "%+.6g", "%E"};
    for (int file = 0; file < 300; file++) {
        std::string text;
        const int written = static_cast<int>(random() % 50);
        for (int i = 0; i < written; i++) {
            const std::uint32_t r = static_cast<std::uint32_t>(random());
            char buf[64];
            if (r % 23 == 0) {
                std::snprintf(buf, sizeof buf, "%s",
                              FORMS[random() % (sizeof FORMS / sizeof *FORMS)]);
            } else if (r % 97 == 1) {
                std::snprintf(buf, sizeof buf, "%s",
                              ODD_FORMS[random() % (sizeof ODD_FORMS / sizeof *ODD_FORMS)]);
            } else {
                const double v = std::ldexp(
                    static_cast<double>(static_cast<std::int32_t>(random())) / 2147483648.0,
                    static_cast<int>(random() % 300) - 150);
                std::snprintf(buf, sizeof buf,
                              formats[random() % (sizeof formats / sizeof *formats)], v);
            }
            text += buf;
            // The last number sometimes ends the file.
            if (i + 1 < written || random() % 2)
                text += SEPARATORS[random() % (sizeof SEPARATORS / sizeof *SEPARATORS)];
        }
        for (int n : {written / 2, written, written + 1})
            ASSERT_EQ(compare(text, n), "") << "file " << file << ", n = " << n << ":\n" << text;
    }
}

// A file larger than a block, with numbers across each block boundary.
TEST_F(data_file_read_test, numbers_across_blocks)
{
    std::string text;
    int count = 0;
    char buf[32];
    while (text.size() < (3u << 20)) {
        std::snprintf(buf, sizeof buf, "%.9g%s",
                      std::sin(count * 0.1) * std::pow(10.0, count % 20 - 10),
                      count % 7 == 0 ? "\r\n" : "\n");
        text += buf;
        count++;
    }
    EXPECT_EQ(compare(text, count), "");
    EXPECT_EQ(compare(text, count + 1), "");
}

// A number longer than a block (some C libraries' scanf takes quadratic time
// over such a number, so the value is checked directly): 0.33..3e1 with two
// million digits is the float nearest to 10/3.
TEST_F(data_file_read_test, number_longer_than_a_block)
{
    const std::string path =
        write_file("long.dat", "2\n0." + std::string(2u << 20, '3') + "e1\n2.5\n");
    const outcome got = read_with_block(path, DATA_FILE_BLOCK);
    ASSERT_EQ(got.result, READ_OK);
    const float want[] = {10.0f / 3.0f, 2.5f};
    EXPECT_EQ(got.bits, bits_of(want, 2));
}

// The counts "%d\n" reads, and those refused: beyond 32 bits, or more
// samples than the bytes after the count can hold (n samples need 2n - 1).
struct count_case {
    const char *text;
    read_result result;
    std::vector<float> samples;
};

const count_case COUNTS[] = {
    {"4\n0.5\n1\n-2.25\n3e-1\n", READ_OK, {0.5f, 1.0f, -2.25f, 0.3f}},
    // %d stops at the point, and %g reads on from there.
    {"3.5 1 2", READ_OK, {0.5f, 1.0f, 2.0f}},
    {"+0003\n7 8 9", READ_OK, {7.0f, 8.0f, 9.0f}},
    {"-0\n", READ_OK, {}},
    {"0", READ_OK, {}},
    {"   \n\t 2\n\n 1 2", READ_OK, {1.0f, 2.0f}},
    // Exactly 2n - 1 bytes after the count, and one byte fewer.
    {"3\n1-1-1", READ_OK, {1.0f, -1.0f, -1.0f}},
    {"3 1-1-1", READ_OK, {1.0f, -1.0f, -1.0f}},
    {"3\n1-1-", READ_BAD_FORMAT, {}},
    {"1\n5", READ_OK, {5.0f}},
    {"1\n", READ_BAD_FORMAT, {}},
    {"2147483647\n1\n2\n3\n", READ_BAD_FORMAT, {}},
    {"000000000000000000002147483647\n1", READ_BAD_FORMAT, {}},
    {"2147483648\n1\n", READ_BAD_FORMAT, {}},
    {"12345678901\n1\n", READ_BAD_FORMAT, {}},
    {"-2147483649\n1\n", READ_BAD_FORMAT, {}},
    // Eleven digits whose first ten are 2^31: beyond 32 bits with either sign.
    {"-21474836483\n1\n", READ_BAD_FORMAT, {}},
    {"21474836483\n1\n", READ_BAD_FORMAT, {}},
    {"-1\n1\n", READ_NEGATIVE_COUNT, {}},
    {"-2147483648", READ_NEGATIVE_COUNT, {}},
    {"", READ_BAD_FORMAT, {}},
    {"+", READ_BAD_FORMAT, {}},
    {"- 1 2", READ_BAD_FORMAT, {}},
    {"x 1", READ_BAD_FORMAT, {}},
};

TEST_F(data_file_read_test, counts)
{
    for (const count_case &c : COUNTS) {
        const std::string path = write_file("count.dat", c.text);
        // The reference, which the fuzz targets hold the reader against,
        // agrees with the table.
        EXPECT_EQ(expected(c.text).result, c.result) << "the reference on \"" << c.text << "\"";
        for (std::size_t block : BLOCKS) {
            SCOPED_TRACE(std::string("file \"") + c.text + "\", block " + std::to_string(block));
            const outcome got = read_with_block(path, block);
            EXPECT_EQ(got.result, c.result) << result_name(got.result);
            if (c.result == READ_OK) {
                EXPECT_EQ(got.count, static_cast<int>(c.samples.size()));
                EXPECT_EQ(got.bits, bits_of(c.samples.data(), c.samples.size()));
            }
        }
    }
}

} // namespace
