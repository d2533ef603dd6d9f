// Main-thread time of a shell rebuild: from the request to the next painted
// frame of the window, and one refresh of the menu bar, with a folder of many files shown against an empty
// folder, in the same process (offscreen).
//   bench_theme_rebuild [count] [runs]   (defaults 100000, 15)
#include "AppStores.h"
#include "BenchSupport.h"

#include "App/AppPrompts.h"
#include "App/State/AppState.h"
#include "App/DesktopServices.h"
#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace BenchSupport;

namespace {

// Rebuilds of the shown theme, each timed to the end of the next paint.
std::vector<double> measure(MainWindow* window, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        window->content()->rebuild(window->content()->shownTheme());
        QApplication::processEvents();
        window->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;

    QTemporaryDir root;
    const QString many = root.filePath(QStringLiteral("many"));
    const QString none = root.filePath(QStringLiteral("none"));
    QDir().mkpath(none);
    makeEmptyImages(many, count);

    AppStores stores(root.path());
    LumvexApp::Options options = stores.options(none);
    auto standIn = [](const PaneContext&) -> QWidget* { return new QLabel(QStringLiteral("pane")); };
    options.panes.sidebar = standIn;
    options.panes.browser = standIn;
    options.panes.infoPanel = standIn;
    options.panes.viewer = standIn;
    options.panes.compare = standIn;
    // Never opened here; present so the menu rules run in full.
    options.panes.batchSheet = [](const PaneContext&) -> QDialog* { return nullptr; };
    options.panes.videoCompressSheet = [](const PaneContext&) -> QDialog* { return nullptr; };
    options.panes.watermarkEditor = [](const PaneContext&, const QString&) -> QWidget* { return nullptr; };
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    AppState& state = *lumvex.state();

    auto show = [&](const QString& folder, int expected) {
        state.navigateTo(folder);
        if (!waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == expected; }))
            std::fprintf(stderr, "the folder did not load\n");
    };
    show(none, 0);
    measure(window, 3);
    const double empty = median(measure(window, runs));
    show(many, count);
    measure(window, 3);
    const double full = median(measure(window, runs));
    auto timeMenus = [&] {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            window->refreshMenus();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return ms;
    };
    const std::vector<double> menusFull = timeMenus();
    state.setSelection({state.displayedImages().value(count / 2).path});
    const std::vector<double> menusSelected = timeMenus();
    state.setSelection({});
    show(none, 0);
    const double emptyAgain = median(measure(window, runs));
    const std::vector<double> menusEmpty = timeMenus();
    std::printf("menu refresh: empty %.3f ms, %d files %.3f ms (one selected %.3f ms), ratio %.2f\n",
                median(menusEmpty), count, median(menusFull), median(menusSelected),
                median(menusFull) / median(menusEmpty));
    std::printf("rebuild to next paint: empty %.2f ms (again %.2f), %d files %.2f ms, ratio %.3f (aim: under 100 ms)\n",
                empty, emptyAgain, count, full, full / std::min(empty, emptyAgain));
    return 0;
}
