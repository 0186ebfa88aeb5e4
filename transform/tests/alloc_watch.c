/* alloc_watch.c - a malloc family for the test executable that forwards to
 * glibc and, while armed, counts the calls, fails a chosen one and tracks the
 * blocks still held and the most bytes held at once.  Symbols defined in the executable take precedence over
 * the C library's for every shared object, the transform library included.
 * Not built into sanitizer builds, whose run-time owns the allocator. */
#include "alloc_watch.h"

#include <stddef.h>
#include <stdlib.h>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#    define WATCH_SANITIZED 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define WATCH_SANITIZED 1
#endif

#if defined(__GLIBC__) && !defined(WATCH_SANITIZED)

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);

enum { MAX_HELD = 64 };

static struct {
    int armed;
    int calls;
    int fail_at;
    int overflow;
    void *held[MAX_HELD];
    size_t held_size[MAX_HELD];
    size_t bytes;      /* held now */
    size_t peak_bytes; /* most held at once since arming */
} watch;

/* Counts one allocation; nonzero when it is the one to fail. */
static int counted_call_fails(void)
{
    if (!watch.armed)
        return 0;
    watch.calls++;
    return watch.calls == watch.fail_at;
}

static void hold(void *block, size_t size)
{
    if (!watch.armed || !block)
        return;
    for (int k = 0; k < MAX_HELD; k++)
        if (!watch.held[k]) {
            watch.held[k] = block;
            watch.held_size[k] = size;
            watch.bytes += size;
            if (watch.bytes > watch.peak_bytes)
                watch.peak_bytes = watch.bytes;
            return;
        }
    watch.overflow = 1;
}

static void release(void *block)
{
    if (!watch.armed || !block)
        return;
    for (int k = 0; k < MAX_HELD; k++)
        if (watch.held[k] == block) {
            watch.held[k] = NULL;
            watch.bytes -= watch.held_size[k];
        }
}

void *malloc(size_t size)
{
    if (counted_call_fails())
        return NULL;
    void *block = __libc_malloc(size);
    hold(block, size);
    return block;
}

void *calloc(size_t count, size_t size)
{
    if (counted_call_fails())
        return NULL;
    void *block = __libc_calloc(count, size);
    hold(block, count * size);
    return block;
}

void *realloc(void *old, size_t size)
{
    if (counted_call_fails())
        return NULL;
    void *block = __libc_realloc(old, size);
    if (block) {
        release(old);
        hold(block, size);
    }
    return block;
}

void free(void *block)
{
    release(block);
    __libc_free(block);
}

int alloc_watch_available(void)
{
    return 1;
}

void alloc_watch_arm(int fail_at)
{
    for (int k = 0; k < MAX_HELD; k++)
        watch.held[k] = NULL;
    watch.calls = 0;
    watch.fail_at = fail_at;
    watch.overflow = 0;
    watch.bytes = 0;
    watch.peak_bytes = 0;
    watch.armed = 1;
}

void alloc_watch_disarm(int *calls, int *held)
{
    watch.armed = 0;
    int n = watch.overflow ? MAX_HELD + 1 : 0;
    for (int k = 0; k < MAX_HELD; k++)
        if (watch.held[k])
            n++;
    *calls = watch.calls;
    *held = n;
}

size_t alloc_watch_peak(void)
{
    return watch.peak_bytes;
}

#else

int alloc_watch_available(void)
{
    return 0;
}

void alloc_watch_arm(int fail_at)
{
    (void)fail_at;
}

void alloc_watch_disarm(int *calls, int *held)
{
    *calls = 0;
    *held = 0;
}

size_t alloc_watch_peak(void)
{
    return 0;
}

#endif
