#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShell.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QAbstractButton>
#include <QAccessible>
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

// WCAG contrast of two colours.
double reachContrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
            if (reachContrast(f.pixel(x, y), u.pixel(x, y)) >= 3.0)
                ++count;
        }
    }
    return count;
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
