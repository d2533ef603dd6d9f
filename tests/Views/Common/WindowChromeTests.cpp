#include "Views/Common/WindowChrome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QWindow>

using Action = DesktopPreferences::TitlebarDoubleClick;

namespace {

void doubleClick(QWidget* target)
{
    const QPointF local(2, 2);
    QMouseEvent press(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(HostWindowRef, OwnsOnlyEventsOfItsWindowWithNothingModalInFront)
{
    auto ref = std::make_shared<HostWindowRef>();
    QWidget own, other;
    auto* content = new QWidget(&own);
    new HostWindowReader(ref, content);
    auto* otherContent = new QWidget(&other);
    own.show();
    other.show();

    EXPECT_EQ(ref->window, &own);
    EXPECT_TRUE(ref->owns(content));
    EXPECT_FALSE(ref->owns(otherContent));
    EXPECT_FALSE(ref->owns(nullptr));

    {
        QDialog sheet(&own);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        EXPECT_FALSE(ref->owns(content));
    }
    EXPECT_TRUE(ref->owns(content));
    {
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        EXPECT_FALSE(ref->owns(content));
    }
    EXPECT_TRUE(ref->owns(content));
}

TEST(HostWindowRef, AClosedAndReleasedWindowOwnsNothing)
{
    auto ref = std::make_shared<HostWindowRef>();
    auto* window = new QWidget;
    new HostWindowReader(ref, window);
    window->show();
    EXPECT_EQ(ref->window, window);
    delete window;
    QWidget stranger;
    EXPECT_FALSE(ref->owns(&stranger));
    EXPECT_EQ(ref->window, nullptr);
}

TEST(WindowChrome, HidingAndRestoringGoBackToTheFirstRecordedLook)
{
    QMainWindow window;
    auto* shown = window.addToolBar(QStringLiteral("shown"));
    auto* hidden = window.addToolBar(QStringLiteral("hidden"));
    hidden->hide();
    window.show();

    auto* aurora = new WindowChromeConfigurator(true, window.centralWidget() ? window.centralWidget() : &window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(shown->isHidden());
    EXPECT_TRUE(window.isVisible()); // a flag change does not leave the window hidden
    EXPECT_TRUE(WindowChrome::wantsHiddenTitle(&window));

    // A second shell that also hides keeps it hidden and the first record.
    delete aurora;
    auto* pop = new WindowChromeConfigurator(true, &window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    // A toolbar that came later has no record and is left alone.
    auto* later = window.addToolBar(QStringLiteral("later"));
    later->hide();

    pop->setHidesTitleBar(false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(later->isHidden());
    EXPECT_FALSE(WindowChrome::wantsHiddenTitle(&window));
    EXPECT_TRUE(window.isVisible());
}

TEST(WindowChrome, AWindowFirstSeenFramelessStaysSoOnRestore)
{
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    auto* classic = new WindowChromeConfigurator(false, &window);
    classic->setHidesTitleBar(true);
    classic->setHidesTitleBar(false);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(WindowDragArea, DoubleClickFollowsThePreference)
{
    QWidget window;
    auto* area = new WindowDragArea(&window);
    area->resize(100, 20);
    window.resize(300, 200);
    window.show();

    Action action = Action::none;
    area->setDoubleClickAction([&] { return action; });
    doubleClick(area);
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);

    action = Action::zoom;
    doubleClick(area);
    EXPECT_TRUE(window.isMaximized());
    doubleClick(area);
    EXPECT_FALSE(window.isMaximized());

    action = Action::minimize;
    doubleClick(area);
    EXPECT_TRUE(window.isMinimized());
}

// The move goes to the window system only once the pointer travels with the
// button down: a tap, a tiny slip and a double-click never start one (a
// move started at the press outlives a quick release and swallows the
// second click).
TEST(WindowDragArea, OnlyADragStartsAMove)
{
    QWidget window;
    auto* area = new WindowDragArea(&window);
    area->resize(200, 40);
    window.resize(300, 200);
    window.show();
    int moves = 0;
    area->setStartMove([&] {
        ++moves;
        return true;
    });
    area->setDoubleClickAction([] { return Action::none; });
    const int far = QApplication::startDragDistance() + 4;

    struct Gesture {
        const char* name;
        QList<QPoint> steps; // after the press at (10, 10); then the release
        bool doubleClick;
        int moves;
    };
    const Gesture gestures[] = {
        {"instant click", {}, false, 0},
        {"slip within the drag distance", {QPoint(11, 11)}, false, 0},
        {"drag", {QPoint(10 + far, 10), QPoint(20 + far, 10)}, false, 1},
        {"double-click", {}, true, 0},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        moves = 0;
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        for (const QPoint& p : g.steps) {
            QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
        }
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, g.steps.isEmpty() ? QPoint(10, 10) : g.steps.last());
        if (g.doubleClick) {
            doubleClick(area);
            QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        }
        // Moving afterwards without the button holds nothing over.
        QMouseEvent hover(QEvent::MouseMove, QPointF(100, 30), area->mapToGlobal(QPointF(100, 30)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &hover);
        EXPECT_EQ(moves, g.moves);
    }
}

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Presses whatever child lies at `point` of `window`, as a real click would.
QWidget* pressAt(QWidget& window, QPoint point)
{
    QWidget* target = window.childAt(point);
    if (!target)
        target = &window;
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&window, point));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&window, point));
    return target;
}

} // namespace

// Every edge and corner of a frameless window hands its own edges to the
// window system; the content a few pixels in is not a grip.
TEST(WindowResizeGrips, EachBorderPassesItsEdges)
{
    QWidget window;
    auto* content = new QWidget(&window);
    window.resize(400, 300);
    content->setGeometry(window.rect());
    window.show();
    WindowChrome::apply(&window, true);
    auto* grips = window.findChild<WindowResizeGrips*>();
    ASSERT_TRUE(grips);
    QList<Qt::Edges> asked;
    grips->setStartResize([&](Qt::Edges edges) {
        asked << edges;
        return true;
    });

    const struct {
        QPoint at;
        Qt::Edges edges;
    } cases[] = {
        {{200, 0}, Qt::TopEdge},
        {{200, 4}, Qt::TopEdge},
        {{200, 299}, Qt::BottomEdge},
        {{0, 150}, Qt::LeftEdge},
        {{397, 150}, Qt::RightEdge},
        {{11, 11}, Qt::TopEdge | Qt::LeftEdge},
        {{390, 2}, Qt::TopEdge | Qt::RightEdge},
        {{2, 295}, Qt::BottomEdge | Qt::LeftEdge},
        {{399, 299}, Qt::BottomEdge | Qt::RightEdge},
        {{5, 150}, {}},      // just inside the left strip
        {{200, 5}, {}},      // just below the top strip
        {{200, 150}, {}},
    };
    for (const auto& c : cases) {
        asked.clear();
        pressAt(window, c.at);
        if (c.edges == Qt::Edges())
            EXPECT_TRUE(asked.isEmpty()) << c.at.x() << "," << c.at.y();
        else
            EXPECT_EQ(asked, QList<Qt::Edges>{c.edges}) << c.at.x() << "," << c.at.y();
    }

    // The grips follow the window's size.
    window.resize(500, 350);
    settle();
    asked.clear();
    pressAt(window, {497, 340});
    EXPECT_EQ(asked, QList<Qt::Edges>{Qt::BottomEdge | Qt::RightEdge});

    // Maximised or framed, the border is content again.
    window.showMaximized();
    settle();
    EXPECT_FALSE(grips->grip(Qt::LeftEdge)->isVisible());
    window.showNormal();
    settle();
    EXPECT_TRUE(grips->grip(Qt::LeftEdge)->isVisible());
    WindowChrome::apply(&window, false);
    settle();
    for (Qt::Edges e : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge | Qt::RightEdge)})
        EXPECT_FALSE(grips->grip(e)->isVisible());
}

