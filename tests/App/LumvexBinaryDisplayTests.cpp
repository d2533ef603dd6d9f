#include "Platform/PrivateBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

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

namespace {

QProcessEnvironment privateEnvironment(const QTemporaryDir& scratch)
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

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A WebP file as its header says it is whole: the RIFF chunk's size plus
// its own eight bytes is the file's size.
bool wholeWebP(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP"
        && qFromLittleEndian<quint32>(head.constData() + 4) + 8 == quint64(file.size());
}

QStringList namesIn(const QString& folder, const QString& pattern)
{
    QStringList out;
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Presses `keys` (xdotool's names) in the window xdotool finds active.
bool press(const QString& xdotool, const QStringList& keys)
{
    QProcess p;
    p.start(xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                                 QStringLiteral("50")} + keys);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// What a screen reader hears of the keys: a listener on the accessibility
// bus, in a process of its own, prints each object that takes the focus
// and each window made active, a line each ("focus<TAB>role<TAB>name").
constexpr char kKeysHeard[] = R"py(
import pyatspi
from gi.repository import Gio, GLib

def heard(event):
    if event.type.startswith("object:state-changed:focused") and not event.detail1:
        return
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:
        return
    kind = "window" if event.type.startswith("window:") else "focus"
    print(f"{kind}\t{role}\t{name}", flush=True)

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
              GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
              None, Gio.DBusCallFlags.NONE, -1, None)
pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "window:activate")
print("ready", flush=True)
pyatspi.Registry.start()
)py";

// A session bus of the test's own with the accessibility bus on it, and
// the listener above: the keys are sent only once the control they are
// for has them.
class KeysHeard {
public:
    struct Line {
        QString kind, role, name;
    };

    bool start(QProcessEnvironment& env)
    {
        if (!m_bus.start())
            return false;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_launcher.setProcessEnvironment(env);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted(5000))
            return false;
        // The accessibility bus is there once the launcher answers on the session bus.
        const bool up = waitUntil([&] {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                       QStringLiteral("org.a11y.Bus.GetAddress")});
            return ask.waitForFinished(5000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
        }, std::chrono::seconds(60));
        if (!up)
            return false;
        m_listener.setProcessEnvironment(env);
        m_listener.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&m_listener, &QProcess::readyReadStandardOutput, [this] {
            while (m_listener.canReadLine()) {
                const QStringList parts = QString::fromUtf8(m_listener.readLine()).trimmed().split(QLatin1Char('\t'));
                if (parts.size() == 3)
                    m_heard.append({parts[0], parts[1], parts[2]});
                else if (parts.value(0) == QLatin1String("ready"))
                    m_ready = true;
            }
        });
        // Debian's python3-pyatspi is for the system's Python.
        m_listener.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kKeysHeard)});
        return waitUntil([&] { return m_ready || m_listener.state() == QProcess::NotRunning; },
                         std::chrono::seconds(60))
            && m_ready;
    }

    ~KeysHeard()
    {
        for (QProcess* p : {&m_listener, &m_launcher}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    // How many lines were heard so far: a wait after a key starts there.
    qsizetype mark() const { return m_heard.size(); }

    // Waits for a line from `from` on that `is` takes; its index, or -1.
    qsizetype waitFor(qsizetype from, const std::function<bool(const Line&)>& is)
    {
        qsizetype found = -1;
        waitUntil([&] {
            for (qsizetype i = from; i < m_heard.size() && found < 0; ++i)
                if (is(m_heard[i]))
                    found = i;
            return found >= 0;
        }, std::chrono::seconds(120));
        return found;
    }

    std::string said() const
    {
        std::string out;
        for (const Line& l : m_heard)
            out += (l.kind + QLatin1Char(' ') + l.role + QStringLiteral(" \"") + l.name + QStringLiteral("\"\n")).toStdString();
        return out;
    }

private:
    PrivateBus m_bus;
    QProcess m_launcher;
    QProcess m_listener;
    QList<Line> m_heard;
    bool m_ready = false;
};

} // namespace

