// long_number.cpp - a number the plain conversion does not take, of any
// length, scanned a character at a time as glibc's "%g" scans it, and what
// decides its value kept in a short text (see number_digest) that
// std::from_chars then converts.  So the memory the reader needs beyond the
// sample array is one block, whatever a number's length, and no C
// library's own rules decide a value.
#include "long_number.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Significant decimal digits kept of a long number.  A point halfway between
// two floats, or between the largest float and the next power of two, has
// at most 113 significant digits (an odd multiple of 2^-150 below 2^-125),
// so the first ones up to that length and whether any later digit is
// non-zero decide the rounding.
constexpr int KEPT_DIGITS = 120;
// Significant hexadecimal digits kept: 32 bits or more, past the float's 24
// and its rounding bit.
constexpr int KEPT_HEX_DIGITS = 9;
// Exponent digits accumulate up to this and stay there, as does the place
// of the point, which no file's length comes near; the digest's exponent is
// then held within EXPONENT_CLAMP: far beyond the float range for the
// digits kept, so the value is the same infinity or zero.
constexpr long long EXPONENT_LIMIT = 1000000000000000000LL;
constexpr long long EXPONENT_CLAMP = 100000;
// sign, "0.", the digits, a sticky digit, "e", the exponent and NUL.
constexpr int DIGEST_SIZE = KEPT_DIGITS + 32;

long long saturate(long long v)
{
    return v > EXPONENT_LIMIT ? EXPONENT_LIMIT : v < -EXPONENT_LIMIT ? -EXPONENT_LIMIT : v;
}

// What decides the value of a number: its sign, its leading significant
// digits, whether a later one is non-zero, and where its point falls.  The
// value is 0.(kept digits)(sticky) times the base (10, or 16 for hex)
// to the power point, times 2 to the power of the written exponent (hex) or
// 10 to that power (decimal).
struct number_digest {
    bool negative, hex;
    bool mantissa_digit; // a digit of the mantissa was seen
    char kept[KEPT_DIGITS];
    int kept_count;
    bool sticky;
    long long point;
    bool exponent_negative;
    long long exponent; // the written exponent's magnitude, saturated
};

void add_mantissa_digit(number_digest &d, int c, bool after_point)
{
    d.mantissa_digit = true;
    const int limit = d.hex ? KEPT_HEX_DIGITS : KEPT_DIGITS;
    if (d.kept_count == 0 && c == '0') {
        // A leading zero after the point moves the point instead.
        if (after_point)
            d.point = saturate(d.point - 1);
        return;
    }
    if (d.kept_count < limit)
        d.kept[d.kept_count++] = static_cast<char>(c);
    else if (c != '0')
        d.sticky = true;
    if (!after_point)
        d.point = saturate(d.point + 1);
}

// The digest as a short number of the same value for from_chars: decimal,
// or hexadecimal without its "0x"; `*power_out` receives its exponent.
void digest_text(const number_digest &d, char *text, long long *power_out)
{
    const char *sign = d.negative ? "-" : "";
    *power_out = 0;
    if (d.kept_count == 0) {
        std::snprintf(text, DIGEST_SIZE, "%s0", sign);
        return;
    }
    long long written = d.exponent_negative ? -d.exponent : d.exponent;
    long long power = d.hex ? saturate(4 * d.point + written) : saturate(d.point + written);
    if (power > EXPONENT_CLAMP)
        power = EXPONENT_CLAMP;
    if (power < -EXPONENT_CLAMP)
        power = -EXPONENT_CLAMP;
    *power_out = power;
    std::snprintf(text, DIGEST_SIZE, "%s0.%.*s%s%c%lld", sign, d.kept_count, d.kept,
                  d.sticky ? "1" : "", d.hex ? 'p' : 'e', power);
}

// The digest's value, correctly rounded.  from_chars leaves the value unset
// where it rounds to an infinity or to zero out of range: that is an
// overflow for a positive exponent and an underflow otherwise.
float digest_value(const number_digest &d)
{
    char text[DIGEST_SIZE];
    long long power;
    digest_text(d, text, &power);
    float v = 0;
    const std::chars_format format = d.hex ? std::chars_format::hex : std::chars_format::general;
    const char *end = text + std::strlen(text);
    if (std::from_chars(text, end, v, format).ec == std::errc())
        return v;
    v = power > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return d.negative ? -v : v;
}

