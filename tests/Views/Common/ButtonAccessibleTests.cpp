#include "TestSupport.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/ButtonAccessible.h"
#include "Views/Common/ToolButtonAccessible.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace buttonReading {

// A button drawn by the app, as the looks' buttons are: a QAbstractButton
// subclass with no interface of its own.
class DrawnButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::gray); }
};

QAccessibleInterface* readerOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace buttonReading

using namespace buttonReading;

// A drawn button reads as Qt reads its kind of button, and a reader's
// action does what a click does: press clicks once, toggle checks; one of an
// exclusive choice offers only its toggle. Named by its tooltip, it has no
// description; other words in the tooltip are its description.
TEST(ButtonAccessible, ADrawnButtonReadsAsItsKindAndItsActionsDoWhatAClickDoes)
{
    Accessibility::installFactory(ButtonAccessible::factory);
    const struct {
        const char* what;
        bool checkable;
        bool exclusive;
        const char* toolTip;
        QAccessible::Role role;
        QStringList actions;
        const char* description;
    } cases[] = {
        {"a symbol button named by its tooltip", false, false, "Back (Ctrl+[)", QAccessible::PushButton,
         {QAccessibleActionInterface::pressAction()}, ""},
        {"a button whose tooltip says more", false, false, "Go back to the folder before", QAccessible::PushButton,
         {QAccessibleActionInterface::pressAction()}, "Go back to the folder before"},
        {"a switch", true, false, "Back (Ctrl+[)", QAccessible::CheckBox,
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}, ""},
        {"one of a choice", true, true, "Back (Ctrl+[)", QAccessible::RadioButton,
         {QAccessibleActionInterface::toggleAction()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget holder;
        auto* button = new DrawnButton(&holder);
        auto* other = new DrawnButton(&holder); // the choice's other member
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(button), static_cast<QAbstractButton*>(other)}) {
            b->setCheckable(c.checkable);
            b->setAutoExclusive(c.exclusive);
        }
        button->setAccessibleName(QStringLiteral("Back (Ctrl+[)"));
        button->setToolTip(QString::fromUtf8(c.toolTip));
        other->setChecked(c.checkable);
        QAccessibleInterface* reader = readerOf(button);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->role(), c.role);
        EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Back (Ctrl+[)"));
        EXPECT_EQ(reader->text(QAccessible::Description), QString::fromUtf8(c.description));
        EXPECT_EQ(bool(reader->state().checkable), c.checkable);
        QAccessibleActionInterface* actions = reader->actionInterface();
        ASSERT_TRUE(actions);
        QStringList offered = actions->actionNames();
        offered.removeAll(QAccessibleActionInterface::setFocusAction()); // every focusable widget's
        EXPECT_EQ(offered, c.actions);

        QSignalSpy clicked(button, &QAbstractButton::clicked);
        actions->doAction(actions->actionNames().constFirst());
        EXPECT_EQ(clicked.size(), c.checkable ? 0 : 1);
        EXPECT_EQ(button->isChecked(), c.checkable);
        EXPECT_EQ(bool(reader->state().checked), c.checkable);
        if (c.exclusive) {
            EXPECT_FALSE(other->isChecked()) << "the choice moved to the button toggled";
        }

        // Disabled, it offers nothing and does nothing.
        button->setEnabled(false);
        EXPECT_TRUE(actions->actionNames().isEmpty());
        clicked.clear();
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicked.size(), 0);
    }
}

// A drawn button whose tooltip says more than its name tells a reader that
// stays when those words change (Qt sends nothing for a tooltip).
TEST(ButtonAccessible, AChangedTooltipIsToldAsTheNewDescription)
{
    Accessibility::installFactory(ButtonAccessible::factory);
    AccessibilityTest::Listener listener;
    QWidget holder;
    auto* button = new DrawnButton(&holder);
    button->setAccessibleName(QStringLiteral("Batch"));
    button->setToolTip(QStringLiteral("Batch process every image in this folder"));
    holder.show();
    QAccessibleInterface* reader = readerOf(button);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Description), QStringLiteral("Batch process every image in this folder"));
    listener.clear();
    button->setToolTip(QStringLiteral("Batch process the selected images"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return listener.last(QAccessible::DescriptionChanged, button).has_value(); }));
    EXPECT_EQ(listener.last(QAccessible::DescriptionChanged, button)->description,
              QStringLiteral("Batch process the selected images"));
}

// A reader's "show menu" on a menu button is answered at once and the menu
// opens after: run inside the action, the menu's own loop held the reader's
// call (and the reader) until the menu closed. A disabled button opens none.
TEST(ButtonAccessible, AReadersShowMenuIsAnsweredBeforeTheMenuOpens)
{
    ToolButtonAccessible::install();
    const struct {
        const char* name;
        QToolButton::ToolButtonPopupMode mode;
        bool enabled;
    } cases[] = {
        {"instant menu button", QToolButton::InstantPopup, true},
        {"split button", QToolButton::MenuButtonPopup, true},
        {"disabled", QToolButton::InstantPopup, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget holder;
        auto* button = new QToolButton(&holder);
        button->setText(QStringLiteral("Sort"));
        button->setPopupMode(c.mode);
        QMenu menu;
        menu.addAction(QStringLiteral("Name"));
        menu.addAction(QStringLiteral("Size"));
        button->setMenu(&menu);
        button->setEnabled(c.enabled);
        holder.show();
        QAccessibleInterface* reader = readerOf(button);
        ASSERT_TRUE(reader && reader->actionInterface());
        const AccessibilityTest::MenuByReader shown = AccessibilityTest::showMenuByReader(reader, &menu);
        EXPECT_EQ(shown.opened, c.enabled);
        // Answered first, the menu opened only after the call came back.
        EXPECT_EQ(shown.answeredFirst, c.enabled) << "the menu ran inside the reader's call";
        EXPECT_FALSE(button->isDown());
    }
}