// Where the window system cannot resize, dragging a grip resizes the window
// itself, never below its minimum size.
TEST(WindowResizeGrips, ResizesByHandWhenTheSystemCannot)
{
    QWidget window;
    window.setMinimumSize(200, 150);
    window.setGeometry(100, 100, 400, 300);
    window.show();
    WindowChrome::apply(&window, true);
    auto* grips = window.findChild<WindowResizeGrips*>();
    ASSERT_TRUE(grips);
    grips->setStartResize([](Qt::Edges) { return false; });

    auto drag = [&](Qt::Edges edges, QPoint by) {
        QWidget* grip = grips->grip(edges);
        const QPoint start(grip->width() / 2, grip->height() / 2);
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + by), grip->mapToGlobal(QPointF(start)) + QPointF(by),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, start + by);
    };
    const QRect before = window.geometry();
    drag(Qt::RightEdge, {50, 0});
    EXPECT_EQ(window.geometry(), before.adjusted(0, 0, 50, 0));
    drag(Qt::TopEdge | Qt::LeftEdge, {-20, 30});
    EXPECT_EQ(window.geometry(), before.adjusted(-20, 30, 50, 0));
    drag(Qt::BottomEdge, {0, -1000});
    EXPECT_EQ(window.height(), 150);
}

