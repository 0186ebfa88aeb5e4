// alloc_watch.h - control of the test executable's own malloc, calloc,
// realloc and free, which the shared library's calls reach: count the
// allocations made while armed, make the k-th fail, and track the blocks
// still held and the most bytes held at once.
#ifndef VELKOR_ALLOC_WATCH_H
#define VELKOR_ALLOC_WATCH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Nonzero when the allocator is replaced in this build (glibc, no sanitizer).
int alloc_watch_available(void);

// Starts counting; the fail_at-th allocation from now on fails (0: none).
void alloc_watch_arm(int fail_at);

// Stops counting and gives the allocations seen and the blocks obtained
// since arming that were not released.
void alloc_watch_disarm(int *calls, int *held);

// The most bytes of blocks obtained since the last arming that were held at
// once (blocks of a realloc counted at their new size).
size_t alloc_watch_peak(void);

#ifdef __cplusplus
}
#endif

#endif
