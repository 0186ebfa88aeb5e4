// fht_pow2.cpp - the radix-2, decimation-in-time fast Hartley transform for
// a count of 0 or a power of two, in place: bit-reversed reordering, a pass
// of length 2, a pass of length 4, then general stages whose twiddle factors
// come from a cosine and a sine table built on every call.
//
// Every butterfly is the textbook one, with the same operands and the same
// rounding: sums of two floats in single precision, each twiddle product pair
// formed in double and rounded to float once.  Only the order differs, and
// no butterfly reads a value before the one that feeds it is written:
// - the reordering swaps 16 x 16 tiles so each tile pair stays in cache
//   (the portable kernel; the AVX2 one swaps 8 x 8 tiles in registers);
// - the stages run depth first: a block of up to LEAF_LENGTH elements goes
//   through all its stages while in cache, larger blocks transform their two
//   halves and then run their own stage;
// - the passes of length 2 and 4 and the first general stage (h = 4) run
//   together on each group of eight, from 64 elements on in one kernel with
//   the reordering, which with AVX2 forms each group in registers from the
//   tile it is gathered from, in the same sweep;
// - the general butterflies of a stage run several at a time in vector
//   lanes where the CPU has AVX2 (fht_avx2.cpp);
// - the depth-first levels above the leaves go two at a time while a
//   quarter is still a leaf or longer: stages h and 2h in one sweep, each
//   element loaded and stored once for the two, where the vector kernel
//   can (inside a leaf, in the first-level cache, the stages one at a time
//   were measured faster); a plan's pairs, whose twiddles are loaded in
//   place, start from quarters of PLAN_PAIRS_FROM, so that its leaves hold
//   2048 or 4096 elements;
// - the tables hold the same entries, built without a libm call per entry,
//   laid out stage by stage so that each stage's entries are packed
//   (fht_tables.h).
#include "drivers.h"
#include "fht_tables.h"
#include "kernels.h"
#include "scratch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Blocks of at most this many elements (32 KB) run all their stages at once.
const int LEAF_LENGTH = 8192;

// A plan's levels go in pairs from quarters of this many elements on: its
// pairs of one span of 4h elements, with the plan's twiddles, were measured
// faster than the stages one at a time over the blocks of 8192 and 16384
// elements they replace (fht's, gathering their twiddles from the stage
// layout, were not).
const int PLAN_PAIRS_FROM = 2048;

// Tile side of the blocked reordering, in index bits (16 elements, one
// cache line of floats).
const int TILE_BITS = 4;

// From this count on the reordering and the first passes are one kernel
// (the vector one does both in one sweep of 8 x 8 tiles).
const int FUSED_FROM = 64;

// Below this count the array stays in the first-level cache and the plain
// walk reorders it faster than the tiles.
const int WALK_LIMIT = 1 << 14;

// Exchanges two elements as 32-bit patterns, so a NaN moves unchanged.
inline void swap_elements(float *x, std::size_t a, std::size_t b)
{
    std::uint32_t ta, tb;
    std::memcpy(&ta, x + a, sizeof ta);
    std::memcpy(&tb, x + b, sizeof tb);
    std::memcpy(x + a, &tb, sizeof tb);
    std::memcpy(x + b, &ta, sizeof ta);
}

// The low `width` bits of v in reverse order.
std::uint32_t reverse_bits(std::uint32_t v, int width)
{
    if (width == 0)
        return 0;
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    v = (v >> 16) | (v << 16);
    return v >> (32 - width);
}

// Bit-reversed order for small counts: the walk over the even indices below
// n/2 with a running bit-reversed counter.
void bit_reverse_walk(float *x, int n)
{
    const int half = n / 2;
    int i = 0;
    int j = 0;
    while (i < half - 1) {
        swap_elements(x, i + 1, j + half);
        i += 2;
        int k = half / 2;
        while (j >= k) {
            j -= k;
            k /= 2;
        }
        j += k;
        if (j > i) {
            swap_elements(x, i, j);
            swap_elements(x, i + half + 1, j + half + 1);
        }
    }
}

