// reference_reader.cpp - the reference reading of a data file: the count
// as an optional sign and digits, then each sample with strtof.
#include "reference_reader.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

bool space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-]? digits ([.] digits?)? | [+-]? [.] digits, then ([eE] [+-]? digits)?,
// ending at white space or the end of the text.
bool plain_number(const char *s, const char *end)
{
    if (s < end && (*s == '+' || *s == '-'))
        s++;
    int digits = 0;
    while (s < end && digit(*s))
        s++, digits++;
    if (s < end && *s == '.') {
        s++;
        while (s < end && digit(*s))
            s++, digits++;
    }
    if (digits == 0)
        return false;
    if (s < end && (*s == 'e' || *s == 'E')) {
        s++;
        if (s < end && (*s == '+' || *s == '-'))
            s++;
        if (s == end || !digit(*s))
            return false;
        while (s < end && digit(*s))
            s++;
    }
    return s == end;
}

// Where formatted input ends a number that strtof ended at `end`: the C
// library's "%g" also takes an exponent mark with no digits after it ("1e"
// and "1e+" read as 1, "0x1p" as 1) and stops a NaN before its parenthesised
// payload.
const char *scanf_end(const char *start, const char *end)
{
    const char *s = start;
    while (space(*s))
        s++;
    if (*s == '+' || *s == '-')
        s++;
    char first = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    if (first == 'n')
        return s + 3;
    if (first == 'i')
        return end;
    bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    char mark = static_cast<char>(std::tolower(static_cast<unsigned char>(*end)));
    if (mark == (hex ? 'p' : 'e')) {
        end++;
        if (*end == '+' || *end == '-')
            end++;
    }
    return end;
}

} // namespace

reference_file reference_read(const std::uint8_t *data, std::size_t size)
{
    reference_file ref = {false, 0, false, false, {}};
    // A string stops the conversions at the first NUL, as a NUL byte stops
    // formatted input: it is neither space nor part of a number.
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *p = text.c_str();
    const char *const text_end = p + size;

    while (space(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    if (!digit(*p))
        return ref;
    long long value = 0;
    while (digit(*p)) {
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
        p++;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return ref;
    ref.has_count = true;
    ref.count = static_cast<int>(value);
    if (ref.count < 0)
        return ref;
    ref.plain = *p == '\0' || space(*p);

    while (static_cast<int>(ref.samples.size()) < ref.count) {
        char *end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p)
            break;
        const char *start = p;
        while (space(*start))
            start++;
        if (!plain_number(start, end) || (*end != '\0' && !space(*end)) ||
            (*end == '\0' && end != text_end))
            ref.plain = false;
        ref.samples.push_back(v);
        p = scanf_end(p, end);
    }
    ref.complete = static_cast<int>(ref.samples.size()) == ref.count;
    if (!ref.complete)
        ref.plain = false;
    return ref;
}