// The buttons sit at x 8, 28 and 48 around the chosen centre, and close,
// minimise and maximise or restore their window.
TEST(WindowButtons, PlacedAndActOnTheirWindow)
{
    QWidget window;
    window.resize(400, 300);
    auto* buttons = new WindowButtons(&window);
    buttons->setVerticalCentre(20);
    buttons->resize(buttons->sizeHint());
    window.show();
    EXPECT_EQ(buttons->sizeHint(), QSize(62, 40));
    using Role = WindowButtons::Role;
    const Role roles[] = {Role::close, Role::minimize, Role::maximize};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons->button(roles[i])->geometry(), QRect(WindowButtons::buttonX[i], 13, 14, 14));

    QAbstractButton* maximize = buttons->button(Role::maximize);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("最大化"));
    maximize->click();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("还原"));
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("还原"));
    maximize->click();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("最大化"));

    buttons->button(Role::minimize)->click();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    EXPECT_EQ(buttons->button(Role::close)->accessibleName(), QStringLiteral("关闭"));
    buttons->button(Role::close)->click();
    EXPECT_FALSE(window.isVisible());
}

// Dropping the frame keeps where the window is, its maximised state and the
// focused field, whichever way it goes.
TEST(WindowChrome, FramelessKeepsGeometryStateAndFocus)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    new QLineEdit(&window);
    window.setGeometry(120, 140, 500, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    settle();
    ASSERT_EQ(window.focusWidget(), field);

    WindowChrome::apply(&window, true);
    settle();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.geometry(), QRect(120, 140, 500, 400));
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_TRUE(window.isVisible());

    window.showMaximized();
    settle();
    WindowChrome::apply(&window, false);
    settle();
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.focusWidget(), field);
    WindowChrome::apply(&window, true);
    settle();
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    settle();
    EXPECT_EQ(window.geometry().size(), QSize(500, 400));
}

// A window manager may drop the maximised state of the window it is handed
// again after the frame change (mutter does) while Qt believes nothing
// changed: the state is asked for again. The application's own restore
// right after still stands and goes back to the earlier size.
TEST(WindowChrome, MaximisedStateDroppedAfterFrameChangeIsAskedAgain)
{
    QWidget window;
    window.setGeometry(120, 140, 500, 400);
    window.show();
    settle();
    window.showMaximized();
    settle();

    WindowChrome::apply(&window, true);
    // The window system reports the re-shown window as normal.
    window.windowHandle()->setWindowStates(Qt::WindowNoState);
    settle();
    EXPECT_TRUE(window.isMaximized());

    window.showNormal();
    settle();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.geometry().size(), QSize(500, 400));
}

// With the title bar hidden the menu bar hides too; F10 or a lone Alt tap
// shows it with the first menu open until the menus close, and its keys
// work all the while.
TEST(WindowChrome, HiddenMenuBarComesBackOnF10OrALoneAlt)
{
    QMainWindow window;
    auto* field = new QLineEdit;
    window.setCentralWidget(field);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("文件"));
    window.menuBar()->addMenu(QStringLiteral("编辑"))->addAction(QStringLiteral("x"));
    int quits = 0;
    QAction* quit = file->addAction(QStringLiteral("退出"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(quit);
    QObject::connect(quit, &QAction::triggered, [&] { ++quits; });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    settle();

    WindowChrome::apply(&window, true);
    settle();
    QMenuBar* bar = window.menuBar();
    EXPECT_TRUE(bar->isHidden());
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);

    auto closeMenus = [&] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        settle();
    };
    QTest::keyClick(field, Qt::Key_F10);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    closeMenus();
    EXPECT_TRUE(bar->isHidden());

    // Alt with another key is a shortcut, not a tap.
    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(field, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(bar->isHidden());
    // Nor is Alt held while the window loses the focus (Alt+Tab).
    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    QTest::keyRelease(field, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(bar->isHidden());
    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(field, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(bar->isHidden());
    closeMenus();
    EXPECT_TRUE(bar->isHidden());

    // Framed again: the bar is back for good and F10 leaves it be.
    WindowChrome::apply(&window, false);
    settle();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(WindowChrome::revealMenuBar(&window));
}
