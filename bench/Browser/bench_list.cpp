// The list and details views over a 100,000-file folder, offscreen. Each
// figure is printed with its reference from the same run and their ratio:
//   - opening the folder with the details table shown, to the first paint of
//     its rows, against opening it in the state alone;
//   - one pixel-size republish of every row (same ids, same order): model
//     refresh plus one repaint, against a forced reset of the same rows;
//   - a selection change written into the table, select all and one row
//     again after it (medians of five rounds), against the same reset;
//   - view-mode switches between list, details and grid each way, from the
//     command to the pane painted, against the first paint of a new pane
//     opened in that mode;
//   - the table scrolled end to end a page per frame: p99 frame time.
//   bench_list [folder]   (default: 100,000 empty files in a temporary folder)
#include "BenchStubs.h"
#include "BenchSupport.h"

#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

double elapsedMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void waitScan(AppState& state)
{
    QElapsedTimer t;
    t.start();
    while ((state.isScanning() || t.elapsed() < 5) && t.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop for `ms`, so that work the last step left behind ends.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const char* what, double value, const char* unit, const char* reference, double ref)
{
    std::printf("%-44s %10.2f %s   reference (%s) %10.2f %s   ratio %.3f\n", what, value, unit, reference, ref, unit,
                ref > 0 ? value / ref : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QApplication app(argc, argv);

    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (folder.isEmpty()) {
        folder = home.filePath(QStringLiteral("flat100k"));
        QDir().mkpath(folder);
        for (int i = 0; i < 100000; ++i) {
            const QByteArray name = QFile::encodeName(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    const QString other = home.filePath(QStringLiteral("other"));
    QDir().mkpath(other);

    BenchHome bench(home.path());
    MainWindowLayout layout(bench.settings.get());
    AppState::Dependencies deps = bench.dependencies();
    deps.picturesFolder = other;
    // No header reads: the republish below is made by hand.
    deps.pixelSizeReader = [](const QString&) { return std::optional<QSize>(); };
    AppState state(deps);
    state.setViewMode(AppState::ViewMode::Details);

    // Warm the listing so both openings read the same cached directory.
    state.navigateTo(folder);
    waitScan(state);
    state.navigateTo(other);
    waitScan(state);

    QElapsedTimer t;
    t.start();
    state.navigateTo(folder);
    waitScan(state);
    const double stateOnly = elapsedMs(t);
    state.navigateTo(other);
    waitScan(state);

    BrowserCoreView view(state, layout, *bench.settings, 0);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    BrowserTableView* table = view.listView()->table();
    BrowserRowsModel* rows = view.listView()->rows();
    t.restart();
    state.navigateTo(folder);
    waitScan(state);
    view.refreshNow();
    table->viewport()->repaint();
    const double withTable = elapsedMs(t);
    report("open folder, details shown, to first paint", withTable, "ms", "state only", stateOnly);

    // One pixel-size pass: every row gets a size, same ids and order.
    QList<ImageRecord> sized = state.displayedImages().toList();
    for (ImageRecord& r : sized) {
        r.width = 4000;
        r.height = 3000;
    }
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    t.restart();
    rows->setRows(rows->folders(), sized);
    table->viewport()->repaint();
    const double republish = elapsedMs(t);
    const qsizetype changedSignals = changed.size();
    const qsizetype resetSignals = resets.size();

    QList<ImageRecord> reordered = sized;
    std::reverse(reordered.begin(), reordered.end());
    rows->setRows(rows->folders(), reordered);
    t.restart();
    rows->setRows(rows->folders(), sized); // another order: a reset
    table->viewport()->repaint();
    const double forcedReset = elapsedMs(t);
    report("pixel-size republish of all rows", republish, "ms", "forced reset", forcedReset);
    std::printf("  model signals in the republish: dataChanged %lld, reset %lld\n", qlonglong(changedSignals),
                qlonglong(resetSignals));

    const QString picked = sized.at(sized.size() / 2).path;
    view.listView()->setInputs(view.makeInputs());
    t.restart();
    state.setSelection({picked});
    view.refreshNow();
    table->viewport()->repaint();
    const double selectOne = elapsedMs(t);
    report("selection change (one row)", selectOne, "ms", "forced reset", forcedReset);
    // Select all and back to one row, each from the command to the painted
    // rows, once the folder has settled; the median of five rounds.
    settle(500);
    std::vector<double> selectAllMs, backToOneMs;
    for (int round = 0; round < 5; ++round) {
        t.restart();
        state.selectAll();
        view.refreshNow();
        table->viewport()->repaint();
        selectAllMs.push_back(elapsedMs(t));
        QApplication::processEvents();
        t.restart();
        state.setSelection({picked});
        view.refreshNow();
        table->viewport()->repaint();
        backToOneMs.push_back(elapsedMs(t));
        QApplication::processEvents();
    }
    report("select all 100,000 rows", BenchSupport::median(selectAllMs), "ms", "forced reset", forcedReset);
    report("one row again after select all", BenchSupport::median(backToOneMs), "ms", "forced reset", forcedReset);

    // View-mode switches, from the command to the pane painted: the state's
    // setter, the turn that follows (where the pane refreshes), then a paint.
    // Reference: the first paint of a new pane that opens in that mode.
    {
        using Mode = AppState::ViewMode;
        const auto name = [](Mode m) {
            return m == Mode::Grid ? "grid" : m == Mode::List ? "list" : "details";
        };
        const auto firstPaint = [&](Mode m) {
            state.setViewMode(m);
            settle(200);
            QElapsedTimer clock;
            clock.start();
            BrowserCoreView fresh(state, layout, *bench.settings, 0);
            fresh.resize(1000, 700);
            fresh.show();
            fresh.refreshNow();
            fresh.repaint();
            return elapsedMs(clock);
        };
        const Mode modes[] = {Mode::List, Mode::Details, Mode::Grid};
        double reference[3] = {};
        for (int i = 0; i < 3; ++i)
            reference[i] = firstPaint(modes[i]);
        const std::pair<Mode, Mode> steps[] = {
            {Mode::List, Mode::Details}, {Mode::Details, Mode::List}, {Mode::Details, Mode::Grid},
            {Mode::Grid, Mode::Details}, {Mode::List, Mode::Grid},    {Mode::Grid, Mode::List},
        };
        for (const auto& [from, to] : steps) {
            state.setViewMode(from);
            view.refreshNow();
            view.repaint();
            settle(300);
            t.restart();
            state.setViewMode(to);
            QApplication::processEvents();
            view.repaint();
            const double switchMs = elapsedMs(t);
            const int index = to == Mode::List ? 0 : to == Mode::Details ? 1 : 2;
            char what[64];
            std::snprintf(what, sizeof what, "view mode %s -> %s, to the paint", name(from), name(to));
            report(what, switchMs, "ms", "first paint", reference[index]);
        }
        state.setViewMode(Mode::Details);
        view.refreshNow();
        settle(300);
    }

    QApplication::processEvents();
    QScrollBar* bar = table->verticalScrollBar();
    bar->setValue(0);
    QList<double> frames;
    while (bar->value() < bar->maximum()) {
        t.restart();
        bar->setValue(bar->value() + bar->pageStep());
        table->viewport()->repaint();
        frames << elapsedMs(t);
    }
    std::sort(frames.begin(), frames.end());
    const double p99 = frames.isEmpty() ? 0 : frames.at(std::min<qsizetype>(frames.size() - 1, qsizetype(frames.size() * 0.99)));
    const double median = frames.isEmpty() ? 0 : frames.at(frames.size() / 2);
    report("scroll a page per frame, p99 frame", p99, "ms", "median frame", median);
    std::printf("  frames %lld, rows %d\n", qlonglong(frames.size()), rows->rowCount());
    state.shutdown();
    return 0;
}
