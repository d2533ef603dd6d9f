// How the sidebar unfolds a folder of many subfolders (every tenth holding
// one), pinned in a real state object over a temporary home, with the real
// view offscreen. A click on the pinned row's disclosure is measured:
//   T1: click -> every subfolder row shown;
//   T2: click -> every chevron on screen decided (the loader lists the
//       unfolded row, then only rows on screen, by design: rows off screen
//       are decided when scrolled to, so R2 is an upper bound, not a peer);
//   the longest main-thread stall until then (longest event delivery, and
//   the longest gap of a 1 ms heartbeat).
// References in the same run, before the view, each on a fresh cache and one
// thread: R1 = listing the folder; R2 = R1 + listing every subfolder.
// Medians of 3 runs (or `runs`), a fresh injected cache each, each run
// after its own references. Then 100 page-downs: the longest frame.
//   bench_sidebar [count] [runs]   (default 10000, 3)
#include "ProgramHome.h"

#include "App/State/AppState.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Models/FolderChildrenCache.h"
#include "Platform/VolumeSource.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Measures how long each event delivery keeps the main thread.
class MeasuringApp : public QApplication {
public:
    using QApplication::QApplication;
    qint64 longestNs = 0;
    QString longestWhat; // receiver class and event type of the longest delivery
    bool notify(QObject* receiver, QEvent* event) override
    {
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 took = t.nsecsElapsed();
        if (took > longestNs) {
            longestNs = took;
            longestWhat = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ')
                + QString::number(int(event->type()));
        }
        return result;
    }
};