// Bit-reversed order by tiles, n = 2^m with m >= 2 TILE_BITS.  An index is
// [a | mid | c] with a and c of TILE_BITS bits; its reverse is
// [rev c | rev mid | rev a].  So the tile of mid (rows a, columns c, each
// row one contiguous run) trades places with the tile of rev mid, element
// (a, c) going to (rev c, rev a).  Both tiles are copied whole into two
// small buffers first: their rows lie a power of two apart and would evict
// each other from the cache if moved element by element.
void bit_reverse_tiled(float *x, int n)
{
    int m = 0;
    while ((1 << m) < n)
        m++;
    const int tile = 1 << TILE_BITS;
    const int mid_bits = m - 2 * TILE_BITS;
    const int high_shift = m - TILE_BITS;
    unsigned char rev[1 << TILE_BITS];
    for (int v = 0; v < tile; v++)
        rev[v] = static_cast<unsigned char>(reverse_bits(static_cast<std::uint32_t>(v), TILE_BITS));

    std::uint32_t one[1 << TILE_BITS][1 << TILE_BITS];
    std::uint32_t two[1 << TILE_BITS][1 << TILE_BITS];
    const std::size_t row_bytes = sizeof one[0];
    for (std::uint32_t mid = 0; mid < (1u << mid_bits); mid++) {
        const std::uint32_t rmid = reverse_bits(mid, mid_bits);
        if (mid > rmid)
            continue;
        float *t1 = x + (static_cast<std::size_t>(mid) << TILE_BITS);
        float *t2 = x + (static_cast<std::size_t>(rmid) << TILE_BITS);
        for (int r = 0; r < tile; r++) {
            std::memcpy(one[r], t1 + (static_cast<std::size_t>(r) << high_shift), row_bytes);
            std::memcpy(two[r], t2 + (static_cast<std::size_t>(r) << high_shift), row_bytes);
        }
        for (int r = 0; r < tile; r++) {
            std::uint32_t row[1 << TILE_BITS];
            for (int c = 0; c < tile; c++)
                row[c] = two[rev[c]][rev[r]];
            std::memcpy(t1 + (static_cast<std::size_t>(r) << high_shift), row, row_bytes);
        }
        if (mid == rmid)
            continue;
        for (int r = 0; r < tile; r++) {
            std::uint32_t row[1 << TILE_BITS];
            for (int c = 0; c < tile; c++)
                row[c] = one[rev[c]][rev[r]];
            std::memcpy(t2 + (static_cast<std::size_t>(r) << high_shift), row, row_bytes);
        }
    }
}

void bit_reverse(float *x, int n)
{
    if (n >= WALK_LIMIT)
        bit_reverse_tiled(x, n);
    else
        bit_reverse_walk(x, n);
}

// u = f(b c + e s), v = f(b s - e c), the products and their sum in double;
// c and s are floats, or floats already widened.
template <typename T>
inline void twiddle(float b, float e, T c, T s, float *u, float *v)
{
    const double bd = b, ed = e, cd = c, sd = s;
    *u = static_cast<float>(bd * cd + ed * sd);
    *v = static_cast<float>(bd * sd - ed * cd);
}

// Butterfly k of the block at x with half-length h: elements k and h - k in
// both halves, read before any is stored; at k = h/2 the pairs coincide and
// the later stores win.
template <typename T>
inline void butterfly(float *x, int h, int k, T c, T s)
{
    float u, v;
    twiddle(x[h + k], x[2 * h - k], c, s, &u, &v);
    const float a = x[k];
    const float d = x[h - k];
    const float p0 = a + u;
    const float p1 = a - u;
    const float p2 = d + v;
    const float p3 = d - v;
    x[k] = p0;
    x[h + k] = p1;
    x[h - k] = p2;
    x[2 * h - k] = p3;
}

} // namespace

