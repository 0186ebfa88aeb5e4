// dht_sweep.cpp - the direct transform with each distinct term value taken
// once: the angle of term (i, j) is f((i w) j), and since i w is exact
// (i < 2^29) that product is the one rounding of w i j, so the angle, its
// sine and cosine depend on m = i j alone, and through the rounding to float
// many m share one angle once the floats are spaced wider than w.
//
// The products are swept in ascending blocks.  In each block every row takes
// its terms in ascending j, as the plain rows do, and a row's terms in later
// blocks have larger j, so every running sum adds the same terms in the same
// order; only the sines and cosines are shared.  Rows end in ascending order
// (row i at m = i (n - 1)), so the rows still to do are always one run.
//
// A block's term values sit in a table of at most shape.table doubles:
//  - by product, while the floats near the block's angles are spaced closer
//    than shape.angle_from w: entry m - m0, for table products m0 .. m1;
//  - by angle, from there on: entry bits(angle) - bits(lowest angle), so a
//    block spans as many products as give table angles, and the rows take
//    more terms a visit the coarser the angles are (at 65536 samples a block
//    of the top angles spans some 160 times the table).
// Which entries are needed is marked by the rows' terms with j <= i (a
// product i j with j > i is also j i, a term of row j with i <= j), gathered
// in ascending order; from where the angles are spaced shape.dense_from w
// apart every angle of the block is taken instead, unmarked.
//
// The running sums take four rows side by side, so that one sum's latency
// hides behind the others'.
//
// Memory: besides the caller's result array, one scratch block of 4 N
// bytes (the rows' next terms) + 13 shape.table bytes, rounded up to whole
// eights of entries (the term values, the list of needed entries and their
// marks): 4 N + 416 KB.  A shorter table would stay closer to the first
// level cache, but then the rows take fewer terms a visit, and each visit's
// set-up and mispredicted loop exit cost more than the cache saves.
#include "drivers.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELKOR_HAVE_SSE2 1
#else
#define VELKOR_HAVE_SSE2 0
#endif

