// fuzz_alloc.h - control of the heap for the fuzz targets and the checks
// built on them.  The programs are linked with --wrap for malloc, calloc,
// realloc and free, so every call from the objects linked into them (the
// copies of the library and the viewer, the harness) passes through here;
// the C and C++ run-times' own calls do not.
//
// While watching, the calls are counted, a chosen one fails, blocks larger
// than FUZZ_ALLOC_LIMIT fail as on a machine with little memory, and the
// blocks still held are tracked.
#ifndef VELKOR_FUZZ_ALLOC_H
#define VELKOR_FUZZ_ALLOC_H

#include <cstddef>

// Largest block handed out while watching: 64 MiB, 16 Mi samples.
constexpr std::size_t FUZZ_ALLOC_LIMIT = std::size_t(64) << 20;

struct fuzz_alloc_report {
    int calls;     // allocations asked for while watching
    int failures;  // of these, the ones refused
    int held;      // blocks obtained while watching and not yet released
};

// Starts watching, with nothing held.
void fuzz_alloc_watch(void);
// The k-th allocation from now on fails (k >= 1); 0 fails none.
void fuzz_alloc_fail_at(int k);
// What has happened since watching started; watching goes on.
fuzz_alloc_report fuzz_alloc_state(void);
// Stops watching; blocks still held are no longer tracked.
void fuzz_alloc_stop(void);
// While paused (a harness's own reference computations), allocations are
// neither counted nor failed nor tracked.
void fuzz_alloc_pause(bool paused);

#endif
