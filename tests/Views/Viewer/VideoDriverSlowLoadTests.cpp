// The video's OpenGL context on a display whose graphics driver loads slowly
// but works all the while (a cold disk, a machine busy many times over). The
// program stands in for the driver's load: its own dlopen (exported, so the
// GL library's call reaches it) computes for a while before loading the
// driver as usual. A program of its own: the driver stays loaded for every
// later test. Run by tests/with-display.sh.
#include "Views/Viewer/DriverLoadTestSupport.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/MpvSoftwareView.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

std::atomic<std::chrono::milliseconds::rep> g_slowFor{0};
QMutex g_mutex;
QStringList g_slowThreads; // the threads that met the slow load, by name

} // namespace

extern "C" void* dlopen(const char* file, int mode)
{
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strstr(file, "_dri.so") && g_slowFor > 0) {
        char name[32] = "";
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        {
            const QMutexLocker lock(&g_mutex);
            g_slowThreads << QString::fromLatin1(name);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_slowFor.load());
        volatile unsigned long long sum = 0;
        while (std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < 10000; ++i)
                sum = sum + unsigned(i);
        }
    }
    return real(file, mode);
}

namespace {
class DriverSlowLoad : public DriverLoadFixture {};
} // namespace

// A load that works for three times the quiet stretch that gives up a
// stalled one is waited for: the context is made on the render thread and
// the clip is drawn through OpenGL, with nothing drawn in software and
// nothing said in the log.
TEST_F(DriverSlowLoad, ALoadThatWorksIsWaitedForPastTheQuietStretch)
{
    ASSERT_NO_FATAL_FAILURE(expectOpenGLDisplay());
    const QString clip = makeClip(4);
    constexpr std::chrono::milliseconds quiet = 1s;
    MpvRenderWindow::setContextLimits(quiet, MpvRenderWindow::kContextCeiling);
    g_slowFor = (3 * quiet).count();
    {
        KeptLog log;
        ShownPlayer player;
        VideoPlayerView& view = player.view;
        ASSERT_NO_FATAL_FAILURE(player.load(clip));
        ASSERT_TRUE(waitUntil([&] {
            return (view.renderWindow() && view.renderWindow()->hasRenderContext()) || view.softwareView();
        }, 2 * MpvRenderWindow::kContextCeiling));
        EXPECT_EQ(view.softwareView(), nullptr);
        ASSERT_NE(view.renderWindow(), nullptr);
        EXPECT_TRUE(view.renderWindow()->hasRenderContext());
        const QMutexLocker lock(&g_mutex);
        EXPECT_TRUE(g_slowThreads.contains(QStringLiteral("video-render"))) << g_slowThreads.join(u',').toStdString();
        EXPECT_TRUE(log.kept().filter(QStringLiteral("drawn in software")).isEmpty())
            << log.kept().join(u'\n').toStdString();
    }
    g_slowFor = 0;
    MpvRenderWindow::setContextLimits(MpvRenderWindow::kContextQuiet, MpvRenderWindow::kContextCeiling);
}
