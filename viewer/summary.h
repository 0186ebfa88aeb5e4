// summary.h - the min/max summary of a pane's array, which lets a zoomed-out
// paint find the range of a column of thousands of samples in one look-up.
//
// A value's span counts every non-finite value (a NaN, an infinity) as 0:
// a pane's mapping puts such a value on its zero line, where it puts 0, so
// the rows of a set of values run from the row of the least to the row of
// the greatest of their spans (the mapping is monotonic).
//
// The summary of `count` values has levels j = 0, 1, 2, ...; level j holds one
// span per block of 2^(SUMMARY_BASE_LEVEL + j) values, block b covering
// values b * 2^(6 + j) up to, not including, (b + 1) * 2^(6 + j) (the last
// block only the values there are), ceil(count / 2^(6 + j)) spans.  The
// levels end with the first one that has a single block.  They are stored one
// after the other, level 0 first.
//
// Size: sum over the levels of ceil(count / 2^(6 + j)) spans of 8 bytes,
// under count / 32 + levels spans: about a sixteenth of the 4 * count bytes
// of the float array it summarises.  For 10^8 samples: 3 125 007 spans in 22
// levels, 25.0 MB beside the array's 400 MB; the viewer keeps one summary a
// pane, 50.0 MB for its two arrays of 800 MB.
#ifndef VIEWER_SUMMARY_H
#define VIEWER_SUMMARY_H

#include <stddef.h>

// Level 0 of a summary has blocks of 2^SUMMARY_BASE_LEVEL values.
constexpr int SUMMARY_BASE_LEVEL = 6;

// The least and the greatest of a set of values, non-finite ones taken as 0.
struct value_span {
    float lo, hi;
};

// Spans in the summary of `count` values (0 for a count below 1).
size_t summary_spans(int count);
// Fills `summary` (summary_spans(count) spans) from `values`.
void build_summary(const float *values, value_span *summary, int count);
// The spans of level `level` (blocks of 2^level values), and their number in
// `*blocks`; null when the summary holds no such level (level below
// SUMMARY_BASE_LEVEL or past the one with a single block).
const value_span *summary_level(const value_span *summary, int count, int level, int *blocks);
// The span of values[from] to values[to - 1], from < to, read directly.
value_span scan_span(const float *values, long long from, long long to);
// Both spans together.
value_span join_spans(value_span a, value_span b);

#endif
