// data_file.cpp - reading a data file, its count and its samples, through
// one block of fixed size (data_file_load.cpp loads what it reads).
//
// The count reads as "%d\n" would, but a count beyond 32 bits is refused
// rather than overflowed.  Each sample reads as "%g\n" would: white space is
// skipped, the longest prefix that "%g" takes is converted to the nearest
// float, and the white space after it is skipped.  Three ways of converting
// give that value:
//   - a plainly written number inside the block goes to std::from_chars,
//     which is correctly rounded like the C library's conversion;
//   - any other run of non-space characters that ends inside the block goes
//     to the C library's own sscanf, in place;
//   - a run longer than the block is scanned a character at a time as the C
//     library's "%g" scans it, and what decides its value is kept in a short
//     text (see number_digest) that sscanf then converts.
// So the memory the reader needs beyond the sample array is one block,
// whatever a number's length.  The samples go into new storage that
// replaces the caller's only once the whole file has been read.
#include "data_file.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "sample_array.h"

namespace {

// Significant digits of the largest 32-bit count; a count with more is
// beyond 32 bits.
constexpr int COUNT_DIGITS = 10;

bool is_space(int c)
{
    // isspace in the C locale, which the viewer never changes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// --- the block ---------------------------------------------------------------

// A window on the rest of the file: bytes [pos, len) of buf, which holds
// `block` bytes and one more for a terminating NUL.
struct reader {
    std::FILE *file;
    char *buf;
    std::size_t block, pos, len;
    long long base; // offset in the file of buf[0]
    bool at_end;
};

// Moves the unread bytes to the front and reads more behind them.  False
// when nothing more came: the end of the file, or a block full of unread
// bytes.
bool refill(reader &r)
{
    if (r.at_end)
        return false;
    std::memmove(r.buf, r.buf + r.pos, r.len - r.pos);
    r.base += static_cast<long long>(r.pos);
    r.len -= r.pos;
    r.pos = 0;
    if (r.len == r.block)
        return false;
    const std::size_t got = std::fread(r.buf + r.len, 1, r.block - r.len, r.file);
    r.len += got;
    if (got == 0)
        r.at_end = true;
    return got > 0;
}

// The next character, or EOF.
int peek(reader &r)
{
    if (r.pos == r.len && !refill(r))
        return EOF;
    return static_cast<unsigned char>(r.buf[r.pos]);
}

void skip_space(reader &r)
{
    for (;;) {
        while (r.pos < r.len && is_space(r.buf[r.pos]))
            r.pos++;
        if (r.pos < r.len || !refill(r))
            return;
    }
}

// Offset in the file of the next unread byte.
long long offset(const reader &r)
{
    return r.base + static_cast<long long>(r.pos);
}

// --- the count ---------------------------------------------------------------

// Reads the count as "%d\n" would, from an optional sign and a run of
// digits, but refuses one beyond 32 bits instead of overflowing: leading
// zeros are passed over and at most COUNT_DIGITS more digits are taken.
// False when there is no count or it is too large.
bool read_count(reader &r, int *count)
{
    skip_space(r);
    bool negative = false;
    int c = peek(r);
    if (c == '+' || c == '-') {
        negative = c == '-';
        r.pos++;
    }
    bool zeros = false;
    while (peek(r) == '0') {
        zeros = true;
        r.pos++;
    }
    long long value = 0;
    int digits = 0;
    while (is_digit(c = peek(r))) {
        if (digits == COUNT_DIGITS)
            return false;
        value = value * 10 + (c - '0');
        digits++;
        r.pos++;
    }
    if (digits == 0 && !zeros)
        return false;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    skip_space(r);
    *count = static_cast<int>(value);
    return true;
}

// The size of the file in bytes, or -1 where it cannot be told; the file is
// left at its start.
long long file_size(std::FILE *file)
{
#ifdef _WIN32
    // long is 32 bits there.
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    const long long size = _ftelli64(file);
    _fseeki64(file, 0, SEEK_SET);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const long long size = ftello(file);
    fseeko(file, 0, SEEK_SET);
#endif
    return size;
}

// Every sample takes at least one character, and of two that follow each
// other at least one takes two or is parted from the other by white space
// ("1-1", "1 1"): n samples need 2n - 1 bytes.  `left` is what the file has
// after the count, -1 when unknown.
bool count_fits(int n, long long left)
{
    return n <= 0 || left < 0 || 2 * static_cast<long long>(n) - 1 <= left;
}

// --- a number longer than the block ------------------------------------------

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
// sign, "0x0.", the digits, a sticky digit, "e", the exponent and NUL.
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

// The digest as a short number of the same value for sscanf.
void digest_text(const number_digest &d, char *text)
{
    const char *sign = d.negative ? "-" : "";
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
    std::snprintf(text, DIGEST_SIZE, "%s%s%.*s%s%c%lld", sign, d.hex ? "0x0." : "0.", d.kept_count,
                  d.kept, d.sticky ? "1" : "", d.hex ? 'p' : 'e', power);
}

// Runs of digits that change only a count, taken in one sweep of what the
// block holds: zeros before the first significant digit, digits past the
// kept ones, and exponent digits that change nothing.  The count of digits
// taken, 0 where the next one is not of such a run.
std::size_t sweep_digits(reader &r, number_digest &d, bool mark, bool dot)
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

// Reads the number at the reader's position as the C library's "%g" scans
// it (glibc's rules): an optional sign; "nan", "inf" or "infinity"; or "0x"
// and hexadecimal digits with one point and a 'p' exponent, or decimal
// digits with one point and an 'e' exponent, the exponent's sign only right
// after its letter.  The scan stops at the first character that cannot
// extend the number and leaves it unread; what it took converts as the C
// library's strtof converts the longest number at its start.  False where
// "%g" fails.
bool convert_long(reader &r, float *value)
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
        char text[16] = {};
        int i = 0;
        for (; word[i]; i++) {
            c = peek(r);
            if (i == 3 && lower(c) != word[3])
                break; // "inf" alone
            if (lower(c) != word[i])
                return false;
            text[i] = static_cast<char>(c);
            r.pos++;
        }
        float v;
        if (std::sscanf(text, "%g", &v) != 1)
            return false;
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
    char text[DIGEST_SIZE];
    digest_text(d, text);
    return std::sscanf(text, "%g", value) == 1;
}

// --- the samples ---------------------------------------------------------------

// The common form at p (before end): where the number starts with a digit,
// a point, a '-' then either, or a '+' then either, and from_chars reads it
// up to white space (or up to end when ends_file is set), the count of
// characters it takes; otherwise 0.  from_chars refuses a leading '+' (taken
// off here first), reads "inf" and "nan" (left to sscanf), stops at "0x" (so
// the number does not end at white space and goes to sscanf), and leaves the
// value unset where the C library gives an infinity or a zero out of range
// (sscanf again).
std::size_t convert_plain(const char *p, const char *end, bool ends_file, float *value)
{
    const char *q = p;
    if (*q == '+')
        q++;
    const bool plain_start =
        q < end && (is_digit(*q) || *q == '.' ||
                    (*q == '-' && q == p && q + 1 < end && (is_digit(q[1]) || q[1] == '.')));
    if (!plain_start)
        return 0;
    float v;
    const std::from_chars_result r = std::from_chars(q, end, v);
    if (r.ec != std::errc() || (r.ptr < end ? !is_space(*r.ptr) : !ends_file))
        return 0;
    *value = v;
    return static_cast<std::size_t>(r.ptr - p);
}

// The run of non-space characters [r.pos, end), which ends at white space or
// at the end of the file, converted where it lies; false where "%g" fails.
bool convert_in_block(reader &r, std::size_t end, float *value)
{
    const std::size_t plain = convert_plain(r.buf + r.pos, r.buf + end, true, value);
    if (plain) {
        r.pos += plain;
        return true;
    }
    const char kept = r.buf[end];
    r.buf[end] = '\0';
    int used = 0;
    const int converted = std::sscanf(r.buf + r.pos, "%g%n", value, &used);
    r.buf[end] = kept;
    if (converted != 1)
        return false;
    r.pos += static_cast<std::size_t>(used);
    return true;
}

// Reads one sample; false where "%g\n" would fail.
bool read_sample(reader &r, float *value)
{
    skip_space(r);
    if (r.pos == r.len)
        return false;
    // Most numbers end inside the block.
    const std::size_t plain = convert_plain(r.buf + r.pos, r.buf + r.len, r.at_end, value);
    if (plain) {
        r.pos += plain;
        return true;
    }
    // The others have their whole run of non-space characters in the block
    // first, or are longer than a block.
    std::size_t end = r.pos;
    for (;;) {
        while (end < r.len && !is_space(r.buf[end]))
            end++;
        if (end < r.len || r.at_end)
            return convert_in_block(r, end, value);
        if (r.pos == 0 && r.len == r.block)
            return convert_long(r, value);
        const std::size_t run = end - r.pos;
        refill(r);
        end = r.pos + run;
    }
}

} // namespace

read_result read_data_file(std::FILE *file, std::size_t block, int *count, float **samples)
{
    const long long size = file_size(file);
    reader r = {file, static_cast<char *>(std::malloc(block + 1)), block, 0, 0, 0, false};
    if (!r.buf)
        return READ_NO_BUFFER;
    read_result result = READ_OK;
    int n = 0;
    float *fresh = nullptr;
    if (!read_count(r, &n))
        result = READ_BAD_FORMAT;
    else if (n < 0)
        result = READ_NEGATIVE_COUNT;
    else if (!count_fits(n, size < 0 ? -1 : size - offset(r)))
        result = READ_BAD_FORMAT;
    else if (!(fresh = new_sample_array(n)))
        result = READ_NO_ARRAY;
    for (int i = 0; result == READ_OK && i < n; i++)
        if (!read_sample(r, &fresh[i]))
            result = READ_BAD_FORMAT;
    std::free(r.buf);
    if (result != READ_OK) {
        free_sample_array(fresh);
        return result;
    }
    *count = n;
    *samples = fresh;
    return READ_OK;
}
