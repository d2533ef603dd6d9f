// The video's OpenGL context on a display whose graphics driver never
// loads: its file is a FIFO no writer opens, so the render thread waits in
// the loader for ever. A program of its own: the driver it fails to load
// would stay failed for every later test. Run by tests/with-display.sh.
#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoFixture.h"
#include "Utilities/LeftBehind.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/MpvSoftwareView.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

QMutex g_logMutex;
QStringList g_logged;
QtMessageHandler g_previous = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        const QMutexLocker lock(&g_logMutex);
        g_logged << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

class DriverStall : public VideoFixture {};

} // namespace

// The context that never comes counts as failed once its limit has passed:
// the view turns to mpv's software frames, the log names the file the load
// waits on, and the interface keeps turning, never waiting for the render
// thread, which is left to itself and goes once its load returns. (Nothing
// plays meanwhile: mpv's threads, like any, start only once the loader's
// lock is let go; then the clip plays in software.)
TEST_F(DriverStall, AContextThatNeverComesFallsBackToSoftwareFramesNamingTheFile)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through tests/with-display.sh";
    ASSERT_TRUE(VideoPlayerView::usesOpenGL());
    const QString clip = makeVideo(QStringLiteral("clip.mp4"), 20, {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                                   QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    QDir().mkpath(file(QStringLiteral("drivers")));
    const QString driver = file(QStringLiteral("drivers/swrast_dri.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(driver).constData(), 0600), 0);
    // Read by the driver's loader when the first GL context is made.
    qputenv("LIBGL_DRIVERS_PATH", QFile::encodeName(file(QStringLiteral("drivers"))));
    g_previous = qInstallMessageHandler(keepMessage);

    // Made before the stall: a thread started later would wait on the
    // loader's lock too. It lets the load go at the end, or when the test
    // fails to get there.
    std::atomic_bool release{false};
    std::thread releaser([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int fd = ::open(QFile::encodeName(driver).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });

    {
        VideoPlaybackState state([] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
        VideoPlayerView view(state);
        view.resize(480, 360);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        state.load(clip);
        EXPECT_TRUE(waitUntil([] { return waitsOnAFifo(); }, std::chrono::seconds(20))) << "the driver's load never reached the FIFO";
        EXPECT_TRUE(waitUntil([&] { return view.softwareView() != nullptr; },
                              MpvRenderWindow::kContextLimit + std::chrono::seconds(20)))
            << "no software frames after the context's limit";
        EXPECT_EQ(view.renderWindow(), nullptr);
        {
            const QMutexLocker lock(&g_logMutex);
            EXPECT_TRUE(g_logged.filter(driver).size() == 1) << g_logged.join(QLatin1Char('\n')).toStdString();
        }
        // Still in the loader: nothing waited for it.
        EXPECT_TRUE(waitsOnAFifo());
        EXPECT_GE(LeftBehind::count(), 1);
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
    qInstallMessageHandler(g_previous);
    qunsetenv("LIBGL_DRIVERS_PATH");
}
