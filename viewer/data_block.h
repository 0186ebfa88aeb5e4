// data_block.h - the data file reader's window on the file: one block of
// fixed size, refilled as it is read; and the C locale's character classes
// that the reader and the long-number scanner share.
#ifndef VIEWER_DATA_BLOCK_H
#define VIEWER_DATA_BLOCK_H

#include <cstddef>
#include <cstdio>

// A window on the rest of the file: bytes [pos, len) of buf, which holds
// `block` bytes and one more for a terminating NUL.
struct data_block {
    std::FILE *file;
    char *buf;
    std::size_t block, pos, len;
    long long base; // offset in the file of buf[0]
    bool at_end;
};

// Moves the unread bytes to the front and reads more behind them.  False
// when nothing more came: the end of the file, or a block full of unread
// bytes.
bool refill_block(data_block &r);

inline bool is_space(int c)
{
    // isspace in the C locale, which the viewer never changes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool is_hex_digit(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The next character, or EOF.
inline int peek(data_block &r)
{
    if (r.pos == r.len && !refill_block(r))
        return EOF;
    return static_cast<unsigned char>(r.buf[r.pos]);
}

inline void skip_space(data_block &r)
{
    for (;;) {
        while (r.pos < r.len && is_space(r.buf[r.pos]))
            r.pos++;
        if (r.pos < r.len || !refill_block(r))
            return;
    }
}

// Offset in the file of the next unread byte.
inline long long file_offset(const data_block &r)
{
    return r.base + static_cast<long long>(r.pos);
}

#endif
