#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Theme/TextContrast.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/RevealNotice.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Aurora/ActionDock.h"
#include "Views/MainWindow/Aurora/AuroraContentHeader.h"
#include "Views/MainWindow/Aurora/AuroraInfoCard.h"
#include "Views/MainWindow/Aurora/AuroraShell.h"
#include "Views/MainWindow/Aurora/AuroraSidebarPanel.h"
#include "Views/MainWindow/Aurora/AuroraViewerBar.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Clay/ClayInfoPanel.h"
#include "Views/MainWindow/Clay/ClayShell.h"
#include "Views/MainWindow/Clay/ClayStatusPill.h"
#include "Views/MainWindow/Clay/ClayTopBar.h"
#include "Views/MainWindow/Pop/PopContentHeader.h"
#include "Views/MainWindow/Pop/PopInfoPanel.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopSidebarBand.h"
#include "Views/MainWindow/Pop/PopViewerBar.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShell.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace TestSupport;

namespace {

// What a reader calls the focused control: its accessible name, else its class.
QString reachName(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("<none>");
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        a && !a->text(QAccessible::Name).isEmpty())
        return a->text(QAccessible::Name);
    return widget->toolTip().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->toolTip();
}

// The focused controls Tab visits from the browser, once round.
QList<QWidget*> reachWalk(bool backwards = false)
{
    QWidget* start = QApplication::focusWidget();
    QList<QWidget*> seen;
    for (int step = 0; step < 150; ++step) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start || seen.contains(now))
            break;
        seen << now;
    }
    return seen;
}

QStringList reachNames(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* w : widgets)
        out << reachName(w);
    return out;
}

// Pixels that the focus changes by 3 : 1 or more against what was there.
int reachRingPixels(const QImage& focused, const QImage& unfocused)
{
    if (focused.size() != unfocused.size())
        return -1;
    const QImage f = focused.convertToFormat(QImage::Format_RGB32);
    const QImage u = unfocused.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < f.height(); ++y) {
        for (int x = 0; x < f.width(); ++x) {
            if (TextContrast::ratio(QColor(f.pixel(x, y)), QColor(u.pixel(x, y))) >= 3.0)
                ++count;
        }
    }
    return count;
}

// One Tab step after another from `start` until the focus is back there
// (or 200 steps): the stops in order, `start` last when it came back.
QList<QWidget*> tabCycle(QWidget* start, bool backwards)
{
    start->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QList<QWidget*> seen;
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        seen << now;
        if (!now || now == start || seen.count(now) > 1)
            break;
    }
    return seen;
}

// A named region of the window, as a reader finds it on the screen.
struct ReadingRegion {
    const char* name;
    QWidget* widget;
};

// The regions of each shell, in the order a reader meets them: top left to
// bottom right, the bars across the top first.
QList<ReadingRegion> readingRegions(MainWindow* window)
{
    const BuiltPanes& panes = window->content()->panes();
    ThemeShell* shell = window->content()->shell();
    if (auto* aurora = qobject_cast<AuroraShell*>(shell))
        return {{"window buttons", aurora->windowButtons()}, {"header", aurora->header()},
                {"viewer bar", aurora->viewerBar()},         {"sidebar", aurora->sidebarPanel()},
                {"browser", panes.browser},                  {"viewer", panes.viewer},
                {"dock", aurora->dock()},                    {"info", aurora->infoCard()}};
    if (auto* clay = qobject_cast<ClayShell*>(shell))
        return {{"window buttons", clay->windowButtons()}, {"top bar", clay->topBar()},
                {"sidebar", panes.sidebar},                {"header", clay->header()},
                {"browser", panes.browser},                {"viewer", panes.viewer},
                {"status", clay->statusPill()},            {"info", clay->infoPanel()}};
    if (auto* pop = qobject_cast<PopShell*>(shell))
        return {{"window buttons", pop->windowButtons()}, {"header", pop->header()},
                {"viewer bar", pop->viewerBar()},         {"sidebar", pop->band()},
                {"browser", panes.browser},               {"viewer", panes.viewer},
                {"info", pop->infoPanel()}};
    return {{"header", panes.header},   {"sidebar", panes.sidebar},     {"browser", panes.browser},
            {"viewer", panes.viewer},   {"info", panes.infoPanel},      {"status", panes.statusBar}};
}

