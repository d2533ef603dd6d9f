// Painting cost of each themed shell against Classic, in the same run,
// offscreen, 100,000 files (hard links to one small JPEG, so the thumbnails
// on screen are in memory before the timing starts):
// - repaint: 300 full repaints of a 1600 × 1000 window with 20 files
//   selected, the dock, a status message and the information panel;
// - resize: a sweep of the window's width from 1200 to 1600, 4 px a step,
//   each step laid out and painted (what the window did not paint itself
//   in the step's events is painted by the benchmark, nothing twice);
// - scroll: the grid scrolled 4 rows a frame from the top, 400 frames, each
//   frame the scroll, the results applied and the paint (main-thread time).
// The folder also holds 200 subfolders of 0 to 3 photos, the Clay folder
// tiles with their previews (the first pass loads them).
// Pop is measured against Classic with 100 files selected, 12 folder cards
// and 200 pinned folders in the sidebar, and once more with every file selected.
// Select all: from nothing selected, Ctrl+A's state change, what it sets off
// on the main thread and the next full paint, against the same step selecting
// one file, in Pop and in Classic.
// Ratio 1 in this process, ratio 2 in a child started with QT_SCALE_FACTOR=2.
// Wall and main-thread CPU times: on a busy machine the wall time also holds
// the waits for other processes.
//   bench_themes [count]   (default 100000)
// LUMVEX_BENCH_PARTS=1 adds where a full paint and a resize step go (each
// region painted alone, the layout and the window's own paint, page faults,
// resident memory after the sweep, the backdrop's rendering);
// LUMVEX_BENCH_PROFILE=1 adds a loop of themed resizes for a profiler (Classic's
// too with LUMVEX_BENCH_PROFILE_THEME=classic);
// LUMVEX_BENCH_PROFILE=scroll a loop of scroll sweeps in the theme named by
// LUMVEX_BENCH_PROFILE_THEME (default clay); =repaint a loop of its full
// repaints; =selectall a loop of Pop's select-all steps (see below).
// LUMVEX_BENCH_ONLY=pop leaves out Aurora and Clay; =aurora leaves out Clay and Pop;
// =repaint measures only the full repaints of every theme.
#include "AppStores.h"
#include "BenchSupport.h"

#include "App/LumvexApp.h"
#include "App/State/AppState.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/MainWindow/Aurora/AuroraBackground.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <QBackingStore>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/resource.h>
#include <ctime>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <vector>

using namespace BenchSupport;

namespace {

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

bool makeCorpus(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QImage image(320, 213, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 213);
    g.setColorAt(0, QColor(40, 120, 200));
    g.setColorAt(1, QColor(220, 140, 60));
    p.fillRect(image.rect(), g);
    p.end();
    QString first;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        if (i % 50000 == 0) {
            first = path;
            if (!image.save(first, "JPEG", 85))
                return false;
        } else if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0
                   && errno != EEXIST) {
            return false;
        }
    }
    for (int i = 0; i < 200; ++i) {
        const QString sub = folder + QStringLiteral("/album %1").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(sub);
        for (int k = 0; k < i % 4; ++k) {
            const QString path = sub + QStringLiteral("/%1.jpg").arg(k);
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0
                && errno != EEXIST)
                return false;
        }
    }
    return true;
}

