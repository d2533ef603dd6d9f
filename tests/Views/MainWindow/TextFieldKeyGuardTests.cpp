/*
 * Installs the guard as an event filter on the whole application, then sends the same key presses
 * twice to one window: first with a line edit focused, then with a plain widget focused. Counters
 * on the window's shortcuts show who got each key, and the field's text shows that the edit really
 * happened.
 */
#include "Views/MainWindow/TextFieldKeyGuard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

TEST(TextFieldKeyGuard, AFocusedFieldKeepsItsEditingKeysFromWindowShortcuts)
{
    TextFieldKeyGuard guard;
    qApp->installEventFilter(&guard);

    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(other);

    struct Shortcut {
        QKeySequence keys;
        int fired = 0;
    };
    // The checks below address these by position: 0 to 2 are keys a line edit uses itself, 3 is
    // one it has no use for.
    Shortcut shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_Backspace)}, {QKeySequence(Qt::Key_Delete)},
                            {QKeySequence(Qt::CTRL | Qt::Key_Z)}, {QKeySequence(Qt::CTRL | Qt::Key_R)}};
    for (Shortcut& s : shortcuts) {
        auto* action = new QAction(&window);
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        // The loop variable is a reference, so the lambda counts in the array element itself,
        // which must stay in place while keys are sent.
        QObject::connect(action, &QAction::triggered, [&s] { ++s.fired; });
        window.addAction(action);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts and focus depend on an active window, so no key is sent before this holds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    field->setText(QStringLiteral("旅行 photos"));
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("旅行 "));
    // Home puts the cursor before the first character, so Delete removes 旅 and Ctrl+Z then brings
    // it back.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("行 "));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("旅行 "));
    QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(shortcuts[0].fired, 0);
    EXPECT_EQ(shortcuts[1].fired, 0);
    EXPECT_EQ(shortcuts[2].fired, 0);
    EXPECT_EQ(shortcuts[3].fired, 1) << "the window keeps its other shortcuts";

    // Outside the field the same keys are the window's.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(other, Qt::Key_Delete);
    QTest::keyClick(other, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shortcuts[0].fired, 1);
    EXPECT_EQ(shortcuts[1].fired, 1);
    EXPECT_EQ(shortcuts[2].fired, 1);
    // The filter sees events of the whole application, so it is taken off before later tests run
    // in this process.
    qApp->removeEventFilter(&guard);
}
