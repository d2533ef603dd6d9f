// A large folder under a screen reader: the main window on its own X display
// and accessibility bus opens a folder of `files` files in the grid (until
// their pixel sizes are read), takes a search typed letter by letter into the
// search field and has it cleared (Escape), then steps through the grid with
// the arrow keys, in a look of the app's own (as it starts, with every look's
// shell at hand), with nobody listening and with a
// listener in another process (list_reader_listener.py) that hears the events
// a reader hears and reads what each is about, runs of both side by side. Prints, per step, the
// events the listener heard (and per change: one folder, one letter, one
// clear, one arrow) and the window's longest wait (the main thread's longest lateness
// on a 5 ms timer), with the ratio of the listened runs to the quiet ones.
//   bench_list_reader [files] [runs] [look]   (defaults 20000, 3 of each, turn
//   about, classic; the looks: classic, aurora, pop, clay)
// Needs xvfb-run, dbus-run-session, at-spi2-core and python3-pyatspi
// (scripts/install-deps.sh).
#include "AppStores.h"
#include "BenchSupport.h"

#include "App/LumvexApp.h"
#include "App/State/AppState.h"
#include "App/Theme/ThemeKind.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>
#include <unistd.h>

using namespace BenchSupport;

namespace {

const QString kRole = QStringLiteral("LUMVEX_BENCH_READER_ROLE");
const QString kFolder = QStringLiteral("LUMVEX_BENCH_READER_FOLDER");
const QString kListened = QStringLiteral("LUMVEX_BENCH_READER_LISTENED");
const QString kLook = QStringLiteral("LUMVEX_BENCH_READER_LOOK");
// Set to 1: the folder holds small photos (links to one JPEG) instead of empty files.
const QString kPhotos = QStringLiteral("LUMVEX_BENCH_READER_PHOTOS");
// Each letter narrows the list: "1" keeps most of IMG_000000 … IMG_019999, "19999" one.
constexpr const char* kTyped = "19999";
struct Step {
    const char* name;
    int changes;
};
// What the app does, in order, after its start (mark 0).
constexpr int kArrows = 10;
const Step kSteps[] = {{"open", 1}, {"search", 5}, {"clear", 1}, {"land", 1}, {"arrows", kArrows}};

// `count` small photos in `folder`: one JPEG and hard links to it, so each
// is read as a picture with its size, as a camera's folder is.
void makeSmallPhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const auto name = [&folder](int i) { return folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')); };
    QImage photo(QSize(64, 48), QImage::Format_RGB32);
    photo.fill(QColor(120, 90, 60));
    if (count <= 0 || !photo.save(name(0), "JPEG", 90))
        return;
    const QByteArray first = QFile::encodeName(name(0));
    for (int i = 1; i < count; ++i)
        ::link(first.constData(), QFile::encodeName(name(i)).constData());
}

// ---- the app, under a display and a bus ----

// The main thread's longest lateness on a timer that asks every 5 ms, and
// the processor time the thread spent in it: the rest of a wait is time the
// thread stood ready while other processes had the cores (on a loaded
// machine, other builds), which tells work of the app from a busy machine.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double late = m_last.nsecsElapsed() / 1e6 - 5;
            const double busy = threadMs();
            if (late > m_longest) {
                m_longest = late;
                m_longestBusy = busy - m_lastBusy;
                m_when = m_since.elapsed();
                m_endedAt = monotonicMs();
            }
            m_last.restart();
            m_lastBusy = busy;
        });
        m_last.start();
        m_lastBusy = threadMs();
        m_since.start();
        m_timer.start();
    }
    // The main thread's processor time in the longest wait (of takeLongest()).
    double longestBusy() const { return m_longestBusy; }
    double takeLongest()
    {
        const double l = m_longest;
        m_longest = 0;
        m_since.restart();
        return l;
    }
    // Milliseconds into the step when the longest wait ended.
    qint64 when() const { return m_when; }
    // And on the system's monotonic clock, to line it up with a profiler's samples.
    double endedAt() const { return m_endedAt; }
    static double monotonicMs() { return clockMs(CLOCK_MONOTONIC); }
    static double threadMs() { return clockMs(CLOCK_THREAD_CPUTIME_ID); }
    static double clockMs(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    QElapsedTimer m_since;
    double m_longest = 0;
    double m_longestBusy = 0;
    double m_lastBusy = 0;
    qint64 m_when = 0;
    double m_endedAt = 0;
};

// Runs the event loop, asleep between events (a busy loop would load the
// machine the waits are measured on), until `done` or `ms` have passed.
bool idleUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(20);
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void runFor(int ms)
{
    idleUntil([] { return false; }, ms);
}

