#include "Platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int niceOf(pid_t thread)
{
    errno = 0;
    return getpriority(PRIO_PROCESS, id_t(thread));
}

} // namespace

// Only the worker gives way: the interface thread that started it keeps its
// priority, and the worker's first level stays (pool threads are reused).
TEST(ThreadPriority, LowersOnlyTheCallingThreadAndOnlyOnce)
{
    const int before = niceOf(gettid());
    int worker = 0;
    int afterSecondCall = 0;
    std::thread([&] {
        ThreadPriority::lowerCurrentThread(ThreadPriority::thumbnails);
        worker = niceOf(gettid());
        ThreadPriority::lowerCurrentThread(ThreadPriority::background);
        afterSecondCall = niceOf(gettid());
    }).join();
    EXPECT_EQ(worker, std::max(before, ThreadPriority::thumbnails));
    EXPECT_EQ(afterSecondCall, worker);
    EXPECT_EQ(niceOf(gettid()), before);
    EXPECT_LT(ThreadPriority::thumbnails, ThreadPriority::background);
}
