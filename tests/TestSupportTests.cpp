#include "TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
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

namespace {
bool s_bound = true;
}

// Without a temporary folder to probe in, the probe fails the test that asks
// instead of reporting that permissions bind.
TEST(PermissionProbe, FailsWhenItCannotProbe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the temporary folder should be.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    EXPECT_NONFATAL_FAILURE(s_bound = permissionsBind(), "cannot be probed");
    if (wasSet)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
    EXPECT_FALSE(s_bound);
    EXPECT_TRUE(permissionsBind());
}
