// Search keystrokes in a large folder: one character typed into (or deleted
// from) the header's real search field, timed until the main window (header
// and browser) has painted, against AppState::setSearchText alone on the same
// texts in the same process. Also one selection change until the header has
// repainted, against setSelection alone.
//   bench_search [count] [runs]   (defaults 100000, 50)
#include "AppStores.h"
#include "BenchSupport.h"

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace BenchSupport;

namespace {

// Notes when a widget of `window` has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            painted = true;
        return false;
    }

private:
    QWidget* m_window;
};

// Runs `act`, then the event loop until the window has painted and nothing
// more is pending; milliseconds.
double timeToPaint(PaintWatch& watch, const std::function<void()>& act)
{
    watch.painted = false;
    QElapsedTimer t;
    t.start();
    act();
    while (!watch.painted && t.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

double timeAlone(const std::function<void()>& act)
{
    QElapsedTimer t;
    t.start();
    act();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 50;

    QTemporaryDir root;
    const QString many = root.filePath(QStringLiteral("many"));
    makeEmptyImages(many, count);

    AppStores stores(root.path());
    LumvexApp::Options options = stores.options(root.filePath(QStringLiteral("none")));
    options.panes = LumvexApp::classicPanes();
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    QApplication::setActiveWindow(window);
    AppState& state = *lumvex.state();
    state.navigateTo(many);
    if (!waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == count; })) {
        std::fprintf(stderr, "the folder did not load\n");
        return 1;
    }
    auto* header = window->findChild<BrowserHeaderView*>();
    QLineEdit* field = header->searchField()->field();
    field->setFocus(Qt::MouseFocusReason);
    PaintWatch watch(window);
    QApplication::processEvents();

    // "7" narrows 100,000 names to a tenth or so; deleting it shows all again.
    auto keystroke = [&](int i) {
        return [&, i] { QTest::keyClick(field, i % 2 == 0 ? Qt::Key_7 : Qt::Key_Backspace); };
    };
    auto direct = [&](int i) {
        return [&, i] { state.setSearchText(i % 2 == 0 ? QStringLiteral("7") : QString()); };
    };
    for (int i = 0; i < 4; ++i)
        timeToPaint(watch, keystroke(i));
    std::vector<double> typed, reference;
    for (int i = 0; i < runs; ++i) {
        typed.push_back(timeToPaint(watch, keystroke(i)));
        reference.push_back(timeAlone(direct(i)));
        QApplication::processEvents();
    }
    if (!state.searchText().isEmpty() || field->text() != state.searchText())
        std::fprintf(stderr, "the field and the state disagree\n");
    const double t = median(typed);
    const double r = median(reference);
    std::printf("search keystroke to next paint, %d files: %.2f ms; setSearchText alone %.2f ms; ratio %.2f "
                "(aim: under 30 ms and 1.6)\n",
                count, t, r, t / r);

    // Selecting one file and none again: the file commands enable and
    // disable, so the header repaints every time.
    const QSet<QString> one{state.displayedImages().at(1).id()};
    std::vector<double> selected, selectedAlone;
    for (int i = 0; i < 2 * runs; ++i) {
        const QSet<QString> next = i % 2 == 0 ? one : QSet<QString>();
        if (i % 4 < 2)
            selected.push_back(timeToPaint(watch, [&] { state.setSelection(next); }));
        else
            selectedAlone.push_back(timeAlone([&] { state.setSelection(next); }));
        QApplication::processEvents();
    }
    const double s = median(selected);
    const double sr = median(selectedAlone);
    std::printf("selection change to header repaint: %.3f ms; setSelection alone %.3f ms; ratio %.1f (aim: under 2 ms)\n",
                s, sr, s / sr);
    lumvex.quit();
    return 0;
}
