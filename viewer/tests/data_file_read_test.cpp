// data_file_read_test.cpp - the data file reader against the reference
// reading (reference_reader.h: glibc's "%g" on each number) on the same
// bytes: the same acceptance and the same bits, over generated files of
// every form the format allows and of the forms that fail, with the reader's
// block at its full size and at sizes so small that nearly every number
// meets a block's end or is longer than the block; and one table of files
// whose readings every build must give alike, folded into one number.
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

// The reference is glibc's "%g"; builds on other C libraries check the
// table of readings only.
#ifdef __GLIBC__
constexpr bool GLIBC_REFERENCE = true;
#else
constexpr bool GLIBC_REFERENCE = false;
#endif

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
    case READ_NO_ARRAY: return "no array";
    case READ_NOT_A_FILE: return "not a file";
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
    // Zeros after the point are digits of the mantissa.
    ".0",
    "-.0",
    ".000",
    "0x.0",
    "0x0",
    "-0x.8p1",
    // Exponents of many digits.
    "1e0000000000000000000000000005",
    "1e-000000000000000000000000000000000045",
    "1e9999999999999999999999999",
    // An exponent of 2^64 + 1, which wraps to 1 where it is not capped.
    "1e18446744073709551617",
    "1e-18446744073709551617",
    // An exponent of 19 nines, beyond 2^63 once its last digit is taken:
    // it wraps where the exponent is not capped before it is multiplied.
    "1e9999999999999999999",
    "1e-9999999999999999999",
    "-1e-9999999999999999999999999",
    "0x1p00000000000000000000000003",
    // 33554431 x 2^-150, halfway between two floats, written out: 113
    // significant digits, all of which decide the rounding (to even).
    "0.000000000000000000000000000000000000023509886315796517996966195282580121911415245495310779"
    "491917148247034203244199002114100949256680905818939208984375",
    // 1 + 2^-24, halfway, then zeros past the 120 digits kept, a 1 that
    // rounds it up, and zeros after that 1.
    "1.000000059604644775390625000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000001000000000000000000000",
    // 1 + 2^-24, halfway, in hexadecimal: a letter digit past the 9 digits
    // kept, right after them and after zeros, rounds it up.
    "0x1.00000100a",
    "0x1.0000010000000000000b",
};

// Texts where a conversion stops early or fails.
const char *const ODD_FORMS[] = {
    "1e",   "1e+",   "1e-x", "+-1",    "--1",  "-+1",  ".",        "-",      "+",    "e5",
    "0x",   "0xg",   "0x1p", "1.5.5",  "1,5",  "abc",  "1.5-2.5",  "1e5x",   "3-",   "in",
    "infx", "nanx",  "nan(", "nan(12", "+inf", "1..2", "0x1.8p3z", "1e3.5",  ".e1",  "12ab",
    "0,5",  "0x.p1", "0xp1", "0x.p",   "0xp",  "0x.",  "0x1p+",    "0x1p-x", "0x.x", "-0x",
};

const char *const SEPARATORS[] = {"\n", " ", "\t", "\r\n", "\n\n", " \t \n", "\v", "\f", "\r"};

// Every form alone, with and without a line end, and followed by a few
// others after white space and right after it; counts of 1 and 2.
std::vector<std::string> form_files()
{
    std::vector<std::string> all(std::begin(FORMS), std::end(FORMS));
    all.insert(all.end(), std::begin(ODD_FORMS), std::end(ODD_FORMS));
    std::vector<std::string> files;
    for (const std::string &a : all) {
        for (const char *n : {"1\n", "2\n"}) {
            files.push_back(n + a + "\n");
            files.push_back(n + a);
        }
        for (const char *b : {"1", "-2.5", "+.5e1", "inf", "nan", "0x1p3", "x", "e5"})
            for (const char *between : {" ", ""})
                files.push_back("2\n" + a + between + b + "\n");
    }
    return files;
}

TEST_F(data_file_read_test, every_form_alone_and_followed_by_another)
{
    if (!GLIBC_REFERENCE)
        GTEST_SKIP() << "the reference is glibc's %g";
    for (const std::string &text : form_files())
        EXPECT_EQ(compare(text), "") << "file \"" << text << "\"";
}

