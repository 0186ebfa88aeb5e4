// alloc_watch.cpp - the wrapped allocation functions: counts, chosen failures
// and the blocks held while watching (see alloc_watch.h).
#include "alloc_watch.h"

#include <cstdint>

extern "C" void *__real_malloc(std::size_t size);
extern "C" void *__real_calloc(std::size_t count, std::size_t size);
extern "C" void *__real_realloc(void *block, std::size_t size);
extern "C" void __real_free(void *block);

namespace {

// More blocks than the viewer and the library ever hold at once.
constexpr int MAX_HELD = 64;

struct watch_state {
    bool on;
    bool paused;
    int calls;
    int failures;
    int fail_at;  // calls count at which the next failure falls, 0: none
    int overflow; // blocks that found no slot: counted as held for good
    void *held[MAX_HELD];
    std::size_t held_size[MAX_HELD];
    std::size_t bytes;      // held now
    std::size_t peak_bytes; // most held at once
};

watch_state watch;

void hold(void *block, std::size_t size)
{
    for (int k = 0; k < MAX_HELD; k++)
        if (!watch.held[k]) {
            watch.held[k] = block;
            watch.held_size[k] = size;
            watch.bytes += size;
            if (watch.bytes > watch.peak_bytes)
                watch.peak_bytes = watch.bytes;
            return;
        }
    watch.overflow++;
}

void release(void *block)
{
    for (int k = 0; k < MAX_HELD; k++)
        if (watch.held[k] == block) {
            watch.held[k] = nullptr;
            watch.bytes -= watch.held_size[k];
        }
}

// Counts one allocation of `size` bytes while watching; true when it is to
// fail.
bool refused(std::size_t size)
{
    watch.calls++;
    if (watch.calls == watch.fail_at || size > ALLOC_WATCH_LIMIT) {
        watch.failures++;
        return true;
    }
    return false;
}

} // namespace

extern "C" void *__wrap_malloc(std::size_t size)
{
    if (!watch.on || watch.paused)
        return __real_malloc(size);
    if (refused(size))
        return nullptr;
    void *block = __real_malloc(size);
    if (block)
        hold(block, size);
    return block;
}

extern "C" void *__wrap_calloc(std::size_t count, std::size_t size)
{
    if (!watch.on || watch.paused)
        return __real_calloc(count, size);
    if (count && size > SIZE_MAX / count)
        return nullptr;
    if (refused(count * size))
        return nullptr;
    void *block = __real_calloc(count, size);
    if (block)
        hold(block, count * size);
    return block;
}

// A refused reallocation leaves the old block held, as realloc does.
extern "C" void *__wrap_realloc(void *old, std::size_t size)
{
    if (!watch.on || watch.paused)
        return __real_realloc(old, size);
    if (refused(size))
        return nullptr;
    void *block = __real_realloc(old, size);
    if (block) {
        if (old)
            release(old);
        hold(block, size);
    }
    return block;
}

extern "C" void __wrap_free(void *block)
{
    if (watch.on && block)
        release(block);
    __real_free(block);
}

void alloc_watch_start(void)
{
    watch = watch_state();
    watch.on = true;
}

void alloc_watch_fail_at(int k)
{
    watch.fail_at = k > 0 ? watch.calls + k : 0;
}

alloc_watch_report alloc_watch_state(void)
{
    int held = watch.overflow;
    for (void *slot : watch.held)
        held += slot != nullptr;
    return {watch.calls, watch.failures, held, watch.peak_bytes};
}

void alloc_watch_stop(void)
{
    watch.on = false;
}

void alloc_watch_pause(bool paused)
{
    watch.paused = paused;
}
