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
#include "dht_kernels.h"
#include "kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Values of m per block.
const int BLOCK = 8192;

// sin t + cos t of the angles t of the count values m0 + list[k] into
// cas[list[k]]; angles is scratch of BLOCK entries.
void block_values(std::int64_t m0, float w, const int *list, int count, double *angles, double *cas,
                  const kernel_set &kernels)
{
    for (int k = 0; k < count; k++) {
        const double m = static_cast<double>(m0 + list[k]);
        angles[k] = static_cast<float>(m * w);
    }
    kernels.dht_cas(angles, angles, count);
    for (int k = 0; k < count; k++)
        cas[list[k]] = angles[k];
}

// A row's running sum and its next term j, m = i j.
struct row_state {
    float acc;
    int j;
    std::int64_t m;
    int i;
};

// acc = f(t + acc) with t = (sin + cos) x[j], then on to the next j.
inline void add_term(row_state &r, const float *x, const double *cas, std::int64_t m0)
{
    const double t = cas[r.m - m0] * static_cast<double>(x[r.j]);
    r.acc = static_cast<float>(t + r.acc);
    r.j++;
    r.m += r.i;
}

} // namespace

void dht_cas_portable(const double *t, double *cas, int count)
{
    for (int k = 0; k < count; k++)
        cas[k] = std::sin(t[k]) + std::cos(t[k]);
}

bool dht_sweep(const float *x, int n, float w, float *out, simd_kind kind)
{
    const std::size_t bytes = sizeof(int) * static_cast<std::size_t>(n) +
                              (2 * sizeof(double) + sizeof(int) + 1) * static_cast<std::size_t>(BLOCK);
    void *scratch = std::malloc(bytes);
    if (!scratch)
        return false;
    double *cas = static_cast<double *>(scratch);
    double *angles = cas + BLOCK;
    int *list = reinterpret_cast<int *>(angles + BLOCK);
    int *next_j = list + BLOCK;
    unsigned char *need = reinterpret_cast<unsigned char *>(next_j + n);

    for (int i = 0; i < n; i++) {
        next_j[i] = 0;
        out[i] = 0.0f;
    }
    const std::int64_t last = static_cast<std::int64_t>(n - 1) * (n - 1);
    int first_row = 0; // rows below have all their terms
    for (std::int64_t m0 = 0; m0 <= last; m0 += BLOCK) {
        const std::int64_t m1 = m0 + BLOCK - 1;
        // Every row's term j = 0 (m = 0) lies in the first block; after it a
        // row i's next term has m >= i, so rows i > m1 have none here.
        const int top_row = m0 == 0 || m1 >= n - 1 ? n - 1 : static_cast<int>(m1);
        // The distinct m of the block's terms, listed as they are first met
        // (without a branch: which are new is close to random).
        std::memset(need, 0, BLOCK);
        int count = 0;
        for (int i = first_row; i <= top_row; i++) {
            std::int64_t m = static_cast<std::int64_t>(i) * next_j[i];
            for (int j = next_j[i]; j < n && m <= m1; j++, m += i) {
                const int off = static_cast<int>(m - m0);
                list[count] = off;
                count += 1 - need[off];
                need[off] = 1;
            }
        }
        block_values(m0, w, list, count, angles, cas, kernels_of(kind));
        // Two rows side by side, so that one running sum's latency hides
        // behind the other's.
        int i = first_row;
        for (; i + 1 <= top_row; i += 2) {
            row_state a = {out[i], next_j[i], static_cast<std::int64_t>(i) * next_j[i], i};
            row_state b = {out[i + 1], next_j[i + 1], static_cast<std::int64_t>(i + 1) * next_j[i + 1], i + 1};
            while (a.j < n && a.m <= m1 && b.j < n && b.m <= m1) {
                add_term(a, x, cas, m0);
                add_term(b, x, cas, m0);
            }
            while (a.j < n && a.m <= m1)
                add_term(a, x, cas, m0);
            while (b.j < n && b.m <= m1)
                add_term(b, x, cas, m0);
            out[i] = a.acc;
            next_j[i] = a.j;
            out[i + 1] = b.acc;
            next_j[i + 1] = b.j;
        }
        for (; i <= top_row; i++) {
            row_state a = {out[i], next_j[i], static_cast<std::int64_t>(i) * next_j[i], i};
            while (a.j < n && a.m <= m1)
                add_term(a, x, cas, m0);
            out[i] = a.acc;
            next_j[i] = a.j;
        }
        while (first_row < n && next_j[first_row] == n)
            first_row++;
    }
    std::free(scratch);
    return true;
}