// SIGTERM while a batch asked for with keys converts six large photos to
// WebP beside them: the run stops after the pictures under way, and the
// process ends in order with status 0. The originals are byte for byte as
// they were, each WebP written is whole, and no temporary is left in the
// folder or in Lumvex's own. The signal comes once the first WebP is there,
// so the run is under way with pictures still to go.
TEST(LumvexBinaryDisplay, SigtermDuringABatchStopsAfterThePicturesUnderWay)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool presses the keys (scripts/install-deps.sh installs it)";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Noise, slow to encode. The first photo is small: its WebP comes while
    // the large ones that started beside it are far from done, and the last
    // has not started.
    QHash<QString, QByteArray> originals;
    QRandomGenerator noise(87);
    for (int i = 0; i < 6; ++i) {
        QImage photo(i == 0 ? QSize(400, 300) : QSize(1800, 1350), QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            noise.fillRange(reinterpret_cast<quint32*>(photo.scanLine(y)), photo.width());
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i + 1);
        ASSERT_TRUE(photo.save(path, "JPEG", 92));
        originals.insert(path, digestOf(path));
    }

    QProcessEnvironment env = privateEnvironment(scratch);
    KeysHeard heard;
    ASSERT_TRUE(heard.start(env)) << "no accessibility bus or listener (scripts/install-deps.sh installs "
                                     "at-spi2-core, dbus-daemon and python3-pyatspi)";
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    QByteArray log;
    QObject::connect(&app, &QProcess::readyReadStandardError, [&] { log += app.readAllStandardError(); });
    // Opened from outside, the photos are selected once their folder is
    // listed, and the log says so; the viewer shows the first.
    app.start(QStringLiteral(LUMVEX_BINARY), originals.keys());
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] {
        return log.contains("open from outside: selected") || app.state() == QProcess::NotRunning;
    }, std::chrono::seconds(60))) << log.toStdString();
    ASSERT_EQ(app.state(), QProcess::Running) << log.toStdString();
    EXPECT_TRUE(log.contains("selected 6 files")) << log.toStdString();

    QProcess search;
    search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(app.processId())});
    ASSERT_TRUE(search.waitForFinished(30000));
    const QString window = QString::fromLatin1(search.readAllStandardOutput().split('\n').first().trimmed());
    ASSERT_FALSE(window.isEmpty()) << "no window of Lumvex's on the display";
    QProcess activate;
    activate.start(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(activate.waitForFinished(30000));

    // Each key goes once what it is for has the keys, as a reader hears it:
    // Escape from the viewer's photo back to the grid, the Menu key
    // there, four times Up to the menu's batch entry (fourth from the end),
    // Return; in the sheet, the format by its first letter and Return, which
    // presses Start.
    using Line = KeysHeard::Line;
    const auto named = [](const Line& l, const char* english, const char* chinese) {
        return l.name.startsWith(QLatin1String(english)) || l.name.startsWith(QString::fromUtf8(chinese));
    };
    const qsizetype viewer = heard.waitFor(0, [](const Line& l) {
        return l.kind == QLatin1String("focus") && l.role != QLatin1String("list item") && l.name.startsWith(QLatin1String("photo-"));
    });
    ASSERT_GE(viewer, 0) << "the viewer never had the keys:\n" << heard.said();
    qsizetype from = heard.mark();
    ASSERT_TRUE(press(xdotool, {QStringLiteral("Escape")}));
    const qsizetype grid = heard.waitFor(from, [](const Line& l) {
        return l.kind == QLatin1String("focus") && l.role == QLatin1String("list item");
    });
    ASSERT_GE(grid, 0) << "the grid never had the keys:\n" << heard.said();
    from = heard.mark();
    ASSERT_TRUE(press(xdotool, {QStringLiteral("Menu")}));
    ASSERT_GE(heard.waitFor(from, [](const Line& l) { return l.role == QLatin1String("menu item"); }), 0)
        << "no menu:\n" << heard.said();
    from = heard.mark();
    ASSERT_TRUE(press(xdotool, {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")}));
    ASSERT_GE(heard.waitFor(from, [&](const Line& l) {
        return l.role == QLatin1String("menu item") && named(l, "Batch Process", "批量处理");
    }), 0) << "the menu's batch entry never had the keys:\n" << heard.said();
    from = heard.mark();
    ASSERT_TRUE(press(xdotool, {QStringLiteral("Return")}));
    ASSERT_GE(heard.waitFor(from, [&](const Line& l) {
        return l.kind == QLatin1String("focus") && l.role == QLatin1String("combo box") && named(l, "Format", "格式");
    }), 0) << "the batch sheet's format never had the keys:\n" << heard.said();
    ASSERT_TRUE(press(xdotool, {QStringLiteral("w"), QStringLiteral("Return")}));
    // Each encode reserves its temporary first.
    ASSERT_TRUE(waitUntil([&] {
        return !namesIn(folder, QStringLiteral(".lumvex-*")).isEmpty() || !namesIn(folder, QStringLiteral("*.webp")).isEmpty();
    }, std::chrono::seconds(120))) << "the run did not start";
    ASSERT_TRUE(waitUntil([&] { return !namesIn(folder, QStringLiteral("*.webp")).isEmpty(); },
                          std::chrono::seconds(300)))
        << "no WebP written: " << log.toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(60000)) << "still running a minute after the signal";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();

    const QStringList written = namesIn(folder, QStringLiteral("*.webp"));
    EXPECT_GE(written.size(), 1);
    EXPECT_LT(written.size(), 6) << "the run went on to its end after the signal";
    for (const QString& path : written)
        EXPECT_TRUE(wholeWebP(path)) << path.toStdString();
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        EXPECT_EQ(digestOf(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(namesIn(folder, QStringLiteral("*")).size(), 6 + written.size());
    EXPECT_TRUE(namesIn(folder, QStringLiteral(".lumvex-*")).isEmpty());
    EXPECT_TRUE(namesIn(scratch.path(), QStringLiteral(".lumvex-*")).isEmpty());
}