// The region each stop lies in, by index into `regions` (−1: none).
int regionOf(const QList<ReadingRegion>& regions, const QWidget* w)
{
    for (int i = 0; i < regions.size(); ++i) {
        if (regions[i].widget && (regions[i].widget == w || regions[i].widget->isAncestorOf(w)))
            return i;
    }
    return -1;
}

SearchFieldView* reachSearch(MainWindow* window)
{
    for (SearchFieldView* s : window->findChildren<SearchFieldView*>()) {
        if (s->isVisible())
            return s;
    }
    return nullptr;
}

class KeyboardReachTest : public ThemeShellFixture {
protected:
    QString folder;

    MainWindow* startWith(ThemeKind kind)
    {
        if (folder.isEmpty())
            folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("apple.jpg"), QStringLiteral("berry.jpg")});
        MainWindow* window = startIn(kind, QSize(1200, 800), themeOptions());
        open(folder, 2);
        QApplication::setActiveWindow(window);
        window->content()->focusBrowser();
        settle();
        return window;
    }
};

} // namespace

// Ctrl+F puts the keys in the shown search field in every theme, and what is
// typed filters; the field is a Tab stop, and Escape gives the keys back.
TEST_F(KeyboardReachTest, CtrlFAndTabReachTheSearchFieldInEveryTheme)
{
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startWith(kind);
        SearchFieldView* search = reachSearch(window);
        ASSERT_TRUE(search);
        QWidget* browser = QApplication::focusWidget();
        ASSERT_TRUE(browser);
        QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), search->field());
        QTest::keyClicks(search->field(), QStringLiteral("app"));
        settle();
        EXPECT_EQ(app->state()->searchText(), QStringLiteral("app"));
        ASSERT_TRUE(waitUntil([&] { return app->state()->displayedImages().size() == 1; }));
        // Escape clears, the next gives the keys back to the browser.
        QTest::keyClick(search->field(), Qt::Key_Escape);
        QTest::keyClick(search->field(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(app->state()->searchText(), QString());
        EXPECT_EQ(QApplication::focusWidget(), browser);

        EXPECT_TRUE(reachWalk().contains(search->field())) << "Tab";
        window->content()->focusBrowser();
        EXPECT_TRUE(reachWalk(true).contains(search->field())) << "Shift+Tab";
        app.reset();
    }
}

// Classic's header takes Tab in reading order: navigation buttons, the search
// field, the command bar's buttons, then the sidebar and back to the browser.
// Return presses a focused button; the view mode and the icon size also sit
// in the 显示 menu, which F10 reaches.
TEST_F(KeyboardReachTest, ClassicTabWalksItsHeaderInReadingOrder)
{
    MainWindow* window = startWith(ThemeKind::classic);
    const QList<QWidget*> walk = reachWalk();
    const QStringList seen = reachNames(walk);
    const QStringList expected{QStringLiteral("上一级文件夹（Ctrl+↑）"), QStringLiteral("刷新（Ctrl+R）"),
                               QStringLiteral("搜索文件名"),          QStringLiteral("排序"),                QStringLiteral("查看"),
                               QStringLiteral("显示设置"),            QStringLiteral("侧栏")};
    qsizetype at = 0;
    for (const QString& name : expected) {
        const qsizetype found = seen.indexOf(name, at);
        EXPECT_GE(found, 0) << name.toStdString() << " not in order in: " << seen.join(QStringLiteral(" | ")).toStdString();
        if (found >= 0)
            at = found + 1;
    }
    // Shift+Tab walks the same stops backwards.
    window->content()->focusBrowser();
    QList<QWidget*> back = reachWalk(true);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(reachNames(back), seen);

    // Return on "刷新" reloads; the 显示 menu switches the view mode.
    QAbstractButton* reload = nullptr;
    for (QWidget* w : walk) {
        if (reachName(w) == QStringLiteral("刷新（Ctrl+R）"))
            reload = qobject_cast<QAbstractButton*>(w);
    }
    ASSERT_TRUE(reload);
    QSignalSpy clicked(reload, &QAbstractButton::clicked);
    reload->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reload, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_TRUE(window->action(QStringLiteral("view.mode.details")));
    window->action(QStringLiteral("view.mode.details"))->trigger();
    settle();
    EXPECT_EQ(app->state()->viewMode(), AppState::ViewMode::Details);
    window->action(QStringLiteral("view.mode.grid"))->trigger();
    settle();
    const double width = app->state()->thumbnailItemWidth();
    window->action(QStringLiteral("view.iconLarger"))->trigger();
    settle();
    EXPECT_GT(app->state()->thumbnailItemWidth(), width);

    // F10 opens the menu bar's first menu, where the arrows reach 显示.
    window->content()->focusBrowser();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("file"));
    menu->close();
    settle();
}

