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
#include "dht_kernels.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Angles turned into term values per batch (a stack buffer).
const int BATCH = 256;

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

// A row's terms of the block by product: its running sum, the table entry
// of its next term and of its last one in the block, its next sample.
struct product_row {
    float acc;
    int off;
    int end;
    int i;
    const float *xj;
};

// A row's terms of the block by angle: as above with the products
// themselves, and the row's i w and next j for its angles.
struct angle_row {
    float acc;
    std::int64_t m;
    std::int64_t end;
    std::int64_t i;
    const float *xj;
    double iw;
    double j;
};

// The last product of row i (i >= 1, next term j) within the block, or -1
// when the row has no term in it; its products then run from i j.
std::int64_t row_end(const block &b, int i, int j, int n)
{
    const std::int64_t m = static_cast<std::int64_t>(i) * j;
    if (m > b.m1)
        return -1;
    const std::int64_t row_last = static_cast<std::int64_t>(i) * (n - 1);
    return row_last < b.m1 ? row_last : b.m1;
}

product_row product_row_at(const block &b, const float *x, const float *out, const int *next_j,
                           int i, int n)
{
    const int j = next_j[i];
    const std::int64_t end = row_end(b, i, j, n);
    if (end < 0)
        return {out[i], 0, -1, i, x + j};
    return {out[i], static_cast<int>(static_cast<std::int64_t>(i) * j - b.m0),
            static_cast<int>(end - b.m0), i, x + j};
}

angle_row angle_row_at(const block &b, const float *x, const float *out, const int *next_j, int i,
                       int n, float w)
{
    const int j = next_j[i];
    const std::int64_t m = static_cast<std::int64_t>(i) * j;
    return {out[i],
            m,
            row_end(b, i, j, n),
            i,
            x + j,
            static_cast<double>(i) * w,
            static_cast<double>(j)};
}

// acc = f(t + acc) with t = (sin + cos) x[j], then on to the next j.
inline void product_term(product_row &r, const double *cas)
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

inline void angle_term(angle_row &r, const double *cas, std::uint32_t b0)
{
    const double t = cas[angle_entry(r, b0)] * static_cast<double>(*r.xj);
    r.acc = static_cast<float>(t + r.acc);
    r.m += r.i;
    r.xj++;
    r.j += 1.0;
}

inline bool more(const product_row &r)
{
    return r.off <= r.end;
}

inline bool more(const angle_row &r)
{
    return r.m <= r.end;
}

inline void term(product_row &r, const double *cas, std::uint32_t)
{
    product_term(r, cas);
}

inline void term(angle_row &r, const double *cas, std::uint32_t b0)
{
    angle_term(r, cas, b0);
}

// The row's remaining terms of the block, and its state stored.
template <typename row>
inline void finish_row(row &r, const float *x, const double *cas, std::uint32_t b0, float *out,
                       int *next_j)
{
    while (more(r))
        term(r, cas, b0);
    out[r.i] = r.acc;
    next_j[r.i] = static_cast<int>(r.xj - x);
}

// The block's terms of rows first .. n - 1 (first >= 1), four side by side;
// a function of its own, so that its loop keeps its values in registers.
template <typename row, typename row_at>
void add_rows(const float *x, int n, const double *cas, std::uint32_t b0, int first, float *out,
              int *next_j, row_at at)
{
    int i = first;
    for (; i + 3 < n; i += 4) {
        row a = at(i), b = at(i + 1), c = at(i + 2), d = at(i + 3);
        while (more(a) && more(b) && more(c) && more(d)) {
            term(a, cas, b0);
            term(b, cas, b0);
            term(c, cas, b0);
            term(d, cas, b0);
        }
        while (more(a) && more(b)) {
            term(a, cas, b0);
            term(b, cas, b0);
        }
        while (more(c) && more(d)) {
            term(c, cas, b0);
            term(d, cas, b0);
        }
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

// Marks the table entries of the rows' terms with j <= i (first >= 1).
void mark_by_product(const block &b, const float *x, const float *out, const int *next_j, int first,
                     int n, unsigned char *need)
{
    for (int i = first; i < n; i++) {
        product_row r = product_row_at(b, x, out, next_j, i, n);
        const std::int64_t square = static_cast<std::int64_t>(i) * i - b.m0;
        if (square < r.end)
            r.end = square < 0 ? -1 : static_cast<int>(square);
        for (; r.off <= r.end; r.off += i)
            need[r.off] = 1;
    }
}

void mark_by_angle(const block &b, const float *x, const float *out, const int *next_j, int first,
                   int n, float w, unsigned char *need)
{
    for (int i = first; i < n; i++) {
        angle_row r = angle_row_at(b, x, out, next_j, i, n, w);
        const std::int64_t square = static_cast<std::int64_t>(i) * i;
        if (square < r.end)
            r.end = square;
        for (; r.m <= r.end; r.m += i, r.j += 1.0)
            need[angle_entry(r, b.b0)] = 1;
    }
}

// The marked entries of need[0 .. size) in ascending order into list (which
// has room for one more), the marks cleared; returns their count.  Eight
// marks are read at a time to skip unmarked stretches; within a stretch the
// walk is branch-free, since which entries are marked is close to random.
int gather_marks(unsigned char *need, int size, int *list)
{
    int count = 0;
    for (int k0 = 0; k0 < size; k0 += 8) {
        std::uint64_t v;
        std::memcpy(&v, need + k0, sizeof v);
        if (v == 0)
            continue;
        for (int k = k0; k < k0 + 8; k++) {
            list[count] = k;
            count += need[k];
        }
        std::memset(need + k0, 0, sizeof v);
    }
    return count;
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
    for (int k0 = 0; k0 < count; k0 += BATCH) {
        const int batch = count - k0 < BATCH ? count - k0 : BATCH;
        for (int k = 0; k < batch; k++) {
            const int e = list[k0 + k];
            angles[k] = b.by_angle ? bits_float(b.b0 + static_cast<std::uint32_t>(e))
                                   : static_cast<float>(static_cast<double>(b.m0 + e) * w);
        }
        kernels.dht_cas(angles, angles, batch);
        for (int k = 0; k < batch; k++)
            cas[list[k0 + k]] = angles[k];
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
    const int marks = (table + 7) / 8 * 8;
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
