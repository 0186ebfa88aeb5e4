// dht_sweep.cpp - the direct transform with each distinct term value taken
// once: the angle of term (i, j) is f((i w) j), and since i w is exact
// (i < 2^29) that product is the one rounding of w i j, so the angle, its
// sine and cosine depend on m = i j alone.  About a quarter of the N^2
// products are distinct.
//
// The products are swept in ascending blocks of BLOCK values of m.  In each
// block every row takes its terms in ascending j, as the plain rows do, and
// a row's terms in later blocks have larger j, so every running sum adds the
// same terms in the same order; only the sines and cosines are shared.
//
// Rows below DHT_BUCKET_FROM are visited in every block until they are done
// (those below BLOCK have a term in each), in ascending order, two side by
// side.  Rows from DHT_BUCKET_FROM on have a term in at most one block in four:
// each waits in the bucket of the block of its next product, so the sweep's
// cost stays in proportion to the N^2 terms however many blocks there are
// (visiting every row in every block would cost N^3 / BLOCK).  A row's next
// product lies at most i past the block's end, so a ring of N / BLOCK + 3
// buckets serves.  A row bucketed below BLOCK simply takes all its terms of
// the block on its one visit, so the split point changes no result.
//
// Memory: besides the caller's result array, one scratch block of 4 N
// bytes (the visited rows' next terms and the bucketed rows' links) +
// 4 (N / BLOCK + 3) bytes (the bucket heads) + 13 BLOCK + 4 bytes (the term
// values, the list of new products and their marks): 4 N + about 104 KB.
#include "drivers.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Values of m per block.
const int BLOCK = 8192;

// Angles turned into term values per batch (a stack buffer).
const int BATCH = 256;

// No row in a bucket.
const int NO_ROW = -1;

// sin t + cos t of the angles t of the count values m0 + list[k] into
// cas[list[k]].
void block_values(std::int64_t m0, float w, const int *list, int count, double *cas,
                  const kernel_set &kernels)
{
    double angles[BATCH];
    for (int k0 = 0; k0 < count; k0 += BATCH) {
        const int batch = count - k0 < BATCH ? count - k0 : BATCH;
        for (int k = 0; k < batch; k++) {
            const double m = static_cast<double>(m0 + list[k0 + k]);
            angles[k] = static_cast<float>(m * w);
        }
        kernels.dht_cas(angles, angles, batch);
        for (int k = 0; k < batch; k++)
            cas[list[k0 + k]] = angles[k];
    }
}

// A row's running sum, its next term j and that term's m = i j.
struct row_state {
    float acc;
    int j;
    int i;
    std::int64_t m;
};

inline bool has_term(const row_state &r, int n, std::int64_t m1)
{
    return r.j < n && r.m <= m1;
}

// acc = f(t + acc) with t = (sin + cos) x[j], then on to the next j.
inline void add_term(row_state &r, const float *x, const double *cas, std::int64_t m0)
{
    const double t = cas[r.m - m0] * static_cast<double>(x[r.j]);
    r.acc = static_cast<float>(t + r.acc);
    r.j++;
    r.m += r.i;
}

row_state row_at(const float *out, int i, int j)
{
    return {out[i], j, i, static_cast<std::int64_t>(i) * j};
}

// The first j with i j >= m0 (i >= 1 where m0 > 0): the quotient in double, which is
// within one of the true one, then corrected with exact products (a double
// division pipelines; an integer one does not).
int first_multiple(std::int64_t m0, int i)
{
    if (m0 == 0)
        return 0; // also for row 0, whose products are all 0
    std::int64_t j = static_cast<std::int64_t>(static_cast<double>(m0) / i);
    while (j * i < m0)
        j++;
    while (j > 0 && (j - 1) * i >= m0)
        j--;
    return static_cast<int>(j);
}

// The block's terms of rows a and b side by side, so that one running sum's
// latency hides behind the other's; the rows are locals of the caller, kept
// in registers.
inline void add_pair(row_state &a, row_state &b, const float *x, const double *cas, int n,
                     std::int64_t m0, std::int64_t m1)
{
    while (has_term(a, n, m1) && has_term(b, n, m1)) {
        add_term(a, x, cas, m0);
        add_term(b, x, cas, m0);
    }
    while (has_term(a, n, m1))
        add_term(a, x, cas, m0);
    while (has_term(b, n, m1))
        add_term(b, x, cas, m0);
}

// The block's terms of the small rows first_row .. small_rows - 1, two
// side by side; a function of its own, so that its loop keeps its values in
// registers.
void add_small_rows(const float *x, int n, const double *cas, std::int64_t m0, std::int64_t m1,
                    int first_row, int small_rows, float *out, int *next_j)
{
    int i = first_row;
    for (; i + 1 < small_rows; i += 2) {
        row_state a = row_at(out, i, next_j[i]);
        row_state b = row_at(out, i + 1, next_j[i + 1]);
        add_pair(a, b, x, cas, n, m0, m1);
        out[i] = a.acc;
        next_j[i] = a.j;
        out[i + 1] = b.acc;
        next_j[i + 1] = b.j;
    }
    if (i < small_rows) {
        row_state a = row_at(out, i, next_j[i]);
        while (has_term(a, n, m1))
            add_term(a, x, cas, m0);
        out[i] = a.acc;
        next_j[i] = a.j;
    }
}