void fht_first_stages_portable(float *x, int len, float c1, float s1, float c2, float s2)
{
    for (int g = 0; g < len; g += 8) {
        float *y = x + g;
        for (int j = 0; j < 8; j += 2) {
            const float a = y[j];
            const float b = y[j + 1];
            y[j] = a + b;
            y[j + 1] = a - b;
        }
        for (int j = 0; j < 8; j += 4) {
            const float a0 = y[j], a1 = y[j + 1], a2 = y[j + 2], a3 = y[j + 3];
            y[j] = a0 + a2;
            y[j + 1] = a1 + a3;
            y[j + 2] = a0 - a2;
            y[j + 3] = a1 - a3;
        }
        const float y0 = y[0];
        const float y4 = y[4];
        y[0] = y0 + y4;
        y[4] = y0 - y4;
        butterfly(y, 4, 1, c1, s1);
        butterfly(y, 4, 2, c2, s2);
    }
}

void fht_reverse_first_stages_portable(float *x, int n, float c1, float s1, float c2, float s2)
{
    bit_reverse(x, n);
    fht_first_stages_portable(x, n, c1, s1, c2, s2);
}

namespace {

// Stage h over the blocks of x[0 .. len), butterfly k taking its twiddles
// from twiddles_of(k, &c, &s).
template <typename T, typename Twiddles>
void stage_blocks(float *x, int len, int h, Twiddles twiddles_of)
{
    for (int b = 0; b < len; b += 2 * h) {
        float *blk = x + b;
        const float y0 = blk[0];
        const float y1 = blk[h];
        blk[0] = y0 + y1;
        blk[h] = y0 - y1;
        for (int k = 1; k <= h / 2; k++) {
            T c, s;
            twiddles_of(k, &c, &s);
            butterfly(blk, h, k, c, s);
        }
    }
}

} // namespace

void fht_stage_portable(float *x, int len, int h, const float *cos_table, const float *sin_table)
{
    stage_blocks<float>(x, len, h, [=](int k, float *c, float *s) {
        const int at = fht_table_pos(k, h);
        *c = cos_table[at];
        *s = sin_table[at];
    });
}

void fht_stage_wide_portable(float *x, int len, int h, const double *twiddles)
{
    stage_blocks<double>(x, len, h, [=](int k, double *c, double *s) {
        *c = twiddles[fht_wide_pos(k)];
        *s = twiddles[fht_wide_pos(k) + fht_wide_sines(h)];
    });
}

void fht_stage_pair_portable(float *x, int len, int h, const float *cos_table,
                             const float *sin_table)
{
    fht_stage_portable(x, len, h, cos_table, sin_table);
    fht_stage_portable(x, len, 2 * h, cos_table, sin_table);
}

void fht_stage_pair_wide_portable(float *x, int len, int h, const double *twiddles)
{
    fht_stage_wide_portable(x, len, h, twiddles);
    fht_stage_wide_portable(x, len, 2 * h, twiddles + (fht_wide_stage(2 * h) - fht_wide_stage(h)));
}