constexpr int kFolders = 12;
constexpr int kPinned = 200;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Main-thread minor page faults: fresh memory (a new window surface, a new
// cached picture) shows as one fault a page.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Wall and main-thread CPU milliseconds of each frame: on a busy machine the
// wall time also holds the waits for other processes.
struct Series {
    std::vector<double> wall, cpu;
    void add(const QElapsedTimer& t, double cpuStart)
    {
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
};

struct Figures {
    Series repaint, resize, scroll;
};

bool repaintOnly()
{
    return qEnvironmentVariable("LUMVEX_BENCH_ONLY") == QLatin1String("repaint");
}

void switchTo(MainWindow* window, SettingsManager& settings, ThemeKind kind)
{
    settings.setThemeKind(kind);
    window->content()->reopenWithSelectedTheme();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Figures measure(MainWindow* window, AppState& state, const QStringList& selected)
{
    Figures f;
    window->resize(1600, 1000);
    state.setSelection(QSet<QString>(selected.begin(), selected.end()));
    state.setFocusedID(selected.first());
    state.showStatus(QStringLiteral("已拷贝 20 项，到目标文件夹按 Ctrl+V 粘贴"));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    QImage frame(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(window->devicePixelRatioF());
    // Untimed: the first paint into a new image also faults its pages in,
    // which a window's kept backing store does not.
    window->render(&frame);
    for (int i = 0; i < 300; ++i) {
        if (i % 100 == 0)
            state.showStatus(QStringLiteral("已拷贝 20 项，到目标文件夹按 Ctrl+V 粘贴"));
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        // Into an image of the window's size: the same full paint of every
        // widget for each theme, whatever the backing store's state after a
        // change of the window's frame.
        window->render(&frame);
        f.repaint.add(t, cpu);
    }
    if (qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("repaint")
        && rawValue(LumvexTheme::activeKind()) == qEnvironmentVariable("LUMVEX_BENCH_PROFILE_THEME", QStringLiteral("clay"))) {
        std::printf("repaint loop in process %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
        for (int i = 0; i < 3000; ++i)
            window->render(&frame);
    }
    if (repaintOnly())
        return f;
    if (qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("scroll")) {
        // Only scrolls of the theme named by LUMVEX_BENCH_PROFILE_THEME, for a profiler.
        const QString only = qEnvironmentVariable("LUMVEX_BENCH_PROFILE_THEME", QStringLiteral("clay"));
        auto* browser = window->findChild<BrowserCoreView*>();
        ThumbnailGridView* grid = browser ? browser->gridView() : nullptr;
        if (grid && rawValue(LumvexTheme::activeKind()) == only) {
            std::printf("scroll loop in process %lld\n", QCoreApplication::applicationPid());
            std::fflush(stdout);
            QScrollBar* bar = grid->verticalScrollBar();
            const int step = int(4 * (state.thumbnailItemWidth() + 40));
            for (int round = 0; round < 30; ++round) {
                bar->setValue(0);
                QApplication::processEvents();
                for (int i = 0; i < 400 && bar->value() < bar->maximum(); ++i) {
                    bar->setValue(bar->value() + step);
                    QApplication::processEvents();
                }
            }
        }
    } else if (qEnvironmentVariableIsSet("LUMVEX_BENCH_PROFILE")
               && qEnvironmentVariable("LUMVEX_BENCH_PROFILE") != QLatin1String("selectall")
               && qEnvironmentVariable("LUMVEX_BENCH_PROFILE") != QLatin1String("details")
               && (LumvexTheme::activeKind() != ThemeKind::classic
                   || qEnvironmentVariable("LUMVEX_BENCH_PROFILE_THEME") == QLatin1String("classic"))) {
        // Only resizes, for a profiler.
        std::printf("resize loop in process %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
        for (int i = 0; i < 600; ++i) {
            window->resize(1200 + (i % 100) * 4, 1000);
            QApplication::processEvents();
        }
    }
    if (qEnvironmentVariableIsSet("LUMVEX_BENCH_PARTS") && LumvexTheme::activeKind() == ThemeKind::aurora) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            const double cpu = threadCpuMs();
            AuroraBackground::render(QSize(1600 - i, 1000), window->devicePixelRatioF(), false);
            ms.push_back(threadCpuMs() - cpu);
        }
        std::printf("    backdrop render cpu p50 %.2f ms\n", percentile(ms, 0.5));
    }
    if (qEnvironmentVariableIsSet("LUMVEX_BENCH_PARTS")) {
        // Where a full paint goes: each direct child of the shell and of its panels alone.
        QWidget* shell = window->content()->shell();
        QList<QWidget*> parts;
        for (QWidget* w : shell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            parts << w;
        for (QWidget* w : shell->findChildren<QWidget*>()) {
            if (w->parentWidget() && w->parentWidget()->parentWidget() == shell && w->isVisible())
                parts << w;
        }
        for (QWidget* w : parts) {
            if (!w->isVisible() || w->size().isEmpty())
                continue;
            QImage img(w->size() * w->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(w->devicePixelRatioF());
            std::vector<double> ms;
            for (int i = 0; i < 30; ++i) {
                const double cpu = threadCpuMs();
                w->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
                ms.push_back(threadCpuMs() - cpu);
            }
            std::printf("    part %-28s %4d×%-4d cpu p50 %.2f ms\n", w->metaObject()->className(), w->width(),
                        w->height(), percentile(ms, 0.5));
        }
    }
    std::vector<double> layoutCpu;
    struct PaintCounter : QObject {
        int paints = 0;
        QWidget* top = nullptr; // when set, what the paints cover of it, in its coordinates
        QRegion covered;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            ++paints;
            auto* w = qobject_cast<QWidget*>(o);
            if (top && w && (w == top || top->isAncestorOf(w)))
                covered += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(top, QPoint()));
            return false;
        }
    } counter;
    // The window's own paints during a step's events (any widget: one
    // covered by opaque children gets none), the benchmark's render left out.
    qApp->installEventFilter(&counter);
    int paintedSteps = 0;
    long eventFaults = 0, renderFaults = 0;
    counter.top = window;
    int madeHere = 0;
    for (int w = 1200; w <= 1600; w += 4) {
        const long faults = minorFaults();
        const int paints = counter.paints;
        counter.covered = QRegion();
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        window->resize(w, 1000);
        QApplication::processEvents();
        const double laidOut = threadCpuMs();
        const long laidOutFaults = minorFaults();
        paintedSteps += counter.paints > paints;
        // What the window did not paint itself in the step's events (offscreen,
        // a window whose frame changed may paint only at its next update
        // request) is painted here; what it painted is not painted twice.
        const QRegion missing = QRegion(window->rect()) - counter.covered;
        if (!missing.isEmpty()) {
            if (frame.size() != window->size() * window->devicePixelRatioF()) {
                frame = QImage(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
                frame.setDevicePixelRatio(window->devicePixelRatioF());
            }
            window->render(&frame, QPoint(), missing);
            ++madeHere;
        }
        f.resize.add(t, cpu);
        layoutCpu.push_back(laidOut - cpu);
        eventFaults += laidOutFaults - faults;
        renderFaults += minorFaults() - laidOutFaults;
    }
    qApp->removeEventFilter(&counter);
    if (qEnvironmentVariableIsSet("LUMVEX_BENCH_PARTS")) {
        const size_t steps = std::max<size_t>(1, layoutCpu.size());
        std::printf("    resize: layout and events (the window's own paint) cpu p50 %.2f p99 %.2f ms, the window "
                    "painted in %d of %zu steps (%d finished by the benchmark); page faults a step: %ld in the events, %ld in the render; "
                    "resident %.0f MiB after the sweep",
                    percentile(layoutCpu, 0.5), percentile(layoutCpu, 0.99), paintedSteps, layoutCpu.size(), madeHere,
                    eventFaults / long(steps), renderFaults / long(steps), residentMiB());
        QElapsedTimer rest;
        rest.start();
        while (rest.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::printf(", %.0f MiB 1.5 s later\n", residentMiB());
    }
    auto* browser = window->findChild<BrowserCoreView*>();
    ThumbnailGridView* grid = browser ? browser->gridView() : nullptr;
    if (grid) {
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(0);
        QApplication::processEvents();
        const int step = int(4 * (state.thumbnailItemWidth() + 40));
        const bool seeThrough = !grid->viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
        const QRect viewportArea(grid->viewport()->mapTo(window, QPoint()), grid->viewport()->size());
        frame = QImage(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(window->devicePixelRatioF());
        PaintCounter viewportPaints;
        grid->viewport()->installEventFilter(&viewportPaints);
        int madeHere = 0;
        for (int i = 0; i < 400 && bar->value() < bar->maximum(); ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            const int paintsBefore = viewportPaints.paints;
            bar->setValue(bar->value() + step);
            QApplication::processEvents();
            if (seeThrough && viewportPaints.paints == paintsBefore) {
                // A frame whose events did not paint the viewport (offscreen,
                // a window whose frame changed paints only at its next update
                // request): what the window repaints for a see-through
                // viewport, its area with everything under it, is painted
                // here. A frame the window painted is not painted twice.
                window->render(&frame, viewportArea.topLeft(), QRegion(viewportArea));
                ++madeHere;
            }
            f.scroll.add(t, cpu);
        }
        grid->viewport()->removeEventFilter(&viewportPaints);
        if (qEnvironmentVariableIsSet("LUMVEX_BENCH_PARTS"))
            std::printf("    scroll: %zu frames, %d viewport paints, %d of them made by the benchmark\n",
                        f.scroll.cpu.size(), viewportPaints.paints, madeHere);
        bar->setValue(0);
        QApplication::processEvents();
    }
    return f;
}

struct SelectFigures {
    // events: the selection's change, what it sets off and the window's own
    // paint of what changed; total: then a full repaint as well.
    Series allEvents, all, oneEvents, one;
    int allPaints = 0, onePaints = 0; // steps in which the grid painted itself
    // Large selections that are not "all", through the grid's input: from
    // select all, Ctrl+click the last file off; from the first file clicked,
    // Shift+click the last; the reference a plain click on the last file
    // from nothing selected.
    Series offEvents, off, shiftEvents, shift, clickEvents, click;
    int offPaints = 0, shiftPaints = 0, clickPaints = 0;
    Series detailsOffEvents, detailsOff, detailsShiftEvents, detailsShift, detailsClickEvents, detailsClick;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The same gestures in the details view: from select all, Ctrl+click the
// last row off; from the first file's row clicked, Shift+click the last; the
// reference a plain click on the last row.
void measureDetails(MainWindow* window, AppState& state, SelectFigures& f)
{
    state.setViewMode(AppState::ViewMode::Details);
    settle();
    QTableView* table = nullptr;
    for (QTableView* t : window->findChildren<QTableView*>()) {
        if (t->isVisible() && t->model() && t->model()->rowCount() >= int(state.displayedImages().size()))
            table = t;
    }
    if (table) {
        QImage frame(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(window->devicePixelRatioF());
        const int last = table->model()->rowCount() - 1;
        const int firstFile = last + 1 - int(state.displayedImages().size());
        auto clickAt = [&](int row, Qt::KeyboardModifiers modifiers) {
            const QModelIndex index = table->model()->index(row, 0);
            table->scrollTo(index);
            const QPoint at = table->visualRect(index).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, modifiers);
            QApplication::sendEvent(table->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, modifiers);
            QApplication::sendEvent(table->viewport(), &release);
        };
        auto timed = [&](Series& events, Series& total, const std::function<void()>& setUp,
                         const std::function<void()>& act) {
            state.setSelection({});
            state.setFocusedID(std::nullopt);
            settle();
            setUp();
            settle();
            table->scrollTo(table->model()->index(last, 0));
            settle();
            window->render(&frame);
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            act();
            settle();
            events.add(t, cpu);
            window->render(&frame);
            total.add(t, cpu);
        };
        // LUMVEX_BENCH_PROFILE=details repeats Pop's details steps for a profiler.
        const bool profile = qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("details")
                             && LumvexTheme::activeKind() == ThemeKind::pop;
        if (profile) {
            std::printf("details loop in process %lld\n", QCoreApplication::applicationPid());
            std::fflush(stdout);
        }
        for (int i = 0; i < (profile ? 300 : 30); ++i) {
            timed(f.detailsOffEvents, f.detailsOff, [&] { state.selectAll(); },
                  [&] { clickAt(last, Qt::ControlModifier); });
            timed(f.detailsShiftEvents, f.detailsShift, [&] { clickAt(firstFile, Qt::NoModifier); },
                  [&] { clickAt(last, Qt::ShiftModifier); });
            timed(f.detailsClickEvents, f.detailsClick, [] {}, [&] { clickAt(last, Qt::NoModifier); });
        }
    }
    state.setSelection({});
    state.setViewMode(AppState::ViewMode::Grid);
    settle();
}

// From nothing selected: Ctrl+A (what the menu command calls), the
// notifications and the refreshes they queue, the window's paint, then a
// full paint; the same with one file selected instead as the reference.
SelectFigures measureSelectAll(MainWindow* window, AppState& state)
{
    SelectFigures f;
    QImage frame(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(window->devicePixelRatioF());
    const QString first = state.displayedImages().value(0).path;
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            seen |= e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    auto* browser = window->findChild<BrowserCoreView*>();
    if (browser && browser->gridView())
        browser->gridView()->viewport()->installEventFilter(&paints);
    const bool profile = qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("selectall")
                         && LumvexTheme::activeKind() == ThemeKind::pop;
    if (profile) {
        std::printf("select-all loop in process %lld\n", QCoreApplication::applicationPid());
        std::fflush(stdout);
    }
    ThumbnailGridView* grid = browser ? browser->gridView() : nullptr;
    // Through the grid's own input, as the user would; select all focuses
    // (and so shows) the last file.
    auto clickAt = [&](int index, Qt::KeyboardModifiers modifiers) {
        const QPoint at = grid->visualRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(grid->viewport(), &release);
    };
    const bool inputs = grid && grid->isVisible();
    const int last = inputs ? grid->count() - 1 : 0;
    const int firstFile = last + 1 - int(state.displayedImages().size());
    // Untimed set-up, then the timed step.
    auto timed = [&](Series& events, Series& total, int& painted, const std::function<void()>& setUp,
                     const std::function<void()>& act) {
        state.setSelection({});
        state.setFocusedID(std::nullopt);
        settle();
        setUp();
        settle();
        window->render(&frame);
        paints.seen = false;
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        act();
        settle();
        events.add(t, cpu);
        painted += paints.seen;
        window->render(&frame);
        total.add(t, cpu);
    };
    // From nothing selected.
    auto step = [&](Series& events, Series& total, int& painted, const std::function<void()>& select) {
        timed(events, total, painted, [] {}, select);
    };
    for (int i = 0; i < (profile ? 1000 : 60); ++i) {
        step(f.allEvents, f.all, f.allPaints, [&] { state.selectAll(); });
        step(f.oneEvents, f.one, f.onePaints, [&] {
            state.setSelection({first});
            state.setFocusedID(first);
        });
        if (!inputs)
            continue;
        // Select all shows the last file.
        timed(f.offEvents, f.off, f.offPaints, [&] { state.selectAll(); },
              [&] { clickAt(last, Qt::ControlModifier); });
        timed(f.shiftEvents, f.shift, f.shiftPaints,
              [&] {
                  grid->scrollToItem(firstFile);
                  settle();
                  clickAt(firstFile, Qt::NoModifier);
                  settle();
                  grid->scrollToItem(last);
              },
              [&] { clickAt(last, Qt::ShiftModifier); });
        timed(f.clickEvents, f.click, f.clickPaints, [&] { grid->scrollToItem(last); },
              [&] { clickAt(last, Qt::NoModifier); });
    }
    if (browser && browser->gridView())
        browser->gridView()->viewport()->removeEventFilter(&paints);
    state.setSelection({});
    settle();
    if (!profile)
        measureDetails(window, state, f);
    return f;
}

void reportSelectAll(const char* theme, const SelectFigures& f)
{
    auto line = [](const char* what, const Series& events, const Series& total, int painted) {
        std::printf("      %-10s events and own paint cpu p50 %6.2f p99 %6.2f ms (grid painted in %d of %zu); "
                    "with a full repaint cpu p50 %6.2f p99 %6.2f · wall p50 %6.2f p99 %6.2f ms\n",
                    what, percentile(events.cpu, 0.5), percentile(events.cpu, 0.99), painted, events.cpu.size(),
                    percentile(total.cpu, 0.5), percentile(total.cpu, 0.99), percentile(total.wall, 0.5),
                    percentile(total.wall, 0.99));
    };
    if (f.one.cpu.empty())
        return;
    const double refCpu = percentile(f.one.cpu, 0.99);
    std::printf("    %s select all, then one file (total cpu p99 %.2f× one file):\n", theme,
                refCpu > 0 ? percentile(f.all.cpu, 0.99) / refCpu : 0);
    line("all", f.allEvents, f.all, f.allPaints);
    line("one file", f.oneEvents, f.one, f.onePaints);
    if (f.click.cpu.empty())
        return;
    const double clickCpu = percentile(f.click.cpu, 0.99);
    std::printf("    %s from all, through the grid (total cpu p99: ctrl+click off %.2f×, shift+click first to last %.2f× a click):\n",
                theme, clickCpu > 0 ? percentile(f.off.cpu, 0.99) / clickCpu : 0,
                clickCpu > 0 ? percentile(f.shift.cpu, 0.99) / clickCpu : 0);
    line("ctrl+click", f.offEvents, f.off, f.offPaints);
    line("shift+click", f.shiftEvents, f.shift, f.shiftPaints);
    line("click", f.clickEvents, f.click, f.clickPaints);
    if (f.detailsClick.cpu.empty())
        return;
    const double rowCpu = percentile(f.detailsClick.cpu, 0.99);
    std::printf("    %s details view (total cpu p99: ctrl+click off %.2f×, shift+click first to last %.2f× a click):\n",
                theme, rowCpu > 0 ? percentile(f.detailsOff.cpu, 0.99) / rowCpu : 0,
                rowCpu > 0 ? percentile(f.detailsShift.cpu, 0.99) / rowCpu : 0);
    const int rows = int(f.detailsClick.cpu.size());
    line("ctrl+click", f.detailsOffEvents, f.detailsOff, rows);
    line("shift+click", f.detailsShiftEvents, f.detailsShift, rows);
    line("click", f.detailsClickEvents, f.detailsClick, rows);
}

void report(const char* theme, const Figures& f, const Figures& classic)
{
    auto line = [](const char* what, const Series& s, const Series& reference) {
        const double wall = percentile(s.wall, 0.99);
        const double cpu = percentile(s.cpu, 0.99);
        const double refCpu = percentile(reference.cpu, 0.99);
        std::printf("    %-8s wall p50 %6.2f p99 %6.2f ms · cpu p50 %6.2f p99 %6.2f ms (p99 %.2f× Classic)\n", what,
                    percentile(s.wall, 0.5), wall, percentile(s.cpu, 0.5), cpu, refCpu > 0 ? cpu / refCpu : 0);
    };
    std::printf("  %s\n", theme);
    line("repaint", f.repaint, classic.repaint);
    line("resize", f.resize, classic.resize);
    line("scroll", f.scroll, classic.scroll);
}

int runOnce(int count)
{
    QTemporaryDir root;
    const QString many = root.filePath(QStringLiteral("many"));
    const QString none = root.filePath(QStringLiteral("none"));
    QDir().mkpath(none);
    if (!makeCorpus(many, count)) {
        std::fprintf(stderr, "cannot make the corpus\n");
        return 1;
    }
    // Folder cards before the files, and folders for a long sidebar.
    for (int i = 0; i < kFolders; ++i)
        QDir().mkpath(many + QStringLiteral("/文件夹 %1").arg(i));
    const QString pins = root.filePath(QStringLiteral("pins"));
    for (int i = 0; i < kPinned; ++i)
        QDir().mkpath(pins + QStringLiteral("/固定 %1").arg(i));
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    AppStores stores(root.path());
    LumvexApp::Options options = stores.options(none);
    options.panes = LumvexApp::classicPanes();
    options.shells = LumvexApp::themeShells();
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1600, 1000);
    AppState& state = *lumvex.state();
    for (int i = 0; i < kPinned; ++i)
        state.pinFolder(pins + QStringLiteral("/固定 %1").arg(i));
    state.navigateTo(many);
    if (!waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == count; })) {
        std::fprintf(stderr, "the folder did not load\n");
        return 1;
    }
    QStringList selected;
    for (int i = 0; i < 20; ++i)
        selected << state.displayedImages().value(i * 3).path;

    if (qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("scroll")
        || qEnvironmentVariable("LUMVEX_BENCH_PROFILE") == QLatin1String("repaint")) {
        // Only the theme profiled: its first pass loads, the second scrolls.
        const QString only = qEnvironmentVariable("LUMVEX_BENCH_PROFILE_THEME", QStringLiteral("clay"));
        for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
            if (rawValue(kind) == only) {
                switchTo(window, stores.settings, kind);
                measure(window, state, selected);
                measure(window, state, selected);
            }
        }
        lumvex.quit();
        return 0;
    }
    // LUMVEX_BENCH_ONLY=pop measures only Pop against Classic.
    const bool onlyPop = qEnvironmentVariable("LUMVEX_BENCH_ONLY") == QLatin1String("pop");
    const bool onlyAurora = qEnvironmentVariable("LUMVEX_BENCH_ONLY") == QLatin1String("aurora");
    Figures classic, aurora, clay;
    if (!onlyPop) {
        // A first pass fills the thumbnail memory for both.
        switchTo(window, stores.settings, ThemeKind::classic);
        measure(window, state, selected);
        classic = measure(window, state, selected);
        switchTo(window, stores.settings, ThemeKind::aurora);
        aurora = measure(window, state, selected);
        if (onlyAurora) {
            std::printf("ratio %.0f, %d files, 1600 × 1000:\n", window->devicePixelRatioF(), count);
            report("classic", classic, classic);
            report("aurora", aurora, classic);
            std::fflush(stdout);
            lumvex.quit();
            return 0;
        }
        // A first pass loads the folder previews.
        switchTo(window, stores.settings, ThemeKind::clay);
        measure(window, state, selected);
        clay = measure(window, state, selected);
    }

    // Pop against Classic: 100 files selected (a tag on each), the folder
    // cards above them and a 200-row sidebar; then everything selected.
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << state.displayedImages().value(i).path;
    switchTo(window, stores.settings, ThemeKind::classic);
    if (onlyPop)
        measure(window, state, hundred); // fills the thumbnail memory
    const Figures classicCards = measure(window, state, hundred);
    const SelectFigures classicSelect = repaintOnly() ? SelectFigures{} : measureSelectAll(window, state);
    switchTo(window, stores.settings, ThemeKind::pop);
    measure(window, state, hundred);
    const Figures pop = measure(window, state, hundred);
    const SelectFigures popSelect = repaintOnly() ? SelectFigures{} : measureSelectAll(window, state);
    QSet<QString> all;
    for (const ImageRecord& r : state.displayedImages())
        all.insert(r.path);
    state.setSelection(all);
    QApplication::processEvents();
    Series allSelected;
    QImage frame(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(window->devicePixelRatioF());
    window->render(&frame); // untimed, as above
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        window->render(&frame);
        allSelected.add(t, cpu);
    }
    state.setSelection({});

    std::printf("ratio %.0f, %d files, 1600 × 1000:\n", window->devicePixelRatioF(), count);
    if (!onlyPop) {
        report("classic", classic, classic);
        report("aurora", aurora, classic);
        report("clay", clay, classic);
        std::printf("  aims: repaint p99 ≤ 8 ms and ≤ 2× Classic, resize p99 ≤ 16 ms, scroll p99 ≤ 1.5× Classic "
                    "(Clay ≤ 1.2×)\n");
    }
    std::printf("  with 100 selected, %d folder cards and %d sidebar rows:\n", kFolders, kPinned);
    report("classic", classicCards, classicCards);
    report("pop", pop, classicCards);
    std::printf("  pop, all %lld selected: repaint wall p50 %.2f p99 %.2f ms · cpu p50 %.2f p99 %.2f ms\n",
                qlonglong(all.size()), percentile(allSelected.wall, 0.5), percentile(allSelected.wall, 0.99),
                percentile(allSelected.cpu, 0.5), percentile(allSelected.cpu, 0.99));
    reportSelectAll("classic", classicSelect);
    reportSelectAll("pop", popSelect);
    std::printf("  aims: repaint p99 ≤ 8 ms and ≤ 2× Classic, resize p99 ≤ 16 ms, scroll p99 ≤ 1.5× Classic"
                " (Pop: ≤ 1.2×)\n");
    std::fflush(stdout);
    lumvex.quit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc > 2 && QByteArray(argv[2]) == "--child";
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int status = runOnce(count);
    if (child || status != 0)
        return status;
    // Ratio 2 in a child process: the scale factor is the process's.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QString::fromLocal8Bit(argv[0]), {QString::number(count), QStringLiteral("--child")});
    second.waitForFinished(-1);
    return second.exitCode();
}
