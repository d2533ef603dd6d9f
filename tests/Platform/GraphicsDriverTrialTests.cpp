// The graphics driver tried in a process of its own before the video's
// OpenGL context is made here, on a display (tests/with-display.sh) whose
// driver loads, or needs a library that never answers (a FIFO) or that is
// cut short (the loader maps past its end: SIGBUS).
#include "App/Viewer/VideoPlaybackState.h"
#include "Platform/GraphicsDriverTrial.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoFixture.h"
#include "Utilities/LeftBehind.h"
#include "Views/Viewer/MpvSoftwareView.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

// The library Debian 12's Mesa software driver needs, by the loader's cache.
QString driverDependency()
{
    QProcess ldconfig;
    ldconfig.start(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
    if (!ldconfig.waitForFinished(30000))
        return {};
    for (const QByteArray& line : ldconfig.readAllStandardOutput().split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.startsWith("libLLVM-15.so.1 ") && entry.contains("x86-64"))
            return QFile::decodeName(entry.mid(entry.indexOf("=> ") + 3));
    }
    return {};
}

enum class Planted { nothing, fifo, halfCopy };

// What stands for the driver's dependency in `folder`, where the loader
// looks first (LD_LIBRARY_PATH): its path, empty for nothing.
QString plant(Planted planted, const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/libLLVM-15.so.1");
    switch (planted) {
    case Planted::nothing:
        return {};
    case Planted::fifo:
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    case Planted::halfCopy: {
        QFile whole(driverDependency());
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly)) << "libLLVM-15.so.1 (libgl1-mesa-dri) is not installed";
        QFile half(path);
        EXPECT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(whole.read(whole.size() / 2));
        return path;
    }
    }
    return {};
}

// Whether this process has `path` mapped.
bool mappedHere(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

QMutex g_logMutex;
QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QMutexLocker lock(&g_logMutex);
    g_logged << message;
}

class DriverTrial : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through tests/with-display.sh";
        m_libraryPath = qgetenv("LD_LIBRARY_PATH");
        GraphicsDriverTrial::setProgram(QStringLiteral(GRAPHICS_TRIAL));
        GraphicsDriverTrial::shared().forget();
        {
            const QMutexLocker lock(&g_logMutex);
            g_logged.clear();
        }
        m_previous = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        qputenv("LD_LIBRARY_PATH", m_libraryPath);
        GraphicsDriverTrial::setProgram({});
        GraphicsDriverTrial::shared().forget();
    }
    // The trial process (and any other started from now on) finds `folder`
    // first; this one's loader read its path at the start.
    static void findFirstIn(const QString& folder) { qputenv("LD_LIBRARY_PATH", QFile::encodeName(folder)); }

    static QStringList logLinesNaming(const QString& text)
    {
        const QMutexLocker lock(&g_logMutex);
        return g_logged.filter(text);
    }

private:
    QByteArray m_libraryPath;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// The trial's verdict, and the file it names, without the driver ever being
// loaded here; asked again, it answers the same without a second trial.
TEST_F(DriverTrial, TellsWhetherTheDriverLoadsWithoutLoadingItHere)
{
    struct Case {
        const char* name;
        Planted planted;
        std::chrono::milliseconds limit;
        bool loads;
        const char* said; // before the planted file's path in the log
    };
    const Case cases[] = {
        {"a working driver", Planted::nothing, GraphicsDriverTrial::kLimit, true, nullptr},
        {"a dependency that never answers", Planted::fifo, std::chrono::seconds(3), false, "waiting on "},
        {"a dependency cut short", Planted::halfCopy, GraphicsDriverTrial::kLimit, false, "crashed (SIGBUS) in "},
    };
    GraphicsDriverTrial& trial = GraphicsDriverTrial::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = file(QString::fromLatin1(c.name));
        const QString planted = plant(c.planted, folder);
        findFirstIn(folder);
        trial.forget(c.limit);

        QSignalSpy decided(&trial, &GraphicsDriverTrial::decided);
        trial.start();
        EXPECT_EQ(trial.verdict(), GraphicsDriverTrial::Verdict::trying);
        ASSERT_TRUE(waitUntil([&] { return decided.count() == 1; }, std::chrono::seconds(60)));
        EXPECT_EQ(decided.first().first().toBool(), c.loads);
        EXPECT_EQ(trial.verdict(), c.loads ? GraphicsDriverTrial::Verdict::loads : GraphicsDriverTrial::Verdict::fails);
        if (!c.loads) {
            const QString named = QString::fromLatin1(c.said) + planted;
            EXPECT_TRUE(trial.failure().contains(named)) << trial.failure().toStdString();
            EXPECT_EQ(logLinesNaming(named).size(), 1);
            EXPECT_FALSE(mappedHere(planted));
        }
        EXPECT_FALSE(waitsOnAFifo());

        trial.start();
        ASSERT_TRUE(waitUntil([&] { return decided.count() == 2; }));
        EXPECT_EQ(decided.last().first().toBool(), c.loads);
        EXPECT_EQ(trial.trials(), 1);
    }
    EXPECT_TRUE(waitUntil([] { return LeftBehind::count() == 0; }));
}

