#include "Database/DatabaseTestSupport.h"
#include "TestSupport.h"
#include "Utilities/VipsRuntime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <vips/vips8>

using namespace TestSupport;

namespace {

// A fresh user's folders under `scratch`, on the display the test runs on.
QProcessEnvironment displayEnvironment(const QTemporaryDir& scratch)
{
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
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The first visible window of process `pid` (titled `name` when given),
// once it shows; empty when none does.
QString windowOf(const QString& xdotool, qint64 pid, const QString& name = {})
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid)};
    // Both must match (xdotool takes either by default).
    if (!name.isEmpty())
        arguments << QStringLiteral("--all") << QStringLiteral("--name") << name;
    QProcess search;
    search.start(xdotool, arguments);
    if (!search.waitForFinished(30000))
        return {};
    return QString::fromLatin1(search.readAllStandardOutput().split('\n').first().trimmed());
}

// Presses `keys` (xdotool's names) in `window`, made active first.
bool pressKeys(const QString& xdotool, const QString& window, const QStringList& keys)
{
    QProcess press;
    press.start(xdotool, QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                     QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")}
                             + keys);
    return press.waitForFinished(30000) && press.exitCode() == 0;
}

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Lumvex's hidden temporaries in `folder`.
QStringList temporariesIn(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, {QStringLiteral(".lumvex-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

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

// SIGTERM while a batch turns large photos into WebP, replacing the
// originals: each encode takes seconds, longer than the quit's limit would
// allow work that said nothing. The quit lets the photo under way finish,
// then ends with status 0. Every photo is either as it was or replaced
// whole (the WebP decodes at full size, the original is in the Trash with
// its bytes), no temporary is left, and every replacement made is in the
// export log. The batch is asked for as a user does, with keys: select all,
// the context menu's batch command, WebP in the sheet's first field, and
// Start (the sheet keeps "replace originals" from the last run, here the
// settings file).
TEST(LumvexBinaryDisplay, SignalDuringABatchReplacingWithWebPEndsInOrder)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool presses the keys (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(VipsRuntime::ensureInitialized());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString photos = scratch.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    // Detailed pictures: WebP takes seconds over each.
    const QSize size(3000, 2000);
    // More than the batch's workers (at most four), so some are never begun.
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                            QStringLiteral("d.jpg"), QStringLiteral("e.jpg"), QStringLiteral("f.jpg")};
    QHash<QString, QByteArray> digests;
    quint32 seed = 7;
    for (const QString& name : names) {
        QImage noise(size, QImage::Format_RGB32);
        QRandomGenerator random(++seed);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
        ASSERT_TRUE(noise.save(photos + QLatin1Char('/') + name, "JPEG", 90));
        digests.insert(name, digestOf(photos + QLatin1Char('/') + name));
    }
    QDir().mkpath(scratch.filePath(QStringLiteral("config/Lumvex")));
    {
        QFile settings(scratch.filePath(QStringLiteral("config/Lumvex/settings.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"lastBatchDestination": "originalFolder", "lastBatchOriginalMode": "replace",
                           "batchConfirmBeforeReplace": false, "AppleLanguages": ["en"]})");
    }

    const QProcessEnvironment env = displayEnvironment(scratch);
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    QByteArray log;
    QObject::connect(&app, &QProcess::readyReadStandardError, [&] { log += app.readAllStandardError(); });
    app.start(QStringLiteral(LUMVEX_BINARY), {photos});
    ASSERT_TRUE(app.waitForStarted(5000));
    const QString window = windowOf(xdotool, app.processId());
    ASSERT_FALSE(window.isEmpty()) << "no window of Lumvex's on the display";
    ASSERT_TRUE(waitUntil([&] { return log.contains("entering folder") || app.state() == QProcess::NotRunning; }));
    // The context menu's batch command is the fourth from its end.
    ASSERT_TRUE(pressKeys(xdotool, window,
                          {QStringLiteral("ctrl+a"), QStringLiteral("shift+F10"), QStringLiteral("Up"), QStringLiteral("Up"),
                           QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
    const QString sheet = windowOf(xdotool, app.processId(), QStringLiteral("Batch Processing"));
    ASSERT_FALSE(sheet.isEmpty()) << log.toStdString();
    // The format drop-down has the keys: original, JPG, PNG, WebP; Start
    // is before it in the Tab order.
    ASSERT_TRUE(pressKeys(xdotool, sheet,
                          {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                           QStringLiteral("shift+Tab"), QStringLiteral("space")}));

    // The first photo is being encoded: its temporary is in the folder.
    ASSERT_TRUE(waitUntil([&] { return !temporariesIn(photos).isEmpty() || app.state() == QProcess::NotRunning; },
                          std::chrono::seconds(120)));
    ASSERT_EQ(app.state(), QProcess::Running) << log.toStdString();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(300000)) << "still running 5 minutes after the signal";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    EXPECT_FALSE(log.contains("did not finish in time")) << log.toStdString();
    EXPECT_EQ(temporariesIn(photos), QStringList());

    const QString trash = scratch.filePath(QStringLiteral("data/Trash/files"));
    const std::vector<QVariantMap> exported = DatabaseTestSupport::query(
        scratch.filePath(QStringLiteral("data/Lumvex/lumvex.sqlite")), QStringLiteral("SELECT output_path FROM export_records"));
    QStringList logged;
    for (const QVariantMap& row : exported)
        logged << row.value(QStringLiteral("output_path")).toString();
    int replaced = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString original = photos + QLatin1Char('/') + name;
        const QString webp = photos + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".webp");
        if (QFileInfo::exists(original)) {
            EXPECT_EQ(digestOf(original), digests.value(name));
            EXPECT_FALSE(QFileInfo::exists(webp));
            continue;
        }
        ++replaced;
        ASSERT_TRUE(QFileInfo::exists(webp));
        EXPECT_EQ(digestOf(trash + QLatin1Char('/') + name), digests.value(name));
        const vips::VImage decoded = vips::VImage::new_from_file(webp.toUtf8().constData(),
                                                                 vips::VImage::option()->set("fail", true));
        EXPECT_EQ(QSize(decoded.width(), decoded.height()), size);
        EXPECT_NO_THROW((void)decoded.avg());
        EXPECT_TRUE(logged.contains(webp)) << logged.join(QLatin1Char(' ')).toStdString();
    }
    // The photo under way when the signal came was finished, not cut off.
    EXPECT_GE(replaced, 1);
    EXPECT_LT(replaced, names.size()) << "the batch ended before the signal";
}
