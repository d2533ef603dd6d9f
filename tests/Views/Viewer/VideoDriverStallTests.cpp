// The video's OpenGL context on a display whose graphics driver never
// loads: its file is a FIFO no writer opens, so the render thread waits in
// the loader for ever. A program of its own: the driver it fails to load
// would stay failed for every later test. Run by tests/with-display.sh.
#include "Utilities/LeftBehind.h"
#include "Views/Viewer/DriverLoadTestSupport.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/MpvSoftwareView.h"

#include <QDir>
#include <QMutex>
#include <QScopeGuard>
#include <QThreadPool>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

class DriverStall : public DriverLoadFixture {};

// Far past every wait of the test: reached only when the interface thread
// itself waited for the load, which the releaser then ends.
constexpr std::chrono::seconds kSafetyNet{150};

// The interface thread's stack, taken in a signal handler when the safety
// net is reached. Printed as module and offset: naming symbols would take
// the loader's lock, which is what the thread may be waiting on.
void* g_frames[64];
std::atomic_int g_frameCount{-1};

void takeFrames(int)
{
    g_frameCount = ::backtrace(g_frames, 64);
}

void printInterfaceStack(pthread_t interfaceThread)
{
    struct sigaction action {};
    action.sa_handler = takeFrames;
    ::sigaction(SIGUSR2, &action, nullptr);
    ::pthread_kill(interfaceThread, SIGUSR2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_frameCount < 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::fprintf(stderr, "The interface thread when the safety net was reached (addr2line -e module offset):\n");
    for (int i = 0; i < g_frameCount; ++i) {
        const auto address = reinterpret_cast<unsigned long>(g_frames[i]);
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            unsigned long start = 0, end = 0, offset = 0;
            char path[512] = "";
            if (std::sscanf(line.c_str(), "%lx-%lx %*s %lx %*s %*s %511s", &start, &end, &offset, path) >= 3
                && address >= start && address < end) {
                std::fprintf(stderr, "  #%d %s +0x%lx\n", i, path, address - start + offset);
                break;
            }
        }
    }
}

} // namespace

// The context that never comes counts as failed once its load has done no
// work for a quiet stretch:
// the view turns to mpv's software frames, the log names the file the load
// waits on, and the interface keeps turning, never waiting for the render
// thread, which is left to itself and goes once its load returns. (The file
// starts only then: mpv's threads, like any, start only once the loader's
// lock is let go; then the clip plays in software.)
TEST_F(DriverStall, AContextThatNeverComesFallsBackToSoftwareFramesNamingTheFile)
{
    ASSERT_NO_FATAL_FAILURE(expectOpenGLDisplay());
    const QString clip = makeClip(20);
    QDir().mkpath(file(QStringLiteral("drivers")));
    const QString driver = file(QStringLiteral("drivers/swrast_dri.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(driver).constData(), 0600), 0);
    // Read by the driver's loader when the first GL context is made.
    qputenv("LIBGL_DRIVERS_PATH", QFile::encodeName(file(QStringLiteral("drivers"))));
    KeptLog log;

    // Made before the stall: a thread started later would wait on the
    // loader's lock too. It lets the load go at the end, or, should the
    // interface thread never get there, shows where it waits and frees it.
    // (backtrace() loads its unwinder on first use: loaded here, before.)
    ::backtrace(g_frames, 1);
    std::atomic_bool release{false};
    std::thread releaser([&, interfaceThread = ::pthread_self()] {
        const auto giveUp = std::chrono::steady_clock::now() + kSafetyNet;
        while (!release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!release)
            printInterfaceStack(interfaceThread);
        const int fd = ::open(QFile::encodeName(driver).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    // Let go and joined however the test ends: a thread still joinable at
    // its end would end the whole program.
    const auto letGo = qScopeGuard([&] {
        release = true;
        if (releaser.joinable())
            releaser.join();
    });

    {
        ShownPlayer player;
        VideoPlaybackState& state = player.state;
        VideoPlayerView& view = player.view;
        ASSERT_NO_FATAL_FAILURE(player.load(clip));
        EXPECT_TRUE(waitUntil([] { return waitsOnAFifo(); }, std::chrono::seconds(20))) << "the driver's load never reached the FIFO";
        // The shared pool's threads were all started before the load and
        // kept: work handed to it (Qt's painting spreads over it too) needs
        // no new thread, which could not start now. All at once, or a
        // started one would simply be reused.
        // (Not waitForDone(): that ends the pool's threads.)
        {
            QThreadPool* pool = QThreadPool::globalInstance();
            const int threads = pool->maxThreadCount();
            auto gate = std::make_shared<std::pair<QMutex, QWaitCondition>>();
            auto arrived = std::make_shared<std::atomic_int>(0);
            auto left = std::make_shared<std::atomic_int>(0);
            for (int i = 0; i < threads; ++i) {
                pool->start([gate, arrived, left, threads] {
                    const QMutexLocker lock(&gate->first);
                    if (++*arrived == threads)
                        gate->second.wakeAll();
                    while (*arrived < threads)
                        gate->second.wait(&gate->first);
                    ++*left;
                });
            }
            EXPECT_TRUE(waitUntil([&] { return *left == threads; }));
        }
        EXPECT_TRUE(waitUntil([&] { return view.softwareView() != nullptr; },
                              MpvRenderWindow::kContextQuiet + std::chrono::seconds(20)))
            << "no software frames after the context's limit";
        EXPECT_EQ(view.renderWindow(), nullptr);
        EXPECT_TRUE(log.kept().filter(driver).size() == 1) << log.kept().join(QLatin1Char('\n')).toStdString();
        // Still in the loader: nothing waited for it.
        EXPECT_TRUE(waitsOnAFifo());
        EXPECT_GE(LeftBehind::count(), 1);
        // Played and paused meanwhile, mpv answers at once: the file waits
        // for the load. (Started on a core that can start no thread, it would
        // keep the core locked, and the interface with it, until then.)
        ASSERT_NE(state.mediaPlayer(), nullptr);
        state.mediaPlayer()->play();
        state.mediaPlayer()->pause();
        EXPECT_TRUE(waitsOnAFifo());
        // mpv starts its threads only once the load lets go of the
        // loader's lock; then the clip plays in software.
        release = true;
        EXPECT_TRUE(waitUntil([&] { return state.isReady() || state.loadFailed(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(state.isReady());
        EXPECT_TRUE(waitUntil([&] { return view.softwareView()->hasRenderContext(); }));
    }
    release = true;
    releaser.join();
    EXPECT_TRUE(waitUntil([] { return LeftBehind::count() == 0; }));
    qunsetenv("LIBGL_DRIVERS_PATH");
}
