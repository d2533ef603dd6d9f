#include "Platform/ProcessMemory.h"

#include <malloc.h>

#include <mutex>

namespace ProcessMemory {

namespace {

constexpr int kMapThresholdBytes = 1024 * 1024;
constexpr int kMaxHeaps = 4;
// glibc's default, which configure() leaves in place.
constexpr int kTrimThresholdBytes = 128 * 1024;
// A maximised window at ratio 2 on a 3840 × 2160 screen is 32 MiB; some
// glibc builds refuse a threshold above 32 MiB.
constexpr int kHeldMapThresholdBytes = 64 * 1024 * 1024;
constexpr int kHeldMapThresholdFallbackBytes = 32 * 1024 * 1024;
// Two such surfaces freed at the top of the main heap stay there rather
// than going back to the system at once.
constexpr int kHeldTrimThresholdBytes = 64 * 1024 * 1024;

std::mutex holdMutex;
int holds = 0;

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

void holdLargeBlocks()
{
    configure();
    const std::lock_guard lock(holdMutex);
    if (holds++ > 0)
        return;
    if (mallopt(M_MMAP_THRESHOLD, kHeldMapThresholdBytes) == 0)
        mallopt(M_MMAP_THRESHOLD, kHeldMapThresholdFallbackBytes);
    mallopt(M_TRIM_THRESHOLD, kHeldTrimThresholdBytes);
}

void releaseLargeBlocks()
{
    const std::lock_guard lock(holdMutex);
    if (holds == 0 || --holds > 0)
        return;
    mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    malloc_trim(0);
}

bool holdsLargeBlocks()
{
    const std::lock_guard lock(holdMutex);
    return holds > 0;
}

} // namespace ProcessMemory