namespace {

struct pass {
    const fht_pow2_twiddles *t;
    const kernel_set *kernels;
    bool first_done; // the passes up to h = 4 ran with the reordering
};

// General stage h of the blocks of x[0 .. len), from whichever table the
// twiddles are in.
void run_stage(const pass &p, float *x, int len, int h)
{
    if (p.t->wide)
        p.kernels->stage_wide(x, len, h, p.t->wide + fht_wide_stage(h));
    else
        p.kernels->stage(x, len, h, p.t->cos_table, p.t->sin_table);
}

// General stages h and 2h of the blocks of x[0 .. len), h >= 16, in one
// sweep where the kernels can.
void run_pair(const pass &p, float *x, int len, int h)
{
    if (p.t->wide)
        p.kernels->stage_pair_wide(x, len, h, p.t->wide + fht_wide_stage(h));
    else
        p.kernels->stage_pair(x, len, h, p.t->cos_table, p.t->sin_table);
}

// All stages of the block x[0 .. len), len >= 8, already in bit-reversed
// order (the first ones too, unless first_done): depth first above
// LEAF_LENGTH, two levels at a time while a quarter is still that long (a
// plan's: PLAN_PAIRS_FROM; its two stages in one sweep), then stage after
// stage.
void transform_block(const pass &p, float *x, int len)
{
    if (len / 4 >= (p.t->wide ? PLAN_PAIRS_FROM : LEAF_LENGTH)) {
        for (int q = 0; q < 4; q++)
            transform_block(p, x + q * (len / 4), len / 4);
        run_pair(p, x, len, len / 4);
        return;
    }
    if (len > LEAF_LENGTH) {
        transform_block(p, x, len / 2);
        transform_block(p, x + len / 2, len / 2);
        run_stage(p, x, len, len / 2);
        return;
    }
    if (!p.first_done)
        p.kernels->first_stages(x, len, p.t->c1, p.t->s1, p.t->c2, p.t->s2);
    for (int h = 8; h <= len / 2; h *= 2)
        run_stage(p, x, len, h);
}

} // namespace

void fht_pow2_run(float *data, int n, const fht_pow2_twiddles &t, simd_kind kind)
{
    if (n >= FUSED_FROM) {
        const pass p = {&t, &kernels_of(kind), true};
        p.kernels->reverse_first_stages(data, n, t.c1, t.s1, t.c2, t.s2);
        transform_block(p, data, n);
    } else if (n >= 8) {
        bit_reverse(data, n);
        const pass p = {&t, &kernels_of(kind), false};
        transform_block(p, data, n);
    } else if (n >= 2) {
        // The passes of length 2 and, for n = 4, of length 4.
        bit_reverse(data, n);
        for (int j = 0; j < n; j += 2) {
            const float a = data[j];
            const float b = data[j + 1];
            data[j] = a + b;
            data[j + 1] = a - b;
        }
        if (n == 4) {
            const float a0 = data[0], a1 = data[1], a2 = data[2], a3 = data[3];
            data[0] = a0 + a2;
            data[1] = a1 + a3;
            data[2] = a0 - a2;
            data[3] = a1 - a3;
        }
    }
}

fht_pow2_twiddles fht_pow2_stage_layout(const float *cos_table, const float *sin_table, int n)
{
    fht_pow2_twiddles t = {0, 0, 0, 0, cos_table, sin_table, nullptr};
    if (n >= 8) {
        t.c1 = cos_table[fht_table_pos(1, 4)];
        t.s1 = sin_table[fht_table_pos(1, 4)];
        t.c2 = cos_table[fht_table_pos(2, 4)];
        t.s2 = sin_table[fht_table_pos(2, 4)];
    }
    return t;
}

int fht_pow2_kind(float *data, int n, simd_kind kind)
{
    // Both tables in one block: glibc's allocator keeps a freed block of
    // this size for the next call of the same count, where two blocks freed
    // one after the other let it trim the heap's top, and the next call
    // faulted the pages in again (from 2^18 on).  No state of ours.
    const int quarter = n / 4;
    float *cos_table = nullptr;
    float *sin_table = nullptr;
    if (quarter > 0) {
        cos_table = scratch_floats(2 * quarter);
        if (!cos_table)
            return -1;
        sin_table = cos_table + quarter;
        fht_fill_tables(cos_table, sin_table, n, library_pi_f(), kind);
    }
    fht_pow2_run(data, n, fht_pow2_stage_layout(cos_table, sin_table, n), kind);
    std::free(cos_table);
    return 0;
}

int fht_pow2(float *data, int n)
{
    return fht_pow2_kind(data, n, simd_level());
}
