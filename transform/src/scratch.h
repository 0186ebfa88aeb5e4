// scratch.h - heap scratch for the library's routines: arrays of floats, and
// the arena that lays a call's scratch out in one block, each layout written
// once.
#ifndef VELKOR_SCRATCH_H
#define VELKOR_SCRATCH_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// An array of n floats from the heap, or null when it cannot be had,
// including when n floats would not fit in a size_t (32-bit targets).
// n >= 1; release with std::free.
inline float *scratch_floats(int n)
{
    if (static_cast<std::size_t>(n) > SIZE_MAX / sizeof(float))
        return nullptr;
    return static_cast<float *>(std::malloc(static_cast<std::size_t>(n) * sizeof(float)));
}

// One heap block for a call's scratch.  A path writes its layout once, as a
// function of the arena that takes each region in turn, and runs it twice
// (arena_open): against the empty arena, where the takes only add up the
// sizes (the reservation) and give null, then against the block, where the
// same takes hand out the regions.  Every region starts a multiple of 16
// bytes from the block's start.
struct scratch_arena {
    unsigned char *block; // null while reserving
    std::uint64_t size;   // bytes taken so far: a multiple of 16
    bool too_large;       // the reservation does not fit in a size_t
};

const std::uint64_t ARENA_ALIGN = 16;

// Takes count entries of T: a region of the block, or null while reserving
// (and once the reservation is too large).
template <typename T>
T *arena_take(scratch_arena *a, std::uint64_t count)
{
    const std::uint64_t room = SIZE_MAX - a->size;
    if (a->too_large || count > (room - room % ARENA_ALIGN) / sizeof(T)) {
        a->too_large = true;
        return nullptr;
    }
    T *region = a->block ? reinterpret_cast<T *>(a->block + a->size) : nullptr;
    a->size += (count * sizeof(T) + ARENA_ALIGN - 1) / ARENA_ALIGN * ARENA_ALIGN;
    return region;
}

// A cache line, and the bytes a region needs beyond its own to begin on one
// wherever the heap's 16-byte alignment puts it.
const std::uint64_t ARENA_LINE = 64;
const std::uint64_t ARENA_LINE_SLACK = ARENA_LINE - ARENA_ALIGN;

// arena_take's region, beginning on a cache line: for the long transforms'
// arrays, whose 32-byte vectors would otherwise straddle two lines at every
// other access where the array begins 16 bytes off one (one transform of
// 2^15 entries alone took 385 us so, 208 us on lines).  ARENA_LINE_SLACK
// bytes more than count entries are taken.
template <typename T>
T *arena_take_line(scratch_arena *a, std::uint64_t count)
{
    static_assert(ARENA_ALIGN % sizeof(T) == 0, "the slack a whole number of entries");
    const std::uint64_t extra = ARENA_LINE_SLACK / sizeof(T);
    unsigned char *region = reinterpret_cast<unsigned char *>(
        count > UINT64_MAX - extra ? arena_take<T>(a, UINT64_MAX) : arena_take<T>(a, count + extra));
    if (!region)
        return nullptr;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(region);
    return reinterpret_cast<T *>(region + (ARENA_LINE - at % ARENA_LINE) % ARENA_LINE);
}

// The bytes lay_out reserves for plan, or UINT64_MAX when they do not fit in
// a size_t.
template <typename Layout, typename Plan>
std::uint64_t arena_reservation(const Plan *plan,
                                void (*lay_out)(scratch_arena *, Layout *, const Plan *))
{
    scratch_arena a = {nullptr, 0, false};
    Layout l;
    lay_out(&a, &l, plan);
    return a.too_large ? UINT64_MAX : a.size;
}

// Asks the system to back the whole 2 MiB pages inside a large block with
// 2 MiB pages where it can (Linux with transparent huge pages on request):
// a block of tens of megabytes is otherwise thousands of faults, each
// zeroing one 4 KiB page, and the long transforms' strides then miss the
// address cache on most accesses.  Only the block's own bytes are named;
// elsewhere, or where the system declines, nothing changes.
inline void arena_prefer_large_pages(unsigned char *block, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t page = std::uintptr_t(1) << 21;
    if (size < 2 * page)
        return;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// Reserves what lay_out takes for plan, has the block from the heap, and
// lays it out into *l.  False, with nothing held, when the block cannot be
// had; otherwise release it with arena_release.
template <typename Layout, typename Plan>
bool arena_open(scratch_arena *a, Layout *l, const Plan *plan,
                void (*lay_out)(scratch_arena *, Layout *, const Plan *))
{
    *a = {nullptr, 0, false};
    lay_out(a, l, plan);
    if (a->too_large)
        return false;
    a->block = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(a->size)));
    if (!a->block)
        return false;
    arena_prefer_large_pages(a->block, static_cast<std::size_t>(a->size));
    a->size = 0;
    lay_out(a, l, plan);
    return true;
}

inline void arena_release(scratch_arena *a)
{
    std::free(a->block);
    a->block = nullptr;
}

#endif