class NoVolumes : public VolumeSource {
public:
    QList<VolumeMount> mounts() const override { return {}; }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

template <typename Done>
bool pump(Done done, int timeoutMs = 60000)
{
    // Sleeps until events come rather than spinning: a spinning main thread
    // takes its core's share from the listing workers (shared cores), which
    // the references, measured alone, do not pay. The heartbeat wakes it
    // every millisecond while measuring; this timer otherwise.
    QTimer wake;
    wake.start(2);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ProgramHome home;
    MeasuringApp app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    const QString big = home.path(QStringLiteral("big"));
    for (int i = 0; i < count; ++i) {
        const QString sub = big + QStringLiteral("/sub %1").arg(i, 6, 10, QLatin1Char('0'));
        QDir().mkpath(i % 10 == 0 ? sub + QStringLiteral("/inner") : sub);
    }

    // References, each taken just before the run it is compared with, so a
    // change of the machine's load between them does not pass for a cost.
    std::vector<double> r1s, r2s;
    auto reference = [&] {
        FolderChildrenCache cache;
        QElapsedTimer t;
        t.start();
        const auto children = cache.children(big);
        const qint64 r1 = t.nsecsElapsed();
        if (children) {
            for (const FolderNode& n : *children)
                cache.children(n.path);
        }
        r1s.push_back(ms(r1));
        r2s.push_back(ms(t.nsecsElapsed()));
    };

    SettingsManager& settingsManager = home.settingsManager();
    NoVolumes volumes;
    AppState state(home.dependencies());
    state.pinFolder(big);

    std::vector<double> t1s, t2s, eventStalls, heartbeatStalls;
    double longestFrame = 0;
    double flattenMs = 0;
    QString longestWhat;
    for (int run = 0; run < runs; ++run) {
        reference();
        FolderChildrenCache cache;
        SidebarView view(state, SidebarStyle::classic, settingsManager, {&volumes, &cache});
        view.resize(240, 800);
        view.show();
        pump([&] { return view.isSettled() && view.lineOf(QStringLiteral("pinned|") + big) >= 0; });
        const int line = view.lineOf(QStringLiteral("pinned|") + big);
        const QRect box = view.disclosureRect(line);

        qint64 lastBeat = 0, longestGap = 0;
        QElapsedTimer clock;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastBeat);
            lastBeat = now;
        });
        auto rowsShown = [&] {
            int shown = 0;
            for (const SidebarRow& r : view.rows())
                shown += r.group == QLatin1String("pinned") && !r.isRoot;
            return shown == count;
        };
        auto chevronsDecided = [&] {
            const qreal top = view.verticalScrollBar()->value();
            const qreal bottom = top + view.viewport()->height();
            const QList<SidebarLine>& lines = view.lines().lines();
            for (int i = view.lines().firstFrom(top); i < lines.size() && lines[i].top < bottom; ++i) {
                if (lines[i].kind != SidebarLine::Kind::folder)
                    continue;
                const SidebarRow& r = view.rows()[lines[i].index];
                if (!r.isRoot && view.tree().listing(r.path).state == SidebarTree::Listing::State::unknown)
                    return false;
            }
            return true;
        };

        app.longestNs = 0;
        clock.start();
        heartbeat.start();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(box.center()), view.viewport()->mapToGlobal(QPointF(box.center())),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        if (!pump(rowsShown))
            return std::fprintf(stderr, "rows never shown\n"), 1;
        t1s.push_back(ms(clock.nsecsElapsed()));
        if (!pump([&] { return chevronsDecided() && view.isSettled(); }))
            return std::fprintf(stderr, "chevrons never decided\n"), 1;
        t2s.push_back(ms(clock.nsecsElapsed()));
        heartbeat.stop();
        eventStalls.push_back(ms(app.longestNs));
        longestWhat = app.longestWhat;
        heartbeatStalls.push_back(ms(longestGap));

        if (run == runs - 1) {
            std::vector<double> flattens;
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer f;
                f.start();
                const QList<SidebarRow> rows =
                    view.tree().flatten(SidebarTree::pinnedRoots(state.pinnedFolders()), QStringLiteral("pinned"), 0);
                flattens.push_back(ms(f.nsecsElapsed()));
            }
            flattenMs = median(flattens);
            for (int i = 0; i < 100; ++i) {
                QElapsedTimer frame;
                frame.start();
                view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
                view.viewport()->repaint();
                QApplication::processEvents();
                longestFrame = std::max(longestFrame, ms(frame.nsecsElapsed()));
            }
        }
    }
    state.shutdown();

    const double R1 = median(r1s), R2 = median(r2s);
    const double T1 = median(t1s), T2 = median(t2s);
    std::vector<double> t1Ratios, t2Ratios;
    for (size_t i = 0; i < t1s.size(); ++i) {
        t1Ratios.push_back(t1s[i] / r1s[i]);
        t2Ratios.push_back(t2s[i] / r2s[i]);
    }
    std::printf("subfolders: %d, runs: %d\n", count, runs);
    std::printf("R1 list the folder:             %8.2f ms\n", R1);
    std::printf("R2 R1 + list every subfolder:   %8.2f ms\n", R2);
    std::printf("T1 click -> all rows shown:     %8.2f ms  = %.2f x R1 (aim <= 1.3; median of per-run ratios %.2f)\n",
                T1, T1 / R1, median(t1Ratios));
    std::printf("T2 click -> chevrons on screen: %8.2f ms  = %.2f x R2, %.2f x R1 (rows on screen only, by design)\n",
                T2, T2 / R2, T2 / R1);
    // The fastest of each: on a busy machine the listing's own spread hides
    // what the view adds to it.
    std::printf("best T1 / best R1:              %8.2f\n",
                *std::min_element(t1s.begin(), t1s.end()) / *std::min_element(r1s.begin(), r1s.end()));
    std::printf("per run, R1 / T1 ms:           ");
    for (size_t i = 0; i < t1s.size(); ++i)
        std::printf(" %.1f/%.1f", r1s[i], t1s[i]);
    std::printf("\n");
    std::printf("flattening the unfolded tree:   %8.2f ms\n", flattenMs);
    std::printf("longest event delivery:         %8.2f ms (aim < 16), last run: %s\n", median(eventStalls),
                qPrintable(longestWhat));
    std::printf("longest heartbeat gap:          %8.2f ms (aim < 16)\n", median(heartbeatStalls));
    std::printf("100 page-downs, longest frame:  %8.2f ms (aim < 16)\n", longestFrame);
    return 0;
}