int runApp(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable(kFolder.toLatin1());
    const int files = int(QDir(folder).entryList(QDir::Files).size());
    const bool listened = qEnvironmentVariable(kListened.toLatin1()) == QLatin1String("1");

    // The listener's acknowledgements of the marks, through the parent.
    int acked = -1;
    QSocketNotifier acks(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&acks, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            acks.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            acked = std::max(acked, pending.left(end).toInt());
    });

    QTemporaryDir root;
    AppStores stores(root.path());
    ThemeKind look = ThemeKind::classic;
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        if (rawValue(kind) == qEnvironmentVariable(kLook.toLatin1()))
            look = kind;
    }
    stores.settings.setThemeKind(look);
    LumvexApp::Options options = stores.options(root.filePath(QStringLiteral("none")));
    options.panes = LumvexApp::classicPanes();
    options.shells = LumvexApp::themeShells();
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1400, 900);
    QApplication::setActiveWindow(window);
    AppState& state = *lumvex.state();
    // The search field of the look shown.
    QLineEdit* field = nullptr;
    for (SearchFieldView* search : window->findChildren<SearchFieldView*>()) {
        if (search->isVisible())
            field = search->field();
    }
    if (!field) {
        std::fprintf(stderr, "no search field shows\n");
        return 1;
    }

    StallWatch watch;
    int marks = 0;
    // Ends a step: what it left to do runs out, the listener is told (and
    // has read all it heard before) and the figures go to the parent.
    auto endStep = [&](const char* name, double tookMs) {
        runFor(300);
        // The application object's name "changes": the listener's mark.
        QAccessibleEvent mark(qApp, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&mark);
        const int mine = marks++;
        if (listened && !idleUntil([&] { return acked >= mine; }))
            std::fprintf(stderr, "the listener did not hear mark %d\n", mine);
        const qint64 when = watch.when();
        const double endedAt = watch.endedAt();
        const double busy = watch.longestBusy();
        const double longest = watch.takeLongest();
        std::printf("step %s %.1f %.1f %.1f\n", name, longest, tookMs, busy);
        if (qEnvironmentVariableIsSet("LUMVEX_BENCH_READER_DEBUG"))
            std::fprintf(stderr,
                         "%s listened %d: took %.1f ms, longest wait %.1f ms (%.1f ms busy) ended at %lld ms (monotonic %.3f ms, "
                         "pid %lld), %lld shown\n",
                         name, int(listened), tookMs, longest, busy, when, endedAt, qlonglong(QCoreApplication::applicationPid()),
                         qlonglong(state.displayedImages().size()));
        std::fflush(stdout);
    };
    runFor(1000);
    endStep("start", 0);

    // Opening ends when the folder's pixel sizes are read too: the pass ends
    // a few hundred ms after the list shows, and a step that ended before it
    // would hand its end to whichever step came next, earlier or later as the
    // listener's round trips delay the marks.
    int sizePasses = 0;
    QObject::connect(&state, &AppState::dimensionPassFinished, [&] { ++sizePasses; });
    QElapsedTimer took;
    took.start();
    state.navigateTo(folder);
    if (!idleUntil([&] { return !state.isScanning() && state.displayedImages().size() == files && sizePasses > 0; }))
        std::fprintf(stderr, "the folder did not load\n");
    endStep(kSteps[0].name, took.nsecsElapsed() / 1e6);

    field->setFocus(Qt::MouseFocusReason);
    took.restart();
    for (const char* c = kTyped; *c; ++c) {
        QTest::keyClick(field, *c);
        idleUntil([&] { return state.searchText() == field->text(); });
        QApplication::processEvents();
    }
    endStep(kSteps[1].name, took.nsecsElapsed() / 1e6);

    took.restart();
    // Escape clears the search, as the field's clear button does.
    QTest::keyClick(field, Qt::Key_Escape);
    if (!idleUntil([&] { return state.searchText().isEmpty() && state.displayedImages().size() == files; }))
        std::fprintf(stderr, "the search was not cleared\n");
    endStep(kSteps[2].name, took.nsecsElapsed() / 1e6);

    // The grid with the keys on its first file, then one file on per arrow.
    took.restart();
    const QString first = state.displayedImages().constFirst().path;
    state.setSelection({first});
    state.setFocusedID(first);
    window->content()->focusBrowser();
    QWidget* grid = QApplication::focusWidget();
    endStep(kSteps[3].name, took.nsecsElapsed() / 1e6);
    took.restart();
    for (int i = 0; i < kArrows && grid; ++i) {
        const std::optional<QString> before = state.focusedID();
        QTest::keyClick(grid, Qt::Key_Right);
        if (!idleUntil([&] { return state.focusedID() != before; }, 10000))
            std::fprintf(stderr, "an arrow did not move the keys\n");
        QApplication::processEvents();
    }
    endStep(kSteps[4].name, took.nsecsElapsed() / 1e6);
    lumvex.quit();
    return 0;
}

