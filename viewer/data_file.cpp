// data_file.cpp - reading a data file, its count and its samples, through
// one block of fixed size (data_block.h); load.cpp loads what it reads.
//
// The count is a whole number followed by white space or the end of the
// file; one beyond 32 bits is refused rather than overflowed.  Each sample
// reads as glibc's "%g\n" reads it: white space is skipped, the longest
// prefix that "%g" takes is converted to the nearest float, and the white
// space after it is skipped.  The reader decides where each number ends
// itself and converts it with std::from_chars, never with the C library's
// scanf, whose rules differ between platforms:
//   - a plainly written decimal number that ends at white space inside the
//     block goes to from_chars where it lies;
//   - every other number, of any length, is scanned a character at a time
//     as "%g" scans it, keeping only what decides its value
//     (long_number.h).
// So the same bytes give the same bits on every build and whatever the
// block's size, and the memory the reader needs beyond the sample array is
// one block, whatever a number's length.  The samples go into new storage
// that replaces the caller's only once the whole file has been read.
#include "data_file.h"

#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "data_block.h"
#include "long_number.h"
#include "sample_array.h"

namespace {

// Significant digits of the largest 32-bit count; a count with more is
// beyond 32 bits.
constexpr int COUNT_DIGITS = 10;

// --- the count ---------------------------------------------------------------

// Reads the count, an optional sign and a run of digits followed by white
// space or the end of the file, and the white space after it; refuses one
// beyond 32 bits instead of overflowing: leading zeros are passed over and
// at most COUNT_DIGITS more digits are taken.  False when there is no count,
// it is too large, or something else follows it ("3.5", "3x").
bool read_count(data_block &r, int *count)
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
    if ((digits == 0 && !zeros) || (c != EOF && !is_space(c)))
        return false;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    skip_space(r);
    *count = static_cast<int>(value);
    return true;
}

// False for a file whose descriptor is not a regular file's: a device (a
// serial port, the console), a pipe, a folder.  Reading one may block for as
// long as its other end likes, and its size says nothing.  A stream without
// a descriptor passes.
bool regular_file(std::FILE *file)
{
#ifdef _WIN32
    struct _stat64 info;
    const int fd = _fileno(file);
    return fd < 0 || _fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info;
    const int fd = fileno(file);
    return fd < 0 || fstat(fd, &info) != 0 || S_ISREG(info.st_mode);
#endif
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

// --- the samples ---------------------------------------------------------------

// The common form at p (before end): where the number starts with a digit,
// a point, a '-' then either, or a '+' then either, and from_chars reads it
// up to white space (or up to end when ends_file is set), the count of
// characters it takes; otherwise 0.  from_chars refuses a leading '+' (taken
// off here first), reads "inf" and "nan" (left to the scan), stops at "0x"
// (so the number does not end at white space and is scanned), and leaves the
// value unset where it rounds to an infinity or a zero out of range
// (scanned again).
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

// Reads one sample; false where "%g\n" would fail.
bool read_sample(data_block &r, float *value)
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
    return read_long_number(r, value);
}

// Samples of a file whose size is unknown are kept in an array that starts
// this large and doubles as they arrive, up to the count.
constexpr int FIRST_ROOM = 4096;

} // namespace

read_result read_data_file(std::FILE *file, std::size_t block, int *count, float **samples)
{
    if (!regular_file(file))
        return READ_NOT_A_FILE;
    const long long size = file_size(file);
    data_block r = {file, static_cast<char *>(std::malloc(block + 1)), block, 0, 0, 0, false};
    if (!r.buf)
        return READ_NO_BUFFER;
    read_result result = READ_OK;
    int n = 0, room = 0;
    float *fresh = nullptr;
    if (!read_count(r, &n) || n < 0 || !count_fits(n, size < 0 ? -1 : size - file_offset(r)))
        result = READ_BAD_FORMAT;
    else if (!(fresh = new_sample_array(room = size < 0 && n > FIRST_ROOM ? FIRST_ROOM : n)))
        result = READ_NO_ARRAY;
    for (int i = 0; result == READ_OK && i < n; i++) {
        if (i == room) {
            const int more = room > n - room ? n : 2 * room;
            float *grown = resize_sample_array(fresh, more);
            if (!grown) {
                result = READ_NO_ARRAY;
                break;
            }
            fresh = grown;
            room = more;
        }
        if (!read_sample(r, &fresh[i]))
            result = READ_BAD_FORMAT;
    }
    std::free(r.buf);
    if (result != READ_OK) {
        free_sample_array(fresh);
        return result;
    }
    *count = n;
    *samples = fresh;
    return READ_OK;
}
