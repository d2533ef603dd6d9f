#include "Views/Common/WhenShown.h"

#include "TestSupport.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace whenShown {

using Heard = AccessibilityTest::Listener::Heard;

QList<Heard> heardOf(const AccessibilityTest::Listener& listener, const QObject* object, QAccessible::Event type)
{
    QList<Heard> found;
    for (const Heard& h : listener.heard()) {
        if (h.object == object && h.type == type)
            found << h;
    }
    return found;
}

} // namespace whenShown

using namespace whenShown;

// A control out of sight in a window that shows is renamed unheard: it takes
// the last name and description it was told as it shows, each heard once
// from the control on screen. One on screen, or in a window not yet shown
// (a view being made), takes them at once.
TEST(WhenShownTest, AHiddenControlTakesItsLastWordsAsItShowsAndIsHeardOnlyThen)
{
    QWidget window;
    window.resize(200, 100);
    auto* shown = new QPushButton(QStringLiteral("shown"), &window);
    auto* twin = new QPushButton(QStringLiteral("twin"), &window);
    twin->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    AccessibilityTest::Listener listener;
    WhenShown::setName(shown, QStringLiteral("Show panel"));
    EXPECT_EQ(shown->accessibleName(), QStringLiteral("Show panel"));
    EXPECT_EQ(heardOf(listener, shown, QAccessible::NameChanged).size(), 1);

    for (const char* name : {"Hide panel", "Show panel", "Hide panel"})
        WhenShown::setName(twin, QString::fromLatin1(name));
    WhenShown::setDescription(twin, QStringLiteral("Editing closes the panel"));
    EXPECT_TRUE(twin->accessibleName().isEmpty());
    EXPECT_TRUE(twin->accessibleDescription().isEmpty());
    EXPECT_TRUE(WhenShown::isPending(twin));
    const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, &window);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char('\n')).toStdString();

    listener.clear();
    twin->show();
    EXPECT_FALSE(WhenShown::isPending(twin));
    EXPECT_EQ(twin->accessibleName(), QStringLiteral("Hide panel"));
    EXPECT_EQ(twin->accessibleDescription(), QStringLiteral("Editing closes the panel"));
    const QList<Heard> names = heardOf(listener, twin, QAccessible::NameChanged);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().shown);
    EXPECT_EQ(names.first().name, QStringLiteral("Hide panel"));
    EXPECT_EQ(heardOf(listener, twin, QAccessible::DescriptionChanged).size(), 1);

    // Hidden again and told its current name, it has nothing left to tell.
    twin->hide();
    WhenShown::setName(twin, QStringLiteral("Hide panel"));
    listener.clear();
    twin->show();
    EXPECT_TRUE(heardOf(listener, twin, QAccessible::NameChanged).isEmpty());

    QWidget unshown;
    auto* made = new QPushButton(&unshown);
    WhenShown::setName(made, QStringLiteral("Back"));
    EXPECT_EQ(made->accessibleName(), QStringLiteral("Back"));
    EXPECT_FALSE(WhenShown::isPending(made));
}

// A change told to a part out of sight runs as the part shows, once, with
// what is true then; a later change of the same kind replaces it, another
// kind keeps its own.
TEST(WhenShownTest, AChangeKeptForAHiddenPartRunsOnceAsItShows)
{
    QWidget window;
    auto* part = new QWidget(&window);
    part->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList ran;
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 1"); });
    WhenShown::apply(part, QStringLiteral("state"), [&] { ran << QStringLiteral("state"); });
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 2"); });
    EXPECT_TRUE(ran.isEmpty());
    part->show();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("state"), QStringLiteral("words 2")}));
    part->hide();
    part->show();
    EXPECT_EQ(ran.size(), 2);
    WhenShown::apply(part, QStringLiteral("words"), [&] { ran << QStringLiteral("words 3"); });
    EXPECT_EQ(ran.size(), 3) << "a part on screen changes at once";
}
