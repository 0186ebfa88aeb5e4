// reference_reader.cpp - the reference reading of a data file: the count
// as an optional sign and digits followed by white space or the end, then
// each sample as the C library's "%g" reads it from a string (glibc's is
// the one that decides).
#include "reference_reader.h"

#include <cctype>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// True when s to end is exactly [+-]? digits ([.] digits?)? or [+-]? [.]
// digits, then ([eE] [+-]? digits)?.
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

} // namespace

reference_file reference_read(const std::uint8_t *data, std::size_t size)
{
    reference_file ref = {false, 0, false, false, {}, 0, 0};
    // A string stops the conversions at the first NUL, as a NUL byte stops
    // formatted input: it is neither space nor part of a number.
    std::string text(reinterpret_cast<const char *>(data), size);
    const char *p = text.c_str();

    while (space(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    if (!digit(*p))
        return ref;
    long long value = 0;
    while (digit(*p)) {
        // Past 2^31 the count is out of range whatever follows, so the value
        // stops growing there; it must not stop at 2^31 itself, which with a
        // minus sign is a count.
        if (value <= INT_MAX + 1LL)
            value = value * 10 + (*p - '0');
        p++;
    }
    // Anything else right after the digits, a NUL byte among it, leaves no
    // count.
    if (p < text.c_str() + size && !space(*p))
        return ref;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return ref;
    ref.has_count = true;
    ref.count = static_cast<int>(value);
    if (ref.count < 0)
        return ref;
    ref.plain = *p == '\0' || space(*p);

    // Each sample as "%g" reads it from its run of non-space characters
    // (a number never spans white space).
    std::string token;
    while (static_cast<int>(ref.samples.size()) < ref.count) {
        while (space(*p))
            p++;
        const char *end = p;
        while (*end != '\0' && !space(*end))
            end++;
        token.assign(p, end);
        float v = 0;
        int used = 0;
        if (std::sscanf(token.c_str(), "%g%n", &v, &used) != 1)
            break;
        if (p + used != end || !plain_number(p, end))
            ref.plain = false;
        if (ref.samples.empty()) {
            ref.first_start = static_cast<std::size_t>(p - text.c_str());
            ref.first_end = ref.first_start + static_cast<std::size_t>(used);
        }
        ref.samples.push_back(v);
        p += used;
    }
    ref.complete = static_cast<int>(ref.samples.size()) == ref.count;
    if (!ref.complete)
        ref.plain = false;
    return ref;
}

bool same_sample(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool same_samples(const std::vector<float> &a, const std::vector<float> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (!same_sample(a[i], b[i]))
            return false;
    return true;
}
