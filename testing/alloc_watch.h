// alloc_watch.h - the heap watcher of the tests and the fuzz targets.  A
// program that links the velkor_alloc_watch target is linked with --wrap for
// malloc, calloc, realloc and free, so every call from the objects linked
// into it (static copies of the library and the viewer, the harness) passes
// through here; the C and C++ run-times' own calls and those of shared
// libraries do not.  The wrap is the linker's, so it works under the
// sanitizers too, whose run-time owns the allocator.
//
// While watching, the calls are counted, a chosen one fails, blocks larger
// than ALLOC_WATCH_LIMIT fail as on a machine with little memory, and the
// blocks still held, and the most bytes held at once, are tracked.
#ifndef VELKOR_ALLOC_WATCH_H
#define VELKOR_ALLOC_WATCH_H

#include <cstddef>

// Largest block handed out while watching: 64 MiB, 16 Mi samples.
constexpr std::size_t ALLOC_WATCH_LIMIT = std::size_t(64) << 20;

struct alloc_watch_report {
    int calls;              // allocations asked for while watching
    int failures;           // of these, the ones refused
    int held;               // blocks obtained while watching and not yet released
    std::size_t peak_bytes; // most bytes of such blocks held at once
};

// Starts watching, with nothing held.
void alloc_watch_start(void);
// The k-th allocation from now on fails (k >= 1); 0 fails none.
void alloc_watch_fail_at(int k);
// What has happened since watching started; watching goes on.
alloc_watch_report alloc_watch_state(void);
// Stops watching; blocks still held are no longer tracked.
void alloc_watch_stop(void);
// While paused (a harness's own reference computations), allocations are
// neither counted nor failed nor tracked.
void alloc_watch_pause(bool paused);

#endif