namespace {

// Angles turned into term values per batch (a stack buffer).
const int BATCH = 256;

// The marks are read sixteen at a time: their count, and the list's, are
// rounded up to this.
const int MARK_ROUND = 16;

std::uint32_t float_bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float bits_float(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The double nearest m, moved to the neighbour on the given side of m when it
// lies on the other (m above 2^53 is not always a double).
double double_below(std::int64_t m)
{
    const double d = static_cast<double>(m);
    return static_cast<std::int64_t>(d) > m ? std::nextafter(d, 0.0) : d;
}

double double_above(std::int64_t m)
{
    const double d = static_cast<double>(m);
    return static_cast<std::int64_t>(d) < m ? std::nextafter(d, 2.0 * d + 1.0) : d;
}

// The float angle of the product m rounded as a term's: every term with a
// product from m on has this angle or a larger one (double_below), every one
// up to m this one or a smaller one (double_above).
float angle_below(std::int64_t m, float w)
{
    return static_cast<float>(double_below(m) * w);
}

float angle_above(std::int64_t m, float w)
{
    return static_cast<float>(double_above(m) * w);
}

// The spacing of the floats at a (a > 0, finite).
double float_spacing(float a)
{
    return std::ldexp(1.0, std::ilogb(a) - 23);
}

// One block of products m0 .. m1 and how its table is indexed.
struct block {
    std::int64_t m0, m1;
    bool by_angle;    // entry bits(angle) - b0, else m - m0
    bool every_angle; // (by angle) every entry computed, none marked
    std::uint32_t b0; // bits of the lowest angle (by angle)
    int size;         // entries the block uses, at most the table's
};

block next_block(std::int64_t m0, std::int64_t last, float w, const dht_sweep_shape &shape)
{
    block b = {m0, 0, false, false, 0, 0};
    const float a0 = angle_below(m0, w);
    const double spacing = a0 > 0.0f ? float_spacing(a0) : 0.0;
    if (spacing >= shape.angle_from * w) {
        // As many products as give at most table - 2 spacings of angle, each
        // end's rounding adding at most one more entry; the count is then
        // taken from the end angles themselves.
        b.b0 = float_bits(a0);
        double span = std::floor((shape.table - 2) * spacing / w);
        for (; span >= 1.0; span = std::floor(span / 2)) {
            const double room = static_cast<double>(last - m0);
            const std::int64_t m1 =
                span - 1.0 >= room ? last : m0 + static_cast<std::int64_t>(span) - 1;
            const std::uint32_t entries = float_bits(angle_above(m1, w)) - b.b0 + 1;
            if (entries <= static_cast<std::uint32_t>(shape.table)) {
                b.m1 = m1;
                b.by_angle = true;
                b.every_angle = spacing >= shape.dense_from * w;
                b.size = static_cast<int>(entries);
                return b;
            }
        }
    }
    b.m1 = last - m0 < shape.table ? last : m0 + shape.table - 1;
    b.size = static_cast<int>(b.m1 - m0 + 1);
    return b;
}

// A row's terms of the block by product: its running sum, how many terms
// it has in the block, the table entry of its next term and its next sample.
struct product_row {
    float acc;
    int steps;
    int off;
    int i;
    const float *xj;
};

// A row's terms of the block by angle: as above with the row's i w and next
// j for its angles.
struct angle_row {
    float acc;
    int steps;
    int i;
    const float *xj;
    double iw;
    double j;
};

// How many terms row i (i >= 1, next term j) has in the block: one for each
// product i j, i (j + 1), ... up to m1 and to its last, i (n - 1).  Once per
// row a block, so a division is cheap beside what it saves: a single count
// for four rows in the loop below, and no bounds to compare.
int row_steps(const block &b, int i, int j, int n)
{
    const std::int64_t m = static_cast<std::int64_t>(i) * j;
    if (m > b.m1)
        return 0;
    const std::int64_t last = b.m1 / i;
    return static_cast<int>((last < n - 1 ? last : n - 1) - j + 1);
}

product_row product_row_at(const block &b, const float *x, const float *out, const int *next_j,
                           int i, int n)
{
    const int j = next_j[i];
    const int steps = row_steps(b, i, j, n);
    const int off = steps > 0 ? static_cast<int>(static_cast<std::int64_t>(i) * j - b.m0) : 0;
    return {out[i], steps, off, i, x + j};
}

angle_row angle_row_at(const block &b, const float *x, const float *out, const int *next_j, int i,
                       int n, float w)
{
    const int j = next_j[i];
    return {out[i], row_steps(b, i, j, n),      i,
            x + j,  static_cast<double>(i) * w, static_cast<double>(j)};
}

// acc = f(t + acc) with t = (sin + cos) x[j], then on to the next j.
inline void term(product_row &r, const double *cas, std::uint32_t)
{
    const double t = cas[r.off] * static_cast<double>(*r.xj);
    r.acc = static_cast<float>(t + r.acc);
    r.off += r.i;
    r.xj++;
}

// The table entry of the row's next angle f((i w) j).
inline std::uint32_t angle_entry(const angle_row &r, std::uint32_t b0)
{
    return float_bits(static_cast<float>(r.iw * r.j)) - b0;
}

inline void term(angle_row &r, const double *cas, std::uint32_t b0)
{
    const double t = cas[angle_entry(r, b0)] * static_cast<double>(*r.xj);
    r.acc = static_cast<float>(t + r.acc);
    r.xj++;
    r.j += 1.0;
}

// The row's remaining terms of the block, and its state stored.
template <typename row>
inline void finish_row(row &r, const float *x, const double *cas, std::uint32_t b0, float *out,
                       int *next_j)
{
    for (; r.steps > 0; r.steps--)
        term(r, cas, b0);
    out[r.i] = r.acc;
    next_j[r.i] = static_cast<int>(r.xj - x);
}

inline int smallest(int a, int b)
{
    return a < b ? a : b;
}

// The block's terms of rows first .. n - 1 (first >= 1), four side by side
// for as many terms as all four have; a function of its own, so that its
// loop keeps its values in registers.
template <typename row, typename row_at>
void add_rows(const float *x, int n, const double *cas, std::uint32_t b0, int first, float *out,
              int *next_j, row_at at)
{
    int i = first;
    for (; i + 3 < n; i += 4) {
        row a = at(i), b = at(i + 1), c = at(i + 2), d = at(i + 3);
        const int together = smallest(smallest(a.steps, b.steps), smallest(c.steps, d.steps));
        for (int s = 0; s < together; s++) {
            term(a, cas, b0);
            term(b, cas, b0);
            term(c, cas, b0);
            term(d, cas, b0);
        }
        a.steps -= together;
        b.steps -= together;
        c.steps -= together;
        d.steps -= together;
        finish_row(a, x, cas, b0, out, next_j);
        finish_row(b, x, cas, b0, out, next_j);
        finish_row(c, x, cas, b0, out, next_j);
        finish_row(d, x, cas, b0, out, next_j);
    }
    for (; i < n; i++) {
        row a = at(i);
        finish_row(a, x, cas, b0, out, next_j);
    }
}

// The first row from first on that can have a term with j <= i in the block:
// the least i with i i >= m0, as below it every such product i j <= i i is
// below the block.
int first_to_mark(const block &b, int first)
{
    std::int64_t r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(b.m0)));
    while (r * r < b.m0)
        r++;
    while (r > 0 && (r - 1) * (r - 1) >= b.m0)
        r--;
    return r > first ? static_cast<int>(r) : first;
}