// Closing the display settings popover or a menu opened from the keyboard
// gives the keys back to the button it came from, in every theme.
TEST_F(KeyboardReachTest, ClosingAPopoverOrMenuGivesTheFocusBack)
{
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startWith(kind);
        QAbstractButton* gear = nullptr;
        for (QWidget* w : reachWalk()) {
            if (reachName(w) == QStringLiteral("显示设置"))
                gear = qobject_cast<QAbstractButton*>(w);
        }
        ASSERT_TRUE(gear);
        gear->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gear, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
        settle();
        // The window's focus: with no window manager the window itself is
        // not made active again.
        EXPECT_EQ(window->focusWidget(), gear) << reachName(window->focusWidget()).toStdString();

        // The sidebar's menu from the keyboard, closed with Escape.
        auto* sidebar = qobject_cast<SidebarView*>(window->content()->panes().sidebar.data());
        ASSERT_TRUE(sidebar);
        sidebar->setFocus(Qt::TabFocusReason);
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
        QTest::keyClick(sidebar, Qt::Key_Menu);
        settle();
        EXPECT_EQ(window->focusWidget(), sidebar) << reachName(window->focusWidget()).toStdString();
        app.reset();
    }
}

// A focused control looks different from itself unfocused by 3 : 1 or more
// along at least a side's length, in every theme, light and dark: the
// sidebar's row, the search field, the first header button Tab reaches and
// the close button of a shell that draws its own.
TEST_F(KeyboardReachTest, FocusShowsWithContrastInEveryThemeLightAndDark)
{
    const QPalette before = QApplication::palette();
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + (dark ? " dark" : " light"));
            QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
            MainWindow* window = startWith(kind);
            QList<QWidget*> controls;
            controls << window->content()->panes().sidebar.data() << reachSearch(window)->field();
            QWidget* closeButton = nullptr;
            for (QWidget* w : reachWalk()) {
                if (qobject_cast<QAbstractButton*>(w) && window->content()->shell()->isAncestorOf(w)
                    && controls.size() == 2)
                    controls << w;
                if (reachName(w) == QStringLiteral("关闭"))
                    closeButton = w;
            }
            ASSERT_EQ(controls.size(), 3);
            // The themed shells' own window buttons.
            EXPECT_EQ(closeButton != nullptr, kind != ThemeKind::classic);
            if (closeButton)
                controls << closeButton;
            for (QWidget* control : controls) {
                SCOPED_TRACE(reachName(control).toStdString());
                // The search field's ring is drawn by the box around it.
                QWidget* drawn = qobject_cast<QLineEdit*>(control) ? control->parentWidget() : control;
                control->setFocus(Qt::TabFocusReason);
                settle();
                const QImage focused = drawn->grab().toImage();
                window->content()->focusBrowser();
                if (control == QApplication::focusWidget())
                    QApplication::focusWidget()->clearFocus();
                settle();
                const QImage unfocused = drawn->grab().toImage();
                const int side = std::min(drawn->width(), drawn->height());
                EXPECT_GE(reachRingPixels(focused, unfocused), side);
            }
            app.reset();
        }
    }
    QApplication::setPalette(before);
}

