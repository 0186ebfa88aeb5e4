// data_block.cpp - refilling the data file reader's block.
#include "data_block.h"

#include <cstring>

bool refill_block(data_block &r)
{
    if (r.at_end)
        return false;
    std::memmove(r.buf, r.buf + r.pos, r.len - r.pos);
    r.base += static_cast<long long>(r.pos);
    r.len -= r.pos;
    r.pos = 0;
    // No room is left. Without this return fread would be asked for zero bytes, and its 0 would
    // set at_end as if the file had ended.
    if (r.len == r.block)
        return false;
    const std::size_t got = std::fread(r.buf + r.len, 1, r.block - r.len, r.file);
    r.len += got;
    if (got == 0)
        r.at_end = true;
    return got > 0;
}
