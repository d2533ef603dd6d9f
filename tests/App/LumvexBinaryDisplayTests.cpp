#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

using namespace TestSupport;

// A FIFO named like a library the graphics driver needs, where the loader
// looks first: the video's render thread, loading the driver for its OpenGL
// context, waits in the loader for ever, holding its lock, and the interface
// thread soon waits on that lock too. SIGTERM still ends the program within
// two seconds, with the status of a quit the signal had to force.
TEST(LumvexBinaryDisplay, SigtermEndsAProgramFrozenByTheGraphicsDriversLoad)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg makes the clip (scripts/install-deps.sh installs it)";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QDir(scratch.path()).mkpath(QStringLiteral("media"));
    QDir(scratch.path()).mkpath(QStringLiteral("lib"));
    const QString clip = scratch.filePath(QStringLiteral("media/clip.mp4"));
    ASSERT_EQ(QProcess::execute(ffmpeg, {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip}),
              0);
    const QString lib = scratch.filePath(QStringLiteral("lib"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lib + QStringLiteral("/libLLVM-15.so.1")).constData(), 0600), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), scratch.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), scratch.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), lib);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(QStringLiteral(LUMVEX_BINARY), {clip});
    ASSERT_TRUE(app.waitForStarted(5000));
    waitUntil([&] { return waitsOnAFifo(app.processId()) || app.state() == QProcess::NotRunning; },
              std::chrono::seconds(60));
    ASSERT_EQ(app.state(), QProcess::Running);
    // Debian 12's Mesa (libgl1-mesa-dri, from scripts/install-deps.sh) loads libLLVM-15.so.1.
    if (!waitsOnAFifo(app.processId())) {
        app.kill();
        app.waitForFinished();
        FAIL() << "the graphics driver's load never reached the FIFO named libLLVM-15.so.1";
    }
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000)) << "still running 30 s after the signal";
    EXPECT_LT(sinceSignal.elapsed(), 2000);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 128 + SIGTERM);
}