// Tab goes through the window in reading order in every theme: from the
// window's first control, region after region (the bars across the top,
// the sidebar, the content and what sits at its foot, the information
// panel), each control once, and back to the first; Shift+Tab the same
// stops backwards. Opening a photo keeps the order, with the viewer's bar
// at the top.
TEST_F(KeyboardReachTest, TabWalksEveryThemeInReadingOrder)
{
    struct Case {
        ThemeKind kind;
        bool viewing;
        QStringList regions;
    };
    const Case cases[] = {
        {ThemeKind::classic, false, {"header", "sidebar", "browser", "info"}},
        {ThemeKind::aurora, false, {"window buttons", "header", "sidebar", "browser", "dock", "info"}},
        {ThemeKind::clay, false, {"window buttons", "top bar", "sidebar", "header", "browser", "info"}},
        {ThemeKind::pop, false, {"window buttons", "header", "sidebar", "browser", "info"}},
        {ThemeKind::classic, true, {"sidebar", "viewer", "info"}},
        {ThemeKind::aurora, true, {"window buttons", "viewer bar", "sidebar", "viewer", "info"}},
        {ThemeKind::clay, true, {"window buttons", "top bar", "sidebar", "viewer", "info"}},
        {ThemeKind::pop, true, {"window buttons", "viewer bar", "sidebar", "viewer", "info"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + (c.viewing ? " viewing" : " browsing"));
        MainWindow* window = startWith(c.kind);
        // A photo selected, so the information panel has its fields.
        const std::optional<ImageRecord> photo = recordNamed(*app->state(), QStringLiteral("apple.jpg"));
        ASSERT_TRUE(photo);
        app->state()->setSelection(QSet<QString>{photo->id()});
        app->state()->setFocusedID(photo->id());
        app->state()->setInfoPanelVisible(true);
        if (c.viewing)
            app->state()->setViewerImage(*photo);
        settle();
        const QList<ReadingRegion> regions = readingRegions(window);
        // Every region the case names shows a control (the dock and the
        // panel fill in after the selection).
        for (const ReadingRegion& r : regions) {
            if (!c.regions.contains(QLatin1String(r.name)))
                continue;
            ASSERT_TRUE(r.widget) << r.name;
            ASSERT_TRUE(waitUntil([&] {
                const QList<QWidget*> inside = r.widget->findChildren<QWidget*>() << r.widget;
                return std::any_of(inside.cbegin(), inside.cend(), [](QWidget* w) {
                    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled();
                });
            })) << r.name << " shows no control";
        }

        // Once round from wherever the focus is, then from the first stop.
        QList<QWidget*> round = tabCycle(QApplication::focusWidget(), false);
        QWidget* first = nullptr;
        for (QWidget* w : round) {
            if (w && (!first || regionOf(regions, w) < regionOf(regions, first)))
                first = w;
        }
        ASSERT_TRUE(first);
        const QList<QWidget*> forward = tabCycle(first, false);
        ASSERT_FALSE(forward.isEmpty());
        EXPECT_EQ(forward.last(), first) << "Tab does not come back to the first control";
        QStringList visited;
        QStringList names;
        int previous = regionOf(regions, first);
        for (QWidget* w : QList<QWidget*>{first} + forward.first(forward.size() - 1)) {
            const int region = regionOf(regions, w);
            names << reachName(w) + QStringLiteral(" @") + (region >= 0 ? QString::fromLatin1(regions[region].name) : QStringLiteral("?"));
            EXPECT_GE(region, previous) << "out of order: " << names.join(QStringLiteral(" | ")).toStdString();
            if (region >= 0 && (visited.isEmpty() || visited.last() != QLatin1String(regions[region].name)))
                visited << QString::fromLatin1(regions[region].name);
            previous = region;
        }
        EXPECT_EQ(visited.join(QStringLiteral(", ")).toStdString(), c.regions.join(QStringLiteral(", ")).toStdString())
            << names.join(QStringLiteral(" | ")).toStdString();
        // Within a region, stops on one row go left to right.
        for (qsizetype i = 0; i + 1 < forward.size(); ++i) {
            QWidget* a = i == 0 ? first : forward[i - 1];
            QWidget* b = forward[i];
            if (regionOf(regions, a) != regionOf(regions, b))
                continue;
            const QRect ra(a->mapToGlobal(QPoint()), a->size()), rb(b->mapToGlobal(QPoint()), b->size());
            if (ra.top() < rb.bottom() && rb.top() < ra.bottom() && !ra.contains(rb)) {
                EXPECT_GT(rb.left(), ra.left()) << reachName(a).toStdString() << " before " << reachName(b).toStdString();
            }
        }

        // Shift+Tab: the same stops, backwards.
        QList<QWidget*> backward = tabCycle(first, true);
        ASSERT_FALSE(backward.isEmpty());
        EXPECT_EQ(backward.last(), first);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward.mid(1), forward.first(forward.size() - 1));
        app.reset();
    }
}

