// sample_text_test.cpp - the block reader of samples against the C
// library's "%g\n" loop on the same files: the same acceptance and the same
// bits, over generated files of every form the format allows and of the
// forms that fail.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sample_text.h"
#include "support.h"

namespace {

struct outcome {
    bool ok;
    std::vector<std::uint32_t> bits;
};

// Reads n samples from the file at path with the given reader; the bits are
// kept only where the whole read succeeds.
outcome read_with(bool (*reader)(std::FILE *, float *, int), const std::string &path, int n)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr);
    std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
    outcome o;
    o.ok = f && reader(f, v.data(), n);
    if (f)
        std::fclose(f);
    if (o.ok)
        for (float x : v) {
            std::uint32_t b;
            std::memcpy(&b, &x, sizeof b);
            o.bits.push_back(b);
        }
    return o;
}

struct sample_text_test : viewer_test {
    // Both readers on the same text; a message naming the first difference,
    // or an empty one.
    std::string compare(const std::string &text, int n);
};

std::string sample_text_test::compare(const std::string &text, int n)
{
    const std::string path = write_file("samples.txt", text);
    const outcome fast = read_with(read_samples, path, n);
    const outcome slow = read_with(read_samples_scanf, path, n);
    if (fast.ok != slow.ok)
        return std::string("accepted by ") + (fast.ok ? "the block reader" : "fscanf") + " only";
    for (std::size_t i = 0; i < fast.bits.size(); i++)
        if (fast.bits[i] != slow.bits[i]) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "sample %zu: 0x%08X against fscanf's 0x%08X", i,
                          static_cast<unsigned>(fast.bits[i]), static_cast<unsigned>(slow.bits[i]));
            return buf;
        }
    return "";
}

// Numbers in every written form "%g" takes.
const char *const FORMS[] = {
    "0", "-0", "+0", "1", "+2", "-3", "0.5", ".5", "-.5", "+.5", "5.", "-5.", "00012", "1e3", "1E3",
    "1e+3", "1e-3", "+1.5e-7", "-2.5E+10", "3.4028235e38", "3.4028236e38", "1e39", "-1e39", "1e400",
    "1e-38", "1e-40", "1.4e-45", "7e-46", "1e-50", "-1e-50", "16777217", "0.1", "0.30000001192092896",
    "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001", "inf", "-inf",
    "INF", "Infinity", "-INFINITY", "nan", "-nan", "NaN", "nan(123)", "nan()", "0x1p3", "0X1.8P-2",
    "-0x1p-149", "0x1.fffffep127", "0x1p200", "0xA", "0x.8", "1.5e-0", "2.e5", ".5e1",
};

// Texts where a conversion stops early or fails.
const char *const ODD_FORMS[] = {
    "1e", "1e+", "1e-x", "+-1", "--1", "-+1", ".", "-", "+", "e5", "0x", "0xg", "0x1p", "1.5.5", "1,5",
    "abc", "1.5-2.5", "1e5x", "3-", "in", "infx", "nanx", "nan(", "nan(12", "+inf", "1..2", "0x1.8p3z",
    "1e3.5", ".e1", "12ab", "0,5",
};

const char *const SEPARATORS[] = {"\n", " ", "\t", "\r\n", "\n\n", " \t \n", "\v", "\f", "\r"};

TEST_F(sample_text_test, every_form_alone_and_followed_by_another)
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
TEST_F(sample_text_test, random_files)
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
                std::snprintf(buf, sizeof buf, "%s", FORMS[random() % (sizeof FORMS / sizeof *FORMS)]);
            } else if (r % 97 == 1) {
                std::snprintf(buf, sizeof buf, "%s", ODD_FORMS[random() % (sizeof ODD_FORMS / sizeof *ODD_FORMS)]);
            } else {
                const double v = std::ldexp(static_cast<double>(static_cast<std::int32_t>(random())) / 2147483648.0,
                                            static_cast<int>(random() % 300) - 150);
                std::snprintf(buf, sizeof buf, formats[random() % (sizeof formats / sizeof *formats)], v);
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
TEST_F(sample_text_test, numbers_across_blocks)
{
    std::string text;
    int count = 0;
    char buf[32];
    while (text.size() < (3u << 20)) {
        std::snprintf(buf, sizeof buf, "%.9g%s", std::sin(count * 0.1) * std::pow(10.0, count % 20 - 10),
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
TEST_F(sample_text_test, number_longer_than_a_block)
{
    const std::string path = write_file("long.txt", "0." + std::string(2u << 20, '3') + "e1\n2.5\n");
    std::FILE *f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    float v[2];
    EXPECT_TRUE(read_samples(f, v, 2));
    std::fclose(f);
    EXPECT_EQ(v[0], 10.0f / 3.0f);
    EXPECT_EQ(v[1], 2.5f);
}

TEST_F(sample_text_test, reads_the_example_of_the_format)
{
    const std::string path = write_file("example.txt", "0.5\n1\n-2.25\n3e-1\n");
    std::FILE *f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    float v[4];
    EXPECT_TRUE(read_samples(f, v, 4));
    std::fclose(f);
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[2], -2.25f);
    EXPECT_EQ(v[3], 0.3f);
}

} // namespace
