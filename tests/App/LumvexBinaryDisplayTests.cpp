#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

using namespace TestSupport;

// The library the graphics driver needs, where the loader looks first,
// never answers (a FIFO) or is cut short (the loader maps past its end):
// the driver is tried in a process of its own, never loaded here, and the
// log names the file. Keys that step from the clip to the photos beside it
// keep the window answering, so SIGTERM quits in order with status 0, not
// the forced status of a frozen window.
TEST(LumvexBinaryDisplay, AGraphicsDriverThatCannotLoadLeavesTheWindowAnswering)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg makes the clip (scripts/install-deps.sh installs it)";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool presses the keys (scripts/install-deps.sh installs it)";
    // Debian 12's Mesa (libgl1-mesa-dri, from scripts/install-deps.sh) loads it.
    const QString dependency = QStringLiteral("libLLVM-15.so.1");
    QString whole;
    {
        QProcess ldconfig;
        ldconfig.start(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
        ASSERT_TRUE(ldconfig.waitForFinished(30000));
        for (const QByteArray& line : ldconfig.readAllStandardOutput().split('\n'))
            if (line.trimmed().startsWith(dependency.toLatin1() + ' ') && line.contains("x86-64"))
                whole = QFile::decodeName(line.mid(line.indexOf("=> ") + 3).trimmed());
    }
    ASSERT_FALSE(whole.isEmpty()) << "no " << dependency.toStdString() << " in the loader's cache";

    struct Case {
        const char* name;
        bool fifo;
        const char* said; // before the file's path in the log
    };
    const Case cases[] = {
        {"a FIFO", true, "waiting on "},
        {"a half-length copy", false, "crashed (SIGBUS) in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        QDir(scratch.path()).mkpath(QStringLiteral("media"));
        QDir(scratch.path()).mkpath(QStringLiteral("lib"));
        const QString clip = scratch.filePath(QStringLiteral("media/b-clip.mp4"));
        ASSERT_EQ(QProcess::execute(ffmpeg, {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                             QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip}),
                  0);
        for (const char* photo : {"media/a-photo.png", "media/c-photo.png"}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(image.save(scratch.filePath(QString::fromLatin1(photo))));
        }
        const QString planted = scratch.filePath(QStringLiteral("lib/") + dependency);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0);
        } else {
            QFile source(whole);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            QFile half(planted);
            ASSERT_TRUE(half.open(QIODevice::WriteOnly));
            ASSERT_EQ(half.write(source.read(source.size() / 2)), source.size() / 2);
        }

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
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), scratch.filePath(QStringLiteral("lib")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        QProcess app;
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        QByteArray log;
        QObject::connect(&app, &QProcess::readyReadStandardError, [&] { log += app.readAllStandardError(); });
        app.start(QStringLiteral(LUMVEX_BINARY), {clip});
        ASSERT_TRUE(app.waitForStarted(5000));
        const QByteArray software = "video is drawn in software";
        waitUntil([&] { return log.contains(software) || app.state() == QProcess::NotRunning; },
                  std::chrono::seconds(60));
        ASSERT_EQ(app.state(), QProcess::Running) << log.toStdString();
        const QList<QByteArray> lines = log.split('\n');
        const auto named = std::count_if(lines.begin(), lines.end(), [&](const QByteArray& line) {
            return line.contains(software) && line.contains(c.said + QFile::encodeName(planted));
        });
        EXPECT_EQ(named, 1) << log.toStdString();
        EXPECT_FALSE(waitsOnAFifo(app.processId()));

        // From the clip to the photo after it, back over the clip, and on.
        QProcess search;
        search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(app.processId())});
        ASSERT_TRUE(search.waitForFinished(30000));
        const QString window = QString::fromLatin1(search.readAllStandardOutput().split('\n').first().trimmed());
        ASSERT_FALSE(window.isEmpty()) << "no window of Lumvex's on the display";
        QProcess keys;
        keys.start(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                             QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("Right"),
                             QStringLiteral("space"), QStringLiteral("Left"), QStringLiteral("space"),
                             QStringLiteral("Left"), QStringLiteral("Right")});
        ASSERT_TRUE(keys.waitForFinished(30000));
        EXPECT_EQ(keys.exitCode(), 0) << keys.readAllStandardError().toStdString();
        EXPECT_FALSE(waitsOnAFifo(app.processId()));

        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(30000)) << "still running 30 s after the signal";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    }
}
