#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <time.h>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

qint64 threadCpuMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

// The meter leaves out only waiting for a processor: work and blocking on
// the loop's thread count in full, however busy the machine.
TEST(StallMeter, CountsWorkAndBlockingOnTheLoopsThread)
{
    const struct {
        const char* what;
        std::function<void()> stall;
    } cases[] = {
        {"blocked", [] { QThread::msleep(120); }},
        {"working", [] {
             const qint64 start = threadCpuMilliseconds();
             while (threadCpuMilliseconds() - start < 120) {
             }
         }},
    };
    for (const auto& c : cases) {
        StallMeter meter;
        bool done = false;
        QTimer::singleShot(20, [&] {
            c.stall();
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        waitUntil([] { return false; }, 20ms);
        EXPECT_GE(meter.worstMilliseconds(), 110) << c.what;
    }
}
