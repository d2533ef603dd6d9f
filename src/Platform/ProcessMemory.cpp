#include "Platform/ProcessMemory.h"

#include <malloc.h>

#include <mutex>

namespace ProcessMemory {

namespace {

constexpr int kMapThresholdBytes = 1024 * 1024;
constexpr int kMaxHeaps = 4;

} // namespace

void configure()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A fixed threshold also stops glibc from raising it (and the trim
        // threshold with it) as large blocks are freed.
        mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
        mallopt(M_ARENA_MAX, kMaxHeaps);
    });
}

void releaseFreePages()
{
    malloc_trim(0);
}

} // namespace ProcessMemory