// Pop's 查看 button opens its menu with Space or Return, where the arrows and
// Return pick a view mode; the keys come back to the button.
TEST_F(KeyboardReachTest, PopChangesTheViewModeFromTheKeyboard)
{
    struct Case {
        Qt::Key open;
        const char* title;
        AppState::ViewMode mode;
    };
    const Case cases[] = {
        {Qt::Key_Space, "列表", AppState::ViewMode::List},
        {Qt::Key_Return, "详细信息", AppState::ViewMode::Details},
        {Qt::Key_Space, "大图标", AppState::ViewMode::Grid},
    };
    MainWindow* window = startWith(ThemeKind::pop);
    QAbstractButton* view = nullptr;
    for (QWidget* w : reachWalk()) {
        if (reachName(w) == QStringLiteral("查看"))
            view = qobject_cast<QAbstractButton*>(w);
    }
    ASSERT_TRUE(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // With no window manager the window is not made active again after a menu.
        QApplication::setActiveWindow(window);
        view->setFocus(Qt::TabFocusReason);
        bool picked = false;
        // The menu runs its own loop: the arrows go in from there.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QString title = QString::fromUtf8(c.title);
            for (int i = 0; i < 8 && !(menu->activeAction() && menu->activeAction()->text() == title); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            picked = menu->activeAction() && menu->activeAction()->text() == title;
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(view, c.open);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
        settle();
        EXPECT_TRUE(picked);
        EXPECT_EQ(app->state()->viewMode(), c.mode);
        EXPECT_EQ(window->focusWidget(), view) << reachName(window->focusWidget()).toStdString();
    }
}

// The notice of a reveal nobody answered names the file and is the window's
// last Tab region in every theme: Tab and Shift+Tab reach its buttons, and
// Escape on them closes it and gives the keys back to the control they came
// from. Its text reads at 4.5 : 1 or more in every theme, light and dark.
TEST_F(KeyboardReachTest, TheRevealNoticeIsReachedReadAndClosedFromTheKeyboard)
{
    const QPalette before = QApplication::palette();
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(rawValue(kind).toStdString() + (dark ? " dark" : " light"));
            QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
            MainWindow* window = startWith(kind);
            RevealNotice* notice = RevealNotice::of(window);
            notice->showFor({folder + QStringLiteral("/apple.jpg")});
            settle();
            ASSERT_TRUE(notice->isVisible());
            QLabel* message = nullptr;
            for (QLabel* label : notice->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("apple.jpg")))
                    message = label;
            }
            ASSERT_TRUE(message) << "the notice names the file";

            // The darkest or lightest ink of the message against the ground
            // around it.
            const QImage shot = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal dpr = shot.devicePixelRatio();
            const QRect text(QPointF(message->mapTo(notice, QPoint()) * dpr).toPoint(), (QSizeF(message->size()) * dpr).toSize());
            const QColor ground = shot.pixelColor(text.left() - 4 * int(dpr), text.center().y());
            double best = 1;
            for (int y = text.top(); y <= text.bottom() && y < shot.height(); ++y) {
                for (int x = text.left(); x <= text.right() && x < shot.width(); ++x)
                    best = std::max(best, TextContrast::ratio(shot.pixelColor(x, y), ground));
            }
            EXPECT_GE(best, 4.5) << "on " << ground.name().toStdString();

            if (!dark) {
                QList<QWidget*> buttons;
                for (QPushButton* button : notice->findChildren<QPushButton*>())
                    buttons << button;
                ASSERT_EQ(buttons.size(), 2);
                // Tab reaches both of its buttons, and so does Shift+Tab.
                for (bool backwards : {false, true}) {
                    window->content()->focusBrowser();
                    const QList<QWidget*> walked = reachWalk(backwards);
                    for (QWidget* button : buttons)
                        EXPECT_TRUE(walked.contains(button)) << reachName(button).toStdString() << (backwards ? " by Shift+Tab" : " by Tab");
                }
                // Escape on the notice closes it; the keys go back where the
                // Tab into the notice came from.
                window->content()->focusBrowser();
                QWidget* from = nullptr;
                for (int step = 0; step < 150 && !notice->isAncestorOf(QApplication::focusWidget()); ++step) {
                    from = QApplication::focusWidget();
                    QTest::keyClick(from, Qt::Key_Tab);
                }
                ASSERT_TRUE(notice->isAncestorOf(QApplication::focusWidget()));
                ASSERT_TRUE(from);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                settle();
                EXPECT_FALSE(notice->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), from) << reachName(QApplication::focusWidget()).toStdString();
            }
            app.reset();
        }
    }
    QApplication::setPalette(before);
}