// Lists the distinct m of the block [m0, m1] among the terms of the small
// rows first_row .. small_rows - 1 (next terms in next_j) and of the
// bucketed rows from first_big on (linked by link, indexed from small_rows);
// returns their count.  Branch-free: which are new is close to random.  A
// function of its own, so that its loop keeps its pointers in registers.
int list_block(const int *next_j, int first_row, int small_rows, const int *link, int first_big,
               int n, std::int64_t m0, std::int64_t m1, unsigned char *need, int *list)
{
    std::memset(need, 0, BLOCK);
    int count = 0;
    for (int i = first_row; i < small_rows; i++) {
        std::int64_t m = static_cast<std::int64_t>(i) * next_j[i];
        for (int j = next_j[i]; j < n && m <= m1; j++, m += i) {
            const int off = static_cast<int>(m - m0);
            list[count] = off;
            count += 1 - need[off];
            need[off] = 1;
        }
    }
    for (int i = first_big; i != NO_ROW; i = link[i - small_rows]) {
        int j = first_multiple(m0, i);
        for (std::int64_t m = static_cast<std::int64_t>(i) * j; j < n && m <= m1; j++, m += i) {
            const int off = static_cast<int>(m - m0);
            list[count] = off;
            count += 1 - need[off];
            need[off] = 1;
        }
    }
    return count;
}

} // namespace

void dht_cas_portable(const double *t, double *cas, int count)
{
    for (int k = 0; k < count; k++)
        cas[k] = std::sin(t[k]) + std::cos(t[k]);
}

bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind, int bucket_from)
{
    const kernel_set &kernels = kernels_of(kind);
    const std::int64_t last = static_cast<std::int64_t>(n - 1) * (n - 1);
    const int from = bucket_from > 0 ? bucket_from : 0;
    const int small_rows = n < from ? n : from;   // rows 0 .. small_rows - 1
    const int big_rows = n - small_rows;          // rows small_rows .. n - 1
    const int ring = (n > 0 ? n : 0) / BLOCK + 3; // at least 3, as the compiler can see
    const std::size_t bytes = sizeof(double) * BLOCK +
                              sizeof(int) * (static_cast<std::size_t>(BLOCK) + 1 + n + ring) +
                              BLOCK;
    void *scratch = std::malloc(bytes);
    if (!scratch)
        return false;
    double *cas = static_cast<double *>(scratch);
    // The list takes one entry past the last product, written but not
    // counted once all BLOCK are listed.
    int *list = reinterpret_cast<int *>(cas + BLOCK);
    int *next_j = list + BLOCK + 1;  // of the small rows
    int *link = next_j + small_rows; // link[i - small_rows]: the next row in i's bucket
    int *head = link + big_rows;
    unsigned char *need = reinterpret_cast<unsigned char *>(head + ring);

    // Every row starts in the first block (its term j = 0 has m = 0).
    for (int i = 0; i < n; i++)
        out[i] = 0.0f;
    for (int i = 0; i < small_rows; i++)
        next_j[i] = 0;
    for (int s = 0; s < ring; s++)
        head[s] = NO_ROW;
    for (int i = n - 1; i >= small_rows; i--) {
        link[i - small_rows] = head[0];
        head[0] = i;
    }
    int first_row = 0; // small rows below have all their terms
    std::int64_t block = 0;
    int slot = 0; // block modulo ring
    for (std::int64_t m0 = 0; m0 <= last;
         m0 += BLOCK, block++, slot = slot + 1 == ring ? 0 : slot + 1) {
        const std::int64_t m1 = m0 + BLOCK - 1;
        const int first_big = head[slot];
        head[slot] = NO_ROW;

        const int count =
            list_block(next_j, first_row, small_rows, link, first_big, n, m0, m1, need, list);
        block_values(m0, w, list, count, cas, kernels);

        add_small_rows(x, n, cas, m0, m1, first_row, small_rows, out, next_j);
        while (first_row < small_rows && next_j[first_row] == n)
            first_row++;
        // A bucketed row has (from DHT_BUCKET_FROM on) one term here, and its
        // running sum's next term lies blocks later: no latency to hide.
        for (int i = first_big; i != NO_ROW;) {
            row_state r = row_at(out, i, first_multiple(m0, i));
            const int next = link[i - small_rows];
            while (has_term(r, n, m1))
                add_term(r, x, cas, m0);
            out[i] = r.acc;
            // On to the bucket of its next product, if it has one.
            if (r.j < n) {
                // ring slots ahead: fewer than ring, so no division needed.
                int to = slot + static_cast<int>(r.m / BLOCK - block);
                if (to >= ring)
                    to -= ring;
                link[i - small_rows] = head[to];
                head[to] = i;
            }
            i = next;
        }
    }
    std::free(scratch);
    return true;
}
