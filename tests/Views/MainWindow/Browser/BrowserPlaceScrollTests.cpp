#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace TestSupport;

namespace {

const char* modeName(AppState::ViewMode mode)
{
    switch (mode) {
    case AppState::ViewMode::Grid: return "grid";
    case AppState::ViewMode::List: return "list";
    case AppState::ViewMode::Details: return "details";
    }
    return "?";
}

} // namespace

// A folder shown anew starts at its top in every view of every theme, after
// another was scrolled to its end with its last item or everything selected:
// up, back, forward, a typed path, the breadcrumb or sidebar, a folder handed
// from the command line. Nothing is marked there that was not asked for; a
// file handed from the command line is marked and scrolled into view.
TEST_F(ThemeShellFixture, AFolderShownAnewStartsAtItsTopInEveryViewAndTheme)
{
    // 50 subfolders and 20 files; the first subfolder holds 60 files.
    QStringList topFiles;
    for (int i = 1; i <= 50; ++i)
        QDir().mkpath(root.filePath(QStringLiteral("top/folder%1").arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 1; i <= 20; ++i)
        topFiles << QStringLiteral("file%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString top = makeFolder(QStringLiteral("top"), topFiles);
    QStringList innerFiles;
    for (int i = 1; i <= 60; ++i)
        innerFiles << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString inner = makeFolder(QStringLiteral("top/folder01"), innerFiles);
    const QString lastFile = top + QStringLiteral("/file20.jpg");

    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (AppState::ViewMode mode :
             {AppState::ViewMode::Grid, AppState::ViewMode::List, AppState::ViewMode::Details}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + " " + modeName(mode));
            MainWindow* window = startIn(kind, QSize(1200, 760), themeOptions());
            AppState& state = *app->state();
            state.setViewMode(mode);
            auto* browser = window->findChild<BrowserCoreView*>();
            ASSERT_TRUE(browser);
            QAbstractScrollArea* view = mode == AppState::ViewMode::Grid
                                            ? static_cast<QAbstractScrollArea*>(browser->gridView())
                                            : static_cast<QAbstractScrollArea*>(browser->listView()->table());
            QScrollBar* bar = view->verticalScrollBar();
            // What the view itself shows selected.
            const auto shownSelected = [&]() -> int {
                if (mode != AppState::ViewMode::Grid)
                    return int(browser->listView()->table()->selectionModel()->selectedRows().size());
                QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(browser->gridView());
                return grid && grid->tableInterface() ? grid->tableInterface()->selectedCellCount() : -1;
            };
            const auto listed = [&](const QString& folder, qsizetype files) {
                return waitUntil([&] {
                    return state.currentFolder() == folder && !state.isScanning()
                        && state.displayedImages().size() == files && !state.viewerImage();
                });
            };
            // End and then select all, as a person looking through a folder.
            const auto toItsEnd = [&] {
                view->setFocus();
                QTest::keyClick(view, Qt::Key_End);
                QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
                settle();
                ASSERT_GT(bar->maximum(), 0);
                ASSERT_GT(bar->value(), bar->maximum() / 2);
                ASSERT_FALSE(state.selection().isEmpty());
                // The last pixels under the last row too.
                bar->setValue(bar->maximum());
            };
            const auto atItsTop = [&](const char* move) {
                SCOPED_TRACE(move);
                settle();
                EXPECT_EQ(bar->value(), 0);
                EXPECT_TRUE(state.selection().isEmpty());
                EXPECT_TRUE(state.selectedFolders().isEmpty());
                EXPECT_EQ(state.focusedID(), std::nullopt);
                EXPECT_EQ(shownSelected(), 0);
            };

            open(top, 20);
            atItsTop("the first folder");
            struct Move {
                const char* name;
                std::function<void()> go;
                QString to;
            };
            const Move moves[] = {
                {"into the first subfolder", [&] { state.navigateTo(inner); }, inner},
                {"up", [&] { state.goUp(); }, top},
                {"back", [&] { state.goBack(); }, inner},
                {"forward", [&] { state.goForward(); }, top},
                {"a typed path", [&] { ASSERT_TRUE(state.navigateToTypedPath(inner)); }, inner},
                // The breadcrumb and the sidebar open a folder this way.
                {"the breadcrumb", [&] { state.navigateTo(top); }, top},
                {"the command line", [&] { state.openExternally({inner}); }, inner},
            };
            for (const Move& move : moves) {
                toItsEnd();
                move.go();
                ASSERT_TRUE(listed(move.to, move.to == top ? 20 : 60)) << move.name;
                atItsTop(move.name);
            }

            // A file handed from the command line is marked and shown.
            toItsEnd();
            state.openExternally({lastFile});
            ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == top && state.viewerImage(); }));
            state.setViewerImage(std::nullopt);
            ASSERT_TRUE(listed(top, 20));
            settle();
            EXPECT_EQ(state.selection(), QSet<QString>{lastFile});
            EXPECT_EQ(shownSelected(), 1);
            EXPECT_GT(bar->value(), 0);
            QRect shown;
            if (mode == AppState::ViewMode::Grid) {
                shown = browser->gridView()->visualRect(50 + 19);
            } else {
                BrowserTableView* table = browser->listView()->table();
                shown = table->visualRect(table->model()->index(50 + 19, 0));
            }
            EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.y() << " in " << view->viewport()->height();
            app.reset();
        }
    }
}
