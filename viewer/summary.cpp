// summary.cpp - building and reading the min/max summary of a pane's array.
#include "summary.h"

constexpr int BASE_BLOCK = 1 << SUMMARY_BASE_LEVEL;
// Independent minima and maxima kept side by side while a block is read, so
// that the compiler can hold them in one vector register each.
constexpr int LANES = 8;

// v, or 0 when v is a NaN or an infinity (v - v is 0 exactly for the finite
// ones and NaN for the others).
static float finite_or_zero(float v)
{
    return v - v == 0.0f ? v : 0.0f;
}

static size_t blocks_of(long long count, int level)
{
    return static_cast<size_t>((count + (1LL << level) - 1) >> level);
}

size_t summary_spans(int count)
{
    if (count < 1)
        return 0;
    size_t spans = 0;
    for (int level = SUMMARY_BASE_LEVEL;; level++) {
        size_t blocks = blocks_of(count, level);
        spans += blocks;
        if (blocks == 1)
            return spans;
    }
}

value_span join_spans(value_span a, value_span b)
{
    return {b.lo < a.lo ? b.lo : a.lo, b.hi > a.hi ? b.hi : a.hi};
}

value_span scan_span(const float *values, long long from, long long to)
{
    float first = finite_or_zero(values[from]);
    value_span s = {first, first};
    for (long long i = from + 1; i < to; i++) {
        float w = finite_or_zero(values[i]);
        s.lo = w < s.lo ? w : s.lo;
        s.hi = w > s.hi ? w : s.hi;
    }
    return s;
}

// One whole base block, read in LANES interleaved runs.
static value_span base_block_span(const float *v)
{
    float lo[LANES], hi[LANES];
    for (int l = 0; l < LANES; l++)
        lo[l] = hi[l] = finite_or_zero(v[l]);
    for (int i = LANES; i < BASE_BLOCK; i += LANES) {
        for (int l = 0; l < LANES; l++) {
            float w = finite_or_zero(v[i + l]);
            lo[l] = w < lo[l] ? w : lo[l];
            hi[l] = w > hi[l] ? w : hi[l];
        }
    }
    value_span s = {lo[0], hi[0]};
    for (int l = 1; l < LANES; l++)
        s = join_spans(s, {lo[l], hi[l]});
    return s;
}

void build_summary(const float *values, value_span *summary, int count)
{
    if (count < 1)
        return;
    // Level 0 from the values, a whole block at a time, then the short
    // last one.
    size_t whole = static_cast<size_t>(count) / BASE_BLOCK;
    for (size_t b = 0; b < whole; b++)
        summary[b] = base_block_span(values + b * BASE_BLOCK);
    size_t blocks = blocks_of(count, SUMMARY_BASE_LEVEL);
    if (blocks > whole)
        summary[whole] = scan_span(values, static_cast<long long>(whole) * BASE_BLOCK, count);
    // Each further level joins pairs of the level below; an odd last block
    // stands alone.
    value_span *below = summary;
    while (blocks > 1) {
        value_span *level = below + blocks;
        size_t half = (blocks + 1) / 2;
        for (size_t b = 0; b < blocks / 2; b++)
            level[b] = join_spans(below[2 * b], below[2 * b + 1]);
        if (blocks % 2)
            level[half - 1] = below[blocks - 1];
        below = level;
        blocks = half;
    }
}

const value_span *summary_level(const value_span *summary, int count, int level, int *blocks)
{
    *blocks = 0;
    if (!summary || count < 1 || level < SUMMARY_BASE_LEVEL || level > 62)
        return nullptr;
    const value_span *spans = summary;
    for (int l = SUMMARY_BASE_LEVEL;; l++) {
        size_t n = blocks_of(count, l);
        if (l == level) {
            *blocks = static_cast<int>(n);
            return spans;
        }
        if (n == 1)
            return nullptr;
        spans += n;
    }
}
