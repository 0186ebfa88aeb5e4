// long_number.h - reading a number the data file reader's plain conversion
// does not take (hexadecimal, infinities and NaNs, odd forms, and numbers
// longer than the reader's block), in that block's memory alone.
#ifndef VIEWER_LONG_NUMBER_H
#define VIEWER_LONG_NUMBER_H

#include "data_block.h"

// Reads the number at the block's position as the C library's "%g" scans
// it (glibc's rules): an optional sign; "nan", "inf" or "infinity"; or "0x"
// and hexadecimal digits with one point and a 'p' exponent, or decimal
// digits with one point and an 'e' exponent, the exponent's sign only right
// after its letter.  The scan stops at the first character that cannot
// extend the number and leaves it unread; what it took converts as glibc's
// strtof converts the longest number at its start.  False where "%g" fails.
bool read_long_number(data_block &r, float *value);

#endif
