// Main-thread time (CPU time of the main thread, steady on a busy machine,
// with the wall time beside it) of a theme switch with the real panes: from the reopen
// request to the end of the window's next paint (the frame change of a
// shell without a title bar included), in the grid and in the details
// table, with a folder of many files shown against an empty folder, in the
// same process (offscreen). Every pair of themes that has a shell is
// switched both ways, Classic with each and the themed ones with each
// other; with Classic alone, Classic → Classic (a rebuild).
// Also one refresh of the menu bar.
//   bench_theme_rebuild [count] [runs] [only] [folder]   (defaults 100000, 15, all, all)
// `only` keeps the cases whose line contains it ("details", "aurora → pop"),
// so a profiler sees one case; `folder` ("empty", "few", "many") times the
// switches in that folder alone, so it sees one folder.
#include "AppStores.h"
#include "BenchSupport.h"

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "App/SettingsManager.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace BenchSupport;

namespace {

// The themed shells this build has, by theme.
void registerThemedShells(LumvexApp::Options& options)
{
    options.shells = LumvexApp::themeShells();
}

// The whole window painted once, as its next frame is. Rendered into an
// image: after a change of the window's frame, repaint() paints nothing
// offscreen until the window's next update request.
void paintWindow(MainWindow* window)
{
    static QImage frame;
    const QSize size = window->size() * window->devicePixelRatioF();
    if (frame.size() != size)
        frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(window->devicePixelRatioF());
    window->render(&frame);
}

// CPU time of the calling thread: what the main thread spent, whatever
// else the machine is doing.
double threadMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

// Counts the paints of the window the event loop runs: an update request
// paints what changed, an exposure (after a frame change) the whole window.
// Watches the window and its widget: the widget's own update requests (a
// switch without a frame change) never reach the window.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// CPU time the process's other threads have used so far, and whether one
// of them is running or waiting for the disk now.
struct OtherThreads {
    double milliseconds = 0;
    bool busy = false;
};

OtherThreads otherThreads()
{
    const QString self = QString::number(gettid());
    OtherThreads out;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (schedstat.open(QIODevice::ReadOnly))
            out.milliseconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (stat.open(QIODevice::ReadOnly)) {
            // The state follows the parenthesised name.
            const QByteArray line = stat.readAll();
            const qsizetype at = line.lastIndexOf(')') + 2;
            const char state = at >= 2 && at < line.size() ? line.at(at) : '?';
            out.busy = out.busy || state == 'R' || state == 'D';
        }
    }
    return out;
}

// Runs the event loop until the background work a folder started (pixel
// sizes, database rows, thumbnails) has stopped: for half a second no other
// thread used more than a millisecond, none was seen running or waiting for
// the disk. A switch measured meanwhile would share the cores and the
// allocator with it.
void waitForQuiet()
{
    QElapsedTimer total;
    total.start();
    OtherThreads last = otherThreads();
    int quietSteps = 0;
    while (total.elapsed() < 120000) {
        waitUntil([t = QElapsedTimer()]() mutable {
            if (!t.isValid())
                t.start();
            return t.elapsed() >= 100;
        });
        const OtherThreads now = otherThreads();
        const bool quiet = now.milliseconds - last.milliseconds < 1 && !now.busy;
        quietSteps = quiet ? quietSteps + 1 : 0;
        if (quietSteps >= 5)
            return;
        last = now;
    }
    std::fprintf(stderr, "the background work did not stop\n");
}

// Switches to `to` through the settings and a reopen request, as the
// display settings do; timed to the end of the first paint after it: the
// one the event loop runs, else (none came) a rendering of the whole window.
Cost switchTo(LumvexApp& lumvex, MainWindow* window, ThemeKind to)
{
    static PaintCounter* paints = nullptr;
    if (!paints) {
        paints = new PaintCounter;
        window->windowHandle()->installEventFilter(paints);
        window->installEventFilter(paints);
    }
    SettingsManager& settings = *lumvex.options().settings;
    const double cpu = threadMilliseconds();
    QElapsedTimer t;
    t.start();
    settings.setThemeKind(to);
    if (window->content()->shownTheme() == window->content()->builtTheme(to))
        window->content()->rebuild(to); // the same shell: a plain rebuild
    else
        window->content()->reopenWithSelectedTheme();
    paints->count = 0;
    QApplication::processEvents();
    if (paints->count == 0)
        paintWindow(window);
    const Cost cost{t.nsecsElapsed() / 1e6, threadMilliseconds() - cpu};
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return cost;
}

struct Medians {
    Cost there;
    Cost back;
};

// Medians of `runs` switches from → to and back.
Medians measure(LumvexApp& lumvex, MainWindow* window, ThemeKind from, ThemeKind to, int runs)
{
    std::vector<double> there[2];
    std::vector<double> back[2];
    switchTo(lumvex, window, from);
    for (int i = 0; i < runs + 2; ++i) {
        const Cost a = switchTo(lumvex, window, to);
        const Cost b = switchTo(lumvex, window, from);
        if (i >= 2) { // the first rounds warm caches up
            there[0].push_back(a.wall);
            there[1].push_back(a.cpu);
            back[0].push_back(b.wall);
            back[1].push_back(b.cpu);
        }
    }
    return {{median(there[0]), median(there[1])}, {median(back[0]), median(back[1])}};
}

