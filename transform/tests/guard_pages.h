// guard_pages.h - arrays placed right against inaccessible pages (POSIX):
// a call that reads or writes outside its N elements faults, and fails the
// test that made it.
#ifndef VELKOR_GUARD_PAGES_H
#define VELKOR_GUARD_PAGES_H

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

// A mapping with an inaccessible page on either side of an accessible span.
struct guarded {
    char *base;
    std::size_t len;
    std::size_t page;
};

inline guarded guard_map(int n)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 0) * sizeof(float);
    const std::size_t span = (bytes + page - 1) / page * page;
    const std::size_t len = span + 2 * page;
    void *m = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(m, MAP_FAILED);
    char *base = static_cast<char *>(m);
    EXPECT_EQ(mprotect(base, page, PROT_NONE), 0);
    EXPECT_EQ(mprotect(base + len - page, page, PROT_NONE), 0);
    return {base, len, page};
}

inline void guard_unmap(guarded g)
{
    munmap(g.base, g.len);
}

// n floats ending at the upper inaccessible page (at_end) or starting right
// after the lower one; for n = 0 the pointer is the inaccessible page itself.
inline float *guard_place(guarded g, int n, bool at_end)
{
    if (n <= 0)
        return reinterpret_cast<float *>(g.base + g.len - g.page);
    if (at_end)
        return reinterpret_cast<float *>(g.base + g.len - g.page) - n;
    return reinterpret_cast<float *>(g.base + g.page);
}

// Three guarded arrays of n floats, filled with v0, v1, v2 (a pattern that
// shows any write).
struct three {
    guarded g[3];
    float *p[3];
};

inline three place_three(int n, bool at_end, const std::vector<float> *v)
{
    three t;
    for (int a = 0; a < 3; a++) {
        t.g[a] = guard_map(n);
        t.p[a] = guard_place(t.g[a], n, at_end);
        for (int k = 0; k < n; k++)
            t.p[a][k] = v[a][k];
    }
    return t;
}

inline void release_three(three t)
{
    for (const guarded &g : t.g)
        guard_unmap(g);
}

#endif