// Random files: random numbers printed in random ways, random separators,
// sometimes an odd form among them; read with counts below, at and above
// the number of samples written.
TEST_F(data_file_read_test, random_files)
{
    if (!GLIBC_REFERENCE)
        GTEST_SKIP() << "the reference is glibc's %g";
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
    if (!GLIBC_REFERENCE)
        GTEST_SKIP() << "the reference is glibc's %g";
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

// The counts read, and those refused: negative, beyond 32 bits, not
// followed by white space, or more samples than the bytes after the count
// can hold (n samples need 2n - 1).
struct count_case {
    std::string text;
    read_result result;
    std::vector<float> samples;
};

const count_case COUNTS[] = {
    {"4\n0.5\n1\n-2.25\n3e-1\n", READ_OK, {0.5f, 1.0f, -2.25f, 0.3f}},
    // A count is a whole number followed by white space.
    {"3.5 1 2", READ_BAD_FORMAT, {}},
    {"3.0 1 2 3", READ_BAD_FORMAT, {}},
    {"3x 1 2 3", READ_BAD_FORMAT, {}},
    {"3e0 1 2 3", READ_BAD_FORMAT, {}},
    {"3-1 2 3", READ_BAD_FORMAT, {}},
    {std::string("0\0", 2), READ_BAD_FORMAT, {}},
    {"+0003\n7 8 9", READ_OK, {7.0f, 8.0f, 9.0f}},
    {"2\t1\v2", READ_OK, {1.0f, 2.0f}},
    {"1\r\n4", READ_OK, {4.0f}},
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
    // 2^64 + 1: a count whose digits are not capped would wrap to 1.
    {"18446744073709551617\n1\n", READ_BAD_FORMAT, {}},
    {"-1\n1\n", READ_BAD_FORMAT, {}},
    {"-2147483648", READ_BAD_FORMAT, {}},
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
        if (GLIBC_REFERENCE) {
            EXPECT_EQ(expected(c.text).result, c.result) << "the reference on \"" << c.text << "\"";
        }
        for (std::size_t block : BLOCKS) {
            SCOPED_TRACE("file \"" + c.text + "\", block " + std::to_string(block));
            const outcome got = read_with_block(path, block);
            EXPECT_EQ(got.result, c.result) << result_name(got.result);
            if (c.result == READ_OK) {
                EXPECT_EQ(got.count, static_cast<int>(c.samples.size()));
                EXPECT_EQ(got.bits, bits_of(c.samples.data(), c.samples.size()));
            }
        }
    }
}

// The readings of one table of files (every form's files and the counts'),
// folded into one number that every build must give, native and Windows:
// the reader decides each number by its own scanning, so no C library's
// rules show.  Each file reads alike at every block size too.  Where the
// number differs, the readings are listed one a line, to compare two
// builds' logs by.  A file added to the table changes the number: the new
// one is the native build's, once its files agree with the reference.
constexpr std::uint64_t TABLE_READINGS = 0x93ca7532cf3d1c77;

void fold(std::uint64_t &hash, const void *data, std::size_t size)
{
    // FNV-1a.
    for (std::size_t i = 0; i < size; i++) {
        hash ^= static_cast<const unsigned char *>(data)[i];
        hash *= 0x100000001b3u;
    }
}

std::string reading_line(const std::string &text, const outcome &o)
{
    std::string line;
    for (unsigned char c : text) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7f && c != '\\' ? "%c" : "\\x%02x", c);
        line += buf;
    }
    line += std::string(" -> ") + result_name(o.result);
    for (std::uint32_t b : o.bits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " %08x", static_cast<unsigned>(b));
        line += buf;
    }
    return line + "\n";
}

TEST_F(data_file_read_test, one_table_reads_alike_on_every_build)
{
    std::vector<std::string> files = form_files();
    for (const count_case &c : COUNTS)
        files.push_back(c.text);
    std::uint64_t hash = 0xcbf29ce484222325u;
    std::string listing;
    for (const std::string &text : files) {
        const std::string path = write_file("table.dat", text);
        const outcome first = read_with_block(path, BLOCKS[0]);
        for (std::size_t block : BLOCKS) {
            const outcome got = read_with_block(path, block);
            EXPECT_TRUE(got.result == first.result && got.bits == first.bits)
                << "block " << block << ": " << reading_line(text, got)
                << "full block: " << reading_line(text, first);
        }
        const int result = first.result;
        fold(hash, &result, sizeof result);
        fold(hash, first.bits.data(), first.bits.size() * sizeof(std::uint32_t));
        listing += reading_line(text, first);
    }
    EXPECT_EQ(hash, TABLE_READINGS)
        << std::hex << "0x" << hash << " from " << files.size() << " files:\n"
        << listing;
}

} // namespace