// A repaint of the whole window without a switch: what the first paint
// after a switch costs in any case (main-thread time).
double repaintOnly(MainWindow* window, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double cpu = threadMilliseconds();
        paintWindow(window);
        ms.push_back(threadMilliseconds() - cpu);
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each case's lines as it ends, whole, even into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString folderOnly = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    auto times = [&](const char* folder) { return folderOnly.isEmpty() || folderOnly == QLatin1String(folder); };

    QTemporaryDir root;
    const QString many = root.filePath(QStringLiteral("many"));
    const QString none = root.filePath(QStringLiteral("none"));
    // More than the window shows in either view, a hundredth of the default count.
    const QString few = root.filePath(QStringLiteral("few"));
    const int fewCount = std::min(count, 1000);
    QDir().mkpath(none);
    makeEmptyImages(many, count);
    makeEmptyImages(few, fewCount);

    AppStores stores(root.path());
    LumvexApp::Options options = stores.options(none);
    options.panes = LumvexApp::classicPanes();
    // Never opened here; present so the menu rules run in full.
    options.panes.batchSheet = [](const PaneContext&) -> QDialog* { return nullptr; };
    options.panes.videoCompressSheet = [](const PaneContext&) -> QDialog* { return nullptr; };
    options.panes.watermarkEditor = [](const PaneContext&, const QString&) -> QWidget* { return nullptr; };
    registerThemedShells(options);
    std::vector<ThemeKind> themes{ThemeKind::classic};
    for (const auto& [kind, maker] : options.shells) {
        if (maker && kind != ThemeKind::classic)
            themes.push_back(kind);
    }
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1600, 1000);
    AppState& state = *lumvex.state();

    // Shows `folder` once it is listed and its background work is done.
    auto show = [&](const QString& folder, int expected) {
        state.navigateTo(folder);
        if (!waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == expected; }))
            std::fprintf(stderr, "%s did not load\n", qPrintable(folder));
        QApplication::processEvents();
        paintWindow(window);
        waitForQuiet();
    };
    // The middle file selected and focused (the grid scrolls to it), as after browsing.
    auto selectMiddle = [&](int files) {
        if (files == 0)
            return;
        const QString middle = state.displayedImages().value(files / 2).path;
        state.setSelection({middle});
        state.setFocusedID(middle);
        QApplication::processEvents();
        paintWindow(window);
        waitForQuiet();
    };

    // Classic → Classic when it is the only shell; else Classic ↔ each theme.
    std::vector<std::pair<ThemeKind, ThemeKind>> pairs;
    if (themes.size() == 1)
        pairs.emplace_back(ThemeKind::classic, ThemeKind::classic);
    for (size_t i = 1; i < themes.size(); ++i)
        pairs.emplace_back(ThemeKind::classic, themes[i]);
    // And between the themed shells (Aurora ↔ Pop ...).
    for (size_t i = 1; i < themes.size(); ++i) {
        for (size_t j = i + 1; j < themes.size(); ++j)
            pairs.emplace_back(themes[i], themes[j]);
    }

    for (AppState::ViewMode mode : {AppState::ViewMode::Grid, AppState::ViewMode::Details}) {
        state.setViewMode(mode);
        const char* modeName = mode == AppState::ViewMode::Grid ? "grid" : "details";
        for (const auto& [from, to] : pairs) {
            const QString name = QStringLiteral("%1 %2 → %3").arg(QLatin1String(modeName), rawValue(from), rawValue(to));
            if (!only.isEmpty() && !name.contains(only, Qt::CaseInsensitive))
                continue;
            Medians empty, some, full;
            double emptyPaint = 0, somePaint = 0, fullPaint = 0;
            if (times("empty")) {
                show(none, 0);
                empty = measure(lumvex, window, from, to, runs);
                emptyPaint = repaintOnly(window, runs);
            }
            if (times("few")) {
                show(few, fewCount);
                selectMiddle(fewCount);
                some = measure(lumvex, window, from, to, runs);
                somePaint = repaintOnly(window, runs);
            }
            if (times("many")) {
                show(many, count);
                selectMiddle(count);
                full = measure(lumvex, window, from, to, runs);
                fullPaint = repaintOnly(window, runs);
            }
            state.setSelection({});
            auto line = [&](const char* direction, const Cost& e, const Cost& f, const Cost& m) {
                std::printf("%s %s: main thread empty %.2f ms, %d files %.2f ms (ratio %.2f; against %d files %.2f ms, "
                            "%.2f); wall %.2f / %.2f ms  (aim: ≤ 100 ms, ≤ 1.2×)\n",
                            modeName, direction, e.cpu, count, m.cpu, m.cpu / e.cpu, fewCount, f.cpu,
                            m.cpu / f.cpu, e.wall, m.wall);
            };
            const QByteArray there = rawValue(from).toUtf8() + " → " + rawValue(to).toUtf8();
            const QByteArray back = rawValue(to).toUtf8() + " → " + rawValue(from).toUtf8();
            line(there.constData(), empty.there, some.there, full.there);
            line(back.constData(), empty.back, some.back, full.back);
            std::printf("  a plain repaint of the window (main thread): empty %.2f ms, %d files %.2f ms, %d files "
                        "%.2f ms\n",
                        emptyPaint, fewCount, somePaint, count, fullPaint);
        }
    }
    if (!folderOnly.isEmpty())
        return 0;

    auto timeMenus = [&] {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            window->refreshMenus();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(ms);
    };
    show(many, count);
    const double menusFull = timeMenus();
    state.setSelection({state.displayedImages().value(count / 2).path});
    const double menusSelected = timeMenus();
    state.setSelection({});
    show(none, 0);
    const double menusEmpty = timeMenus();
    std::printf("menu refresh: empty %.3f ms, %d files %.3f ms (one selected %.3f ms), ratio %.2f\n", menusEmpty,
                count, menusFull, menusSelected, menusFull / menusEmpty);
    return 0;
}
