// sample_text.cpp - the samples of a data file read in blocks and converted
// with std::from_chars where that gives what "%g" gives, and with sscanf on
// a copy of the number otherwise.
//
// "%g\n" skips white space, converts the longest prefix that forms a number
// (sign, digits, point, exponent; also inf, nan and hexadecimal forms) to
// the nearest float, and then skips the white space after it.  The common
// form - an optional sign and decimal digits with an optional point and
// exponent, ended by white space or the end of the file - has the same value
// with std::from_chars, which is correctly rounded like the C library's
// conversion.  from_chars differs elsewhere: it refuses a leading '+' (taken
// off here first), reads "inf" and "nan" (left to sscanf), stops at "0x"
// (so the number does not end at white space and goes to sscanf), and
// leaves the value unset where the C library gives an infinity or a zero
// out of range (sscanf again).  sscanf runs on a copy of the one run of
// non-space characters, so it converts and stops exactly where fscanf would
// on the stream; what it leaves of the run is the next number's start.
#include "sample_text.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

// Bytes read from the file at a time.
constexpr std::size_t BLOCK_SIZE = 1 << 20;

// Short copies for sscanf live on the stack.
constexpr std::size_t SHORT_NUMBER = 64;

bool is_space(char c)
{
    // isspace in the C locale, which the viewer never changes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A growing window on the rest of the file: bytes [pos, len) of buf.
struct reader {
    std::FILE *file;
    char *buf;
    std::size_t cap, pos, len;
    bool at_end;
};

// Moves the unread bytes to the front and reads more; doubles the buffer
// when it is full of one unread run.  False when nothing more can be had.
bool refill(reader &r)
{
    if (r.at_end)
        return false;
    std::memmove(r.buf, r.buf + r.pos, r.len - r.pos);
    r.len -= r.pos;
    r.pos = 0;
    if (r.len == r.cap) {
        char *bigger = static_cast<char *>(std::realloc(r.buf, r.cap * 2));
        if (!bigger)
            return false;
        r.buf = bigger;
        r.cap *= 2;
    }
    const std::size_t got = std::fread(r.buf + r.len, 1, r.cap - r.len, r.file);
    r.len += got;
    if (got == 0)
        r.at_end = true;
    return got > 0;
}

// The number in [p, end) by sscanf, as fscanf would read it from there;
// the count of characters it took, or 0 where the conversion fails.
std::size_t convert_scanf(const char *p, const char *end, float *value)
{
    const std::size_t size = static_cast<std::size_t>(end - p);
    char local[SHORT_NUMBER];
    char *copy = size < SHORT_NUMBER ? local : static_cast<char *>(std::malloc(size + 1));
    if (!copy)
        return 0;
    std::memcpy(copy, p, size);
    copy[size] = '\0';
    int used = 0;
    const int converted = std::sscanf(copy, "%g%n", value, &used);
    if (copy != local)
        std::free(copy);
    return converted == 1 ? static_cast<std::size_t>(used) : 0;
}

// The common form at p (before end): where the number starts with a digit,
// a point, a '-' then either, or a '+' then either, and from_chars reads it
// up to white space (or up to end when ends_file is set), the count of
// characters it takes; otherwise 0.
std::size_t convert_plain(const char *p, const char *end, bool ends_file, float *value)
{
    const char *q = p;
    if (*q == '+')
        q++;
    const bool plain_start = q < end && (is_digit(*q) || *q == '.' ||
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

// The number at [p, end), a whole run of non-space characters: the count of
// characters it takes, or 0 where "%g" would fail.
std::size_t convert(const char *p, const char *end, float *value)
{
    const std::size_t plain = convert_plain(p, end, true, value);
    return plain ? plain : convert_scanf(p, end, value);
}

} // namespace

bool read_samples(std::FILE *file, float *out, int n)
{
    reader r = {file, static_cast<char *>(std::malloc(BLOCK_SIZE)), BLOCK_SIZE, 0, 0, false};
    if (!r.buf)
        return read_samples_scanf(file, out, n);
    bool ok = true;
    for (int i = 0; i < n && ok; i++) {
        // The start of the next number.
        for (;;) {
            while (r.pos < r.len && is_space(r.buf[r.pos]))
                r.pos++;
            if (r.pos < r.len || !refill(r))
                break;
        }
        if (r.pos == r.len) {
            ok = false;
            break;
        }
        // Most numbers end inside the block; the others have their whole run
        // of non-space characters read in first.
        const std::size_t plain = convert_plain(r.buf + r.pos, r.buf + r.len, r.at_end, &out[i]);
        if (plain) {
            r.pos += plain;
            continue;
        }
        std::size_t run_end = r.pos;
        for (;;) {
            while (run_end < r.len && !is_space(r.buf[run_end]))
                run_end++;
            if (run_end < r.len || r.at_end)
                break;
            // refill moves the unread bytes to the front even when it finds
            // the end of the file.
            const std::size_t offset = run_end - r.pos;
            const bool more = refill(r);
            run_end = r.pos + offset;
            if (!more)
                break;
        }
        // A run cut short by a buffer that could not grow is not converted,
        // or its rest would read as the next sample: the read fails, as
        // fscanf's does when it runs out of memory.
        if (run_end == r.len && !r.at_end) {
            ok = false;
            break;
        }
        const std::size_t used = convert(r.buf + r.pos, r.buf + run_end, &out[i]);
        if (used == 0)
            ok = false;
        r.pos += used;
    }
    std::free(r.buf);
    return ok;
}

bool read_samples_scanf(std::FILE *file, float *out, int n)
{
    for (int i = 0; i < n; i++)
        if (std::fscanf(file, "%g\n", &out[i]) != 1)
            return false;
    return true;
}