// ---- the parent, inside the display and the session bus ----

struct StepFigures {
    double longestWaitMs = 0;
    double longestBusyMs = 0;
    double tookMs = 0;
    int events = 0;
    int childrenChanged = 0;
};

// Starts a process whose lines go to `line`; waits for `ready` when given.
void startReading(QProcess& p, const std::function<void(const QByteArray&)>& line)
{
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [&p, line] {
        while (p.canReadLine())
            line(p.readLine().trimmed());
    });
}

// `listened`: a listener in another process turns the reader setting on;
// else `bridgeOn` turns the app's accessibility on with nobody listening.
std::map<std::string, StepFigures> runOnce(const QString& self, const QString& folder, const QString& listenerScript,
                                           const QString& look, bool listened, bool bridgeOn = false)
{
    std::map<std::string, StepFigures> figures;
    QProcess listener;
    QProcess app;
    bool ready = false;
    if (listened) {
        startReading(listener, [&](const QByteArray& line) {
            if (line == "ready") {
                ready = true;
                return;
            }
            if (!line.startsWith("mark "))
                return;
            if (qEnvironmentVariableIsSet("LUMVEX_BENCH_READER_DEBUG"))
                std::fprintf(stderr, "listener: %s\n", line.constData());
            const QList<QByteArray> parts = line.split(' ');
            const int n = parts.value(1).toInt();
            const QJsonObject counts = QJsonDocument::fromJson(line.mid(line.indexOf('{'))).object();
            if (n >= 1 && n <= int(std::size(kSteps))) {
                StepFigures& f = figures[kSteps[n - 1].name];
                for (auto it = counts.begin(); it != counts.end(); ++it) {
                    f.events += it.value().toInt();
                    if (it.key().startsWith(QLatin1String("object:children-changed")))
                        f.childrenChanged += it.value().toInt();
                }
            }
            app.write(QByteArray::number(n) + '\n');
        });
        listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listener.start(QStringLiteral("/usr/bin/python3"), {listenerScript});
        if (!idleUntil([&] { return ready || listener.state() == QProcess::NotRunning; }) || !ready) {
            std::fprintf(stderr, "the listener did not start (python3-pyatspi?)\n");
            return figures;
        }
    }
    startReading(app, [&](const QByteArray& line) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5 && parts[0] == "step") {
            StepFigures& f = figures[parts[1].toStdString()];
            f.longestWaitMs = parts[2].toDouble();
            f.tookMs = parts[3].toDouble();
            f.longestBusyMs = parts[4].toDouble();
        }
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRole, QStringLiteral("app"));
    env.insert(kFolder, folder);
    env.insert(kListened, listened ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(kLook, look);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    if (bridgeOn)
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(self, {});
    idleUntil([&] { return app.state() == QProcess::NotRunning; }, 600000);
    if (app.exitCode() != 0 || app.exitStatus() != QProcess::NormalExit)
        std::fprintf(stderr, "the app ended with %d\n", app.exitCode());
    if (listened) {
        listener.terminate();
        listener.waitForFinished(5000);
    }
    return figures;
}

// Nobody listening: the desktop's screen reader setting off again (a
// listener turned it on), so the app starts without its bridge.
void readerSettingOff()
{
    QProcess set;
    set.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
               QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
               QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:ScreenReaderEnabled"),
               QStringLiteral("variant:boolean:false")});
    set.waitForFinished(5000);
}