// A driver whose load works past the limit (a large driver on a machine
// busy many times over) is waited for while it works, and loads; only a
// load without work for the limit counts as failed.
TEST_F(DriverTrial, ADriverLoadThatWorksPastTheLimitLoads)
{
    constexpr auto limit = std::chrono::seconds(2);
    qputenv("LD_PRELOAD", SLOW_DRIVER_LOAD);
    qputenv("LUMVEX_SLOW_DRIVER_MS", QByteArray::number(qlonglong(std::chrono::milliseconds(3 * limit).count())));
    GraphicsDriverTrial& trial = GraphicsDriverTrial::shared();
    trial.forget(limit, std::chrono::minutes(2));
    QSignalSpy decided(&trial, &GraphicsDriverTrial::decided);
    QElapsedTimer took;
    took.start();
    trial.start();
    const bool answered = waitUntil([&] { return decided.count() == 1; }, std::chrono::minutes(3));
    qunsetenv("LD_PRELOAD");
    qunsetenv("LUMVEX_SLOW_DRIVER_MS");
    ASSERT_TRUE(answered);
    EXPECT_GE(took.elapsed(), 3 * 2000) << "the slow load was not reached";
    EXPECT_TRUE(decided.first().first().toBool()) << trial.failure().toStdString();
    EXPECT_EQ(trial.verdict(), GraphicsDriverTrial::Verdict::loads);
    EXPECT_TRUE(waitUntil([] { return LeftBehind::count() == 0; }));
}

// A clip over a driver whose dependency never answers: the poster shows
// while the trial runs, then mpv's software frames; nothing here ever waits
// on the FIFO. The next clip goes straight to software, without a trial.
TEST_F(DriverTrial, AClipOverADriverThatNeverLoadsIsDrawnInSoftware)
{
    ASSERT_TRUE(VideoPlayerView::usesOpenGL());
    const QString clip = makeVideo(QStringLiteral("clip.mp4"), 2, {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                                  QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    const QString folder = file(QStringLiteral("lib"));
    const QString fifo = plant(Planted::fifo, folder);
    findFirstIn(folder);
    GraphicsDriverTrial::shared().forget(std::chrono::seconds(3));

    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown == 0 ? "the first clip" : "the next clip");
        VideoPlaybackState state([] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
        VideoPlayerView view(state);
        view.resize(480, 360);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        state.load(clip);
        ASSERT_TRUE(waitUntil([&] { return view.softwareView() != nullptr; }, std::chrono::seconds(60)));
        EXPECT_EQ(view.renderWindow(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return state.isReady() || state.loadFailed(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(state.isReady());
        MpvSoftwareView* software = view.softwareView();
        EXPECT_TRUE(waitUntil([&] { return !software->frame().isNull(); })) << "no frame drawn in software";
        EXPECT_FALSE(waitsOnAFifo());
        EXPECT_FALSE(mappedHere(fifo));
    }
    EXPECT_EQ(GraphicsDriverTrial::shared().trials(), 1);
    EXPECT_EQ(logLinesNaming(fifo).size(), 1);
    EXPECT_TRUE(waitUntil([] { return LeftBehind::count() == 0; }));
}
