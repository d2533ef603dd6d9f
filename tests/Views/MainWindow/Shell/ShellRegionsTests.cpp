#include "Views/MainWindow/Shell/ShellRegions.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// A shell with a sidebar, a handle whose grab strip (7) is wider than its
// 1-px gap, and an information panel of 180 … 236 that leaves the content
// 480 where it can.
struct Shell {
    QWidget shell;
    QWidget* sidebar = new QWidget(&shell);
    QWidget* handle = new QWidget(&shell);
    QWidget* info = new QWidget(&shell);

    ShellRegions regions() const
    {
        ShellRegions r;
        r.sidebar = sidebar;
        r.sidebarWidth = 200;
        r.handle = handle;
        r.handleGap = 1;
        r.info = info;
        r.infoMinimum = 180;
        r.infoIdeal = 236;
        r.infoGap = 8;
        r.contentReserve = 480;
        return r;
    }

    Shell() { handle->setMinimumWidth(7); }
};

} // namespace

TEST(ShellRegions, PlacesTheSidesAndLeavesTheColumnBetweenThem)
{
    struct Case {
        const char* name;
        bool sidebarShown;
        bool infoShown;
        int rowWidth;
        QRect column;
        QRect info;
    };
    // Row at (6, 40), 500 high; the sidebar ends at 206 and its gap at 207.
    const Case cases[] = {
        {"both, room for the ideal panel", true, true, 1200, {207, 40, 755, 500}, {970, 40, 236, 500}},
        {"both, the panel narrows for the reserve", true, true, 800, {207, 40, 411, 500}, {626, 40, 180, 500}},
        {"both, too narrow: the column is empty", true, true, 300, {207, 40, 0, 500}, {126, 40, 180, 500}},
        {"no sidebar", false, true, 1200, {6, 40, 956, 500}, {970, 40, 236, 500}},
        {"no panel", true, false, 1200, {207, 40, 999, 500}, {}},
        {"neither", false, false, 1200, {6, 40, 1200, 500}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        s.sidebar->setVisible(c.sidebarShown);
        s.handle->setVisible(c.sidebarShown);
        s.info->setVisible(c.infoShown);
        const QRect untouched(1, 2, 30, 40);
        for (QWidget* w : {s.sidebar, s.handle, s.info})
            w->setGeometry(untouched);

        EXPECT_EQ(s.regions().place(QRect(6, 40, c.rowWidth, 500)), c.column);
        if (c.sidebarShown) {
            EXPECT_EQ(s.sidebar->geometry(), QRect(6, 40, 200, 500));
            // Centred on the gap: (1 - 7) / 2 before it.
            EXPECT_EQ(s.handle->geometry(), QRect(203, 40, 7, 500));
        } else {
            EXPECT_EQ(s.sidebar->geometry(), untouched);
            EXPECT_EQ(s.handle->geometry(), untouched);
        }
        EXPECT_EQ(s.info->geometry(), c.infoShown ? c.info : untouched);
    }
}

TEST(ShellRegions, ColumnPutsTheBarOverThePanesItHoldsInStackingOrder)
{
    QWidget column;
    column.resize(300, 200);
    auto* bar = new QWidget(&column);
    // Made in reverse, so only raising puts the viewer and then the comparison on top.
    auto* compare = new QWidget(&column);
    auto* viewer = new QWidget(&column);
    auto* browser = new QWidget(&column);
    QWidget elsewhere;
    auto* away = new QWidget(&elsewhere);
    away->setGeometry(1, 2, 3, 4);

    BuiltPanes panes;
    panes.browser = browser;
    panes.viewer = viewer;
    panes.compare = compare;
    ShellRegions::placeColumn(&column, panes, bar, 40, 6);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 40));
    for (QWidget* pane : {browser, viewer, compare})
        EXPECT_EQ(pane->geometry(), QRect(6, 40, 288, 160));
    const QObjectList order = column.children();
    EXPECT_LT(order.indexOf(browser), order.indexOf(viewer));
    EXPECT_LT(order.indexOf(viewer), order.indexOf(compare));

    // No bar; a pane another parent holds stays where it is; nothing negative.
    panes.compare = away;
    column.resize(8, 30);
    ShellRegions::placeColumn(&column, panes, nullptr, 0, 6);
    EXPECT_EQ(browser->geometry(), QRect(6, 0, 0, 30));
    EXPECT_EQ(away->geometry(), QRect(1, 2, 3, 4));
}