// Runs of digits that change only a count, taken in one sweep of what the
// block holds: zeros before the first significant digit, digits past the
// kept ones, and exponent digits that change nothing.  The count of digits
// taken, 0 where the next one is not of such a run.
std::size_t sweep_digits(data_block &r, number_digest &d, bool mark, bool dot)
{
    const char *p = r.buf + r.pos;
    const char *end = r.buf + r.len;
    const char *q = p;
    const int limit = d.hex ? KEPT_HEX_DIGITS : KEPT_DIGITS;
    if (mark) {
        if (d.exponent == EXPONENT_LIMIT)
            while (q < end && is_digit(*q))
                q++;
        else if (d.exponent == 0)
            while (q < end && *q == '0')
                q++;
    } else if (d.kept_count == 0) {
        while (q < end && *q == '0')
            q++;
        if (dot)
            d.point = saturate(d.point - (q - p));
    } else if (d.kept_count == limit) {
        for (; q < end && is_digit(*q); q++)
            d.sticky = d.sticky || *q != '0';
        if (!dot)
            d.point = saturate(d.point + (q - p));
    }
    if (q > p && !mark)
        d.mantissa_digit = true;
    r.pos += static_cast<std::size_t>(q - p);
    return static_cast<std::size_t>(q - p);
}

} // namespace

bool read_long_number(data_block &r, float *value)
{
    number_digest d = {};
    long long taken = 0; // characters taken after the sign
    int c = peek(r);
    if (c == '+' || c == '-') {
        d.negative = c == '-';
        r.pos++;
        c = peek(r);
        if (c == EOF)
            return false;
    }
    if (lower(c) == 'n' || lower(c) == 'i') {
        const char *word = lower(c) == 'n' ? "nan" : "infinity";
        for (int i = 0; word[i]; i++) {
            c = peek(r);
            if (i == 3 && lower(c) != word[3])
                break; // "inf" alone
            if (lower(c) != word[i])
                return false;
            r.pos++;
        }
        const float v = word[0] == 'n' ? std::numeric_limits<float>::quiet_NaN()
                                       : std::numeric_limits<float>::infinity();
        *value = d.negative ? -v : v;
        return true;
    }
    if (c == '0') {
        r.pos++;
        taken++;
        c = peek(r);
        if (lower(c) == 'x') {
            d.hex = true;
            r.pos++;
            taken++;
            c = peek(r);
        } else {
            d.mantissa_digit = true;
        }
    }
    const int exponent_mark = d.hex ? 'p' : 'e';
    bool dot = false, mark = false, just_marked = false;
    for (;; c = peek(r)) {
        if (c == EOF)
            break;
        const std::size_t swept = sweep_digits(r, d, mark, dot);
        if (swept) {
            taken += static_cast<long long>(swept);
            just_marked = false;
            continue;
        }
        if (is_digit(c) || (d.hex && !mark && is_hex_digit(c))) {
            if (mark)
                d.exponent = d.exponent >= EXPONENT_LIMIT / 10
                                 ? EXPONENT_LIMIT
                                 : saturate(d.exponent * 10 + (c - '0'));
            else
                add_mantissa_digit(d, c, dot);
            just_marked = false;
        } else if (just_marked && (c == '+' || c == '-')) {
            d.exponent_negative = c == '-';
            just_marked = false;
        } else if (d.mantissa_digit && !mark && lower(c) == exponent_mark) {
            mark = dot = just_marked = true;
        } else if (!dot && c == '.') {
            dot = true;
        } else {
            break;
        }
        r.pos++;
        taken++;
    }
    // Only a sign, or "0x" alone, is no number; a mantissa without a digit
    // (".") is none either, while "0x." is a zero.
    if (taken == 0 || (d.hex && taken == 2) || (!d.hex && !d.mantissa_digit))
        return false;
    *value = digest_value(d);
    return true;
}