// Marks the table entries of the rows' terms with j <= i (first >= 1).
void mark_by_product(const block &b, const float *x, const float *out, const int *next_j, int first,
                     int n, unsigned char *need)
{
    for (int i = first_to_mark(b, first); i < n; i++) {
        product_row r = product_row_at(b, x, out, next_j, i, n);
        const int up_to_i = i - next_j[i] + 1;
        for (int s = smallest(r.steps, up_to_i); s > 0; s--, r.off += i)
            need[r.off] = 1;
    }
}

void mark_by_angle(const block &b, const float *x, const float *out, const int *next_j, int first,
                   int n, float w, unsigned char *need)
{
    for (int i = first_to_mark(b, first); i < n; i++) {
        angle_row r = angle_row_at(b, x, out, next_j, i, n, w);
        const int up_to_i = i - next_j[i] + 1;
        for (int s = smallest(r.steps, up_to_i); s > 0; s--, r.j += 1.0)
            need[angle_entry(r, b.b0)] = 1;
    }
}

#if VELKOR_HAVE_SSE2
// The positions of the set bits of each byte value, lowest first, packed in
// the bytes of a word, and how many there are.
struct bit_positions {
    std::uint64_t of[256];
    unsigned char count[256];
};

constexpr bit_positions make_bit_positions()
{
    bit_positions p = {};
    for (int v = 0; v < 256; v++) {
        int count = 0;
        for (int bit = 0; bit < 8; bit++)
            if (v & (1 << bit))
                p.of[v] |= static_cast<std::uint64_t>(bit) << (8 * count++);
        p.count[v] = static_cast<unsigned char>(count);
    }
    return p;
}

constexpr bit_positions BIT_POSITIONS = make_bit_positions();

// The positions base + p of the set bits of the byte value bits into list.
inline int list_positions(int bits, int base, int *list)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i p8 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&BIT_POSITIONS.of[bits]));
    const __m128i p16 = _mm_unpacklo_epi8(p8, zero);
    const __m128i b = _mm_set1_epi32(base);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(list),
                     _mm_add_epi32(_mm_unpacklo_epi16(p16, zero), b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(list + 4),
                     _mm_add_epi32(_mm_unpackhi_epi16(p16, zero), b));
    return BIT_POSITIONS.count[bits];
}
#endif

// The marked entries of need[0 .. size) in ascending order into list (with
// room for MARK_ROUND - 1 more), the marks cleared; returns their count.
// Which entries are marked is close to random, so the walk is branch-free
// within a stretch of marks; unmarked stretches are skipped.
int gather_marks(unsigned char *need, int size, int *list)
{
    int count = 0;
#if VELKOR_HAVE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (int k0 = 0; k0 < size; k0 += MARK_ROUND) {
        __m128i *at = reinterpret_cast<__m128i *>(need + k0);
        const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), zero)) ^ 0xFFFF;
        if (bits == 0)
            continue;
        _mm_storeu_si128(at, zero);
        count += list_positions(bits & 0xFF, k0, list + count);
        count += list_positions(bits >> 8, k0 + 8, list + count);
    }
#else
    for (int k0 = 0; k0 < size; k0 += MARK_ROUND) {
        std::uint64_t v[2];
        std::memcpy(v, need + k0, sizeof v);
        if ((v[0] | v[1]) == 0)
            continue;
        for (int k = k0; k < k0 + MARK_ROUND; k++) {
            list[count] = k;
            count += need[k];
        }
        std::memset(need + k0, 0, sizeof v);
    }
#endif
    return count;
}

// The angles of the listed entries e[0 .. count): by angle, the float of
// bits b0 + e[k]; by product, f((m0 + e[k]) w), the sum exact.  Where SSE2
// is at hand, four and two at a time: each lane rounds as the scalar code.
void listed_angles(const int *e, int count, std::uint32_t b0, double *angles)
{
    int k = 0;
#if VELKOR_HAVE_SSE2
    const __m128i base = _mm_set1_epi32(static_cast<int>(b0));
    for (; k + 4 <= count; k += 4) {
        const __m128i bits =
            _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(e + k)), base);
        const __m128 a = _mm_castsi128_ps(bits);
        _mm_storeu_pd(angles + k, _mm_cvtps_pd(a));
        _mm_storeu_pd(angles + k + 2, _mm_cvtps_pd(_mm_movehl_ps(a, a)));
    }
