#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/MainWindow/Aurora/ActionDock.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Pop/PopActionRow.h"

#include <QAbstractButton>

using namespace TestSupport;

namespace {

// Every shown button of `bar`, by where it lies in the window.
QList<QRect> buttonPlaces(QWidget* bar, QWidget* window)
{
    QList<QRect> places;
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window))
            places << QRect(button->mapTo(window, QPoint(0, 0)), button->size());
    }
    return places;
}

} // namespace

// A selection count that appears, grows by a digit or shrinks moves no
// button of a theme's action row: a click aimed at one lands on it.
TEST_F(ThemeShellFixture, ActionButtonsStayWhereTheyAreAsTheSelectionCountChanges)
{
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    names << QStringLiteral("sub1/x.jpg") << QStringLiteral("sub2/y.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), names);
    const qsizetype counts[] = {1, 9, 10, 98, 99, 100, 120, 2};

    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (const QSize& size : {QSize(1200, 760), QSize(920, 700)}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + " " + std::to_string(size.width()));
            MainWindow* window = startIn(kind, size, themeOptions());
            open(folder, 120);
            AppState& state = *app->state();
            QWidget* bar = nullptr;
            switch (kind) {
            case ThemeKind::classic: bar = window->findChild<CommandBarView*>(); break;
            case ThemeKind::pop: bar = window->findChild<PopActionRow*>(); break;
            case ThemeKind::aurora: bar = window->findChild<ActionDock*>(); break;
            case ThemeKind::clay: bar = window->findChild<ClayContentHeader*>(); break;
            }
            ASSERT_TRUE(bar);
            auto* dock = qobject_cast<ActionDock*>(bar);
            const auto select = [&](qsizetype n, bool withFolder) {
                QSet<QString> ids;
                for (qsizetype i = 0; i < n; ++i)
                    ids.insert(state.displayedImages().at(i).path);
                state.setSelection(ids);
                state.setSelectedFolders(withFolder ? QSet<QString>{folder + QStringLiteral("/sub1")}
                                                    : QSet<QString>{});
                settle();
                // The dock rises with the first selection; its buttons are in place at its end.
                if (dock) {
                    ASSERT_TRUE(waitUntil([&] { return dock->dockProgress() == 1; }));
                }
            };
            // Where the row keeps its buttons with nothing selected; the
            // dock and Clay's keys come with the selection.
            const QList<QRect> unselected = buttonPlaces(bar, window);
            select(1, false);
            const QList<QRect> first = buttonPlaces(bar, window);
            ASSERT_FALSE(first.isEmpty());
            if (kind == ThemeKind::classic || kind == ThemeKind::pop) {
                EXPECT_EQ(first, unselected) << "the count appeared";
            }
            for (qsizetype n : counts) {
                for (bool withFolder : {false, true}) {
                    SCOPED_TRACE(std::to_string(n) + (withFolder ? " and a folder" : ""));
                    select(n, withFolder);
                    EXPECT_EQ(buttonPlaces(bar, window), first);
                }
            }
            app.reset();
        }
    }
}