int runSession(const QString& self, int files, int pairs, const QString& look)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("photos"));
    if (qEnvironmentVariable(kPhotos.toLatin1()) == QLatin1String("1"))
        makeSmallPhotos(folder, files);
    else
        makeEmptyImages(folder, files);
    // XDG folders of its own, so the app's settings and thumbnails start empty.
    for (const char* d : {"home", "config", "cache", "data"}) {
        QDir().mkpath(root.filePath(QString::fromLatin1(d)));
    }
    qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());

    QProcess bus;
    bus.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    const bool up = idleUntil([] {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
                   QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
        ask.waitForFinished(5000);
        return ask.exitCode() == 0;
    });
    if (!up) {
        std::fprintf(stderr, "no accessibility bus (at-spi2-core?)\n");
        return 1;
    }
    const QString script = QStringLiteral(LUMVEX_BENCH_DIR "/Browser/list_reader_listener.py");
    // Side by side, turn about, so a busy moment of the machine falls on both.
    std::map<std::string, std::vector<double>> quietWaits, bridgeWaits, listenedWaits, events, childrenChanged;
    std::map<std::string, std::vector<double>> quietBusy, bridgeBusy, listenedBusy;
    for (int i = 0; i < pairs; ++i) {
        readerSettingOff();
        for (const auto& [step, f] : runOnce(self, folder, script, look, false)) {
            quietWaits[step].push_back(f.longestWaitMs);
            quietBusy[step].push_back(f.longestBusyMs);
        }
        for (const auto& [step, f] : runOnce(self, folder, script, look, false, true)) {
            bridgeWaits[step].push_back(f.longestWaitMs);
            bridgeBusy[step].push_back(f.longestBusyMs);
        }
        for (const auto& [step, f] : runOnce(self, folder, script, look, true)) {
            listenedWaits[step].push_back(f.longestWaitMs);
            listenedBusy[step].push_back(f.longestBusyMs);
            events[step].push_back(f.events);
            childrenChanged[step].push_back(f.childrenChanged);
        }
    }
    bus.terminate();
    bus.waitForFinished(5000);

    std::printf("%d files in the grid, the %s look, %d runs each; medians of the window's longest wait (ms) with nobody "
                "listening (accessibility off, and on as a reader's setting turns it on) and with a listener in "
                "another process, and of the events that listener heard\n",
                files, qPrintable(look), pairs);
    std::printf("%-8s %8s %8s %8s %7s %7s %8s %12s %16s\n", "step", "quiet", "on", "listened", "l/quiet", "l/on",
                "events", "per change", "children-changed");
    for (const Step& s : kSteps) {
        if (quietWaits[s.name].empty() || listenedWaits[s.name].empty()) {
            std::printf("%-8s (missing)\n", s.name);
            continue;
        }
        const double q = median(quietWaits[s.name]);
        const double o = median(bridgeWaits[s.name]);
        const double l = median(listenedWaits[s.name]);
        const double e = median(events[s.name]);
        std::printf("%-8s %8.1f %8.1f %8.1f %7.2f %7.2f %8.0f %12.1f %16.0f\n", s.name, q, o, l, q > 0 ? l / q : 0.0,
                    o > 0 ? l / o : 0.0, e, e / s.changes, median(childrenChanged[s.name]));
    }
    std::printf("\nmedians of the main thread's processor time (ms) in those longest waits\n");
    std::printf("%-8s %8s %8s %8s %7s %7s\n", "step", "quiet", "on", "listened", "l/quiet", "l/on");
    for (const Step& s : kSteps) {
        if (quietBusy[s.name].empty() || listenedBusy[s.name].empty())
            continue;
        const double q = median(quietBusy[s.name]);
        const double o = median(bridgeBusy[s.name]);
        const double l = median(listenedBusy[s.name]);
        std::printf("%-8s %8.1f %8.1f %8.1f %7.2f %7.2f\n", s.name, q, o, l, q > 0 ? l / q : 0.0,
                    o > 0 ? l / o : 0.0);
    }
    std::printf("aim: at most a few hundred events per change; the listened wait within 1.25 of the quiet one\n");
    std::printf("(on: QT_LINUX_ACCESSIBILITY_ALWAYS_ON, the app's accessibility on with no listener registered)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString role = qEnvironmentVariable(kRole.toLatin1());
    if (role == QLatin1String("app"))
        return runApp(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString look = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("classic");
    if (role == QLatin1String("session"))
        return runSession(self, files, pairs, look);
    // A display and a session bus of its own, so the accessibility bus and
    // its listener are this run's alone.
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRole, QStringLiteral("session"));
    for (const QString& k : env.keys()) {
        if (k.startsWith(QLatin1String("DBUS_")) || k == QLatin1String("DISPLAY") || k.startsWith(QLatin1String("AT_SPI")))
            env.remove(k);
    }
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(QStringLiteral("xvfb-run"),
                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24 -nolisten tcp"),
                  QStringLiteral("dbus-run-session"), QStringLiteral("--"), self, QString::number(files),
                  QString::number(pairs), look});
    if (!inside.waitForStarted()) {
        std::fprintf(stderr, "xvfb-run did not start (xvfb?)\n");
        return 1;
    }
    inside.waitForFinished(-1);
    return inside.exitCode();
}
