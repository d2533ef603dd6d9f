#include "Views/Common/WindowChrome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>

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