#endif
    for (; k < count; k++)
        angles[k] = bits_float(b0 + static_cast<std::uint32_t>(e[k]));
}

void product_angles(const int *e, int count, double m0, float w, double *angles)
{
    int k = 0;
#if VELKOR_HAVE_SSE2
    const __m128d m = _mm_set1_pd(m0);
    const __m128d wd = _mm_set1_pd(static_cast<double>(w));
    for (; k + 2 <= count; k += 2) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(e + k));
        const __m128d p = _mm_add_pd(m, _mm_cvtepi32_pd(two));
        _mm_storeu_pd(angles + k, _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(p, wd))));
    }
#endif
    for (; k < count; k++)
        angles[k] = static_cast<float>((m0 + e[k]) * w);
}

// The table entries of the block: those listed (count of them), or with
// every_angle all of them.
void block_values(const block &b, float w, const int *list, int count, double *cas,
                  const kernel_set &kernels)
{
    if (b.every_angle) {
        for (int k = 0; k < b.size; k++)
            cas[k] = bits_float(b.b0 + static_cast<std::uint32_t>(k));
        kernels.dht_cas(cas, cas, b.size);
        return;
    }
    double angles[BATCH];
    const double m0 = static_cast<double>(b.m0); // below 2^53 where by product
    for (int k0 = 0; k0 < count; k0 += BATCH) {
        const int batch = count - k0 < BATCH ? count - k0 : BATCH;
        const int *e = list + k0;
        if (b.by_angle)
            listed_angles(e, batch, b.b0, angles);
        else
            product_angles(e, batch, m0, w, angles);
        kernels.dht_cas(angles, angles, batch);
        for (int k = 0; k < batch; k++)
            cas[e[k]] = angles[k];
    }
}

} // namespace

void dht_cas_portable(const double *t, double *cas, int count)
{
    for (int k = 0; k < count; k++)
        cas[k] = std::sin(t[k]) + std::cos(t[k]);
}

bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind,
               const dht_sweep_shape &shape)
{
    const kernel_set &kernels = kernels_of(kind);
    const std::int64_t last = static_cast<std::int64_t>(n - 1) * (n - 1);
    const int table = shape.table;
    const int marks = (table + MARK_ROUND - 1) / MARK_ROUND * MARK_ROUND;
    const std::size_t bytes = sizeof(double) * table + sizeof(int) * (marks + n) + marks;
    void *scratch = std::malloc(bytes);
    if (!scratch)
        return false;
    double *cas = static_cast<double *>(scratch);
    int *list = reinterpret_cast<int *>(cas + table);
    int *next_j = list + marks;
    unsigned char *need = reinterpret_cast<unsigned char *>(next_j + n);
    std::memset(need, 0, marks);

    for (int i = 0; i < n; i++) {
        out[i] = 0.0f;
        next_j[i] = 0;
    }
    int first = 1; // rows below have all their terms (row 0 has them in the first block)
    for (std::int64_t m0 = 0; m0 <= last;) {
        const block b = next_block(m0, last, w, shape);
        int count = 0;
        if (!b.every_angle) {
            if (b.by_angle)
                mark_by_angle(b, x, out, next_j, first, n, w, need);
            else
                mark_by_product(b, x, out, next_j, first, n, need);
            count = gather_marks(need, b.size, list);
        }
        block_values(b, w, list, count, cas, kernels);

        if (m0 == 0) {
            // Row 0: every product is 0, all in this block.
            float acc = 0.0f;
            for (int j = 0; j < n; j++)
                acc = static_cast<float>(cas[0] * static_cast<double>(x[j]) + acc);
            out[0] = acc;
            next_j[0] = n;
        }
        if (b.by_angle)
            add_rows<angle_row>(x, n, cas, b.b0, first, out, next_j,
                                [&](int i) { return angle_row_at(b, x, out, next_j, i, n, w); });
        else
            add_rows<product_row>(x, n, cas, 0, first, out, next_j,
                                  [&](int i) { return product_row_at(b, x, out, next_j, i, n); });
        while (first < n && next_j[first] == n)
            first++;
        m0 = b.m1 + 1;
    }
    std::free(scratch);
    return true;
}
