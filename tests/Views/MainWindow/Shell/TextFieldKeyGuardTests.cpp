#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QTextEdit>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A window shortcut that counts how often it fired.
struct Shortcut {
    QKeySequence keys;
    int fired = 0;
};

template <std::size_t N>
void addShortcuts(QWidget& window, Shortcut (&shortcuts)[N])
{
    for (Shortcut& s : shortcuts) {
        auto* action = new QAction(&window);
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [&s] { ++s.fired; });
        window.addAction(action);
    }
}

} // namespace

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

    Shortcut shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_Backspace)}, {QKeySequence(Qt::Key_Delete)},
                            {QKeySequence(Qt::CTRL | Qt::Key_Z)}, {QKeySequence(Qt::CTRL | Qt::Key_R)}};
    addShortcuts(window, shortcuts);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    field->setText(QStringLiteral("旅行 photos"));
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("旅行 "));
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
    qApp->removeEventFilter(&guard);
}

TEST(TextFieldKeyGuard, ASelectableReadOnlyTextKeepsCopyAndSelectAllOnly)
{
    TextFieldKeyGuard guard;
    qApp->installEventFilter(&guard);

    QWidget window;
    auto* value = new QTextEdit(&window);
    value->setReadOnly(true);
    value->setPlainText(QStringLiteral("/图片/长城日出.jpg"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(value);

    // The window's copy of files, select all, and the trash key.
    Shortcut shortcuts[] = {{QKeySequence::Copy}, {QKeySequence::SelectAll}, {QKeySequence(Qt::Key_Delete)}};
    addShortcuts(window, shortcuts);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    value->setFocus();

    QApplication::clipboard()->clear();
    EXPECT_EQ(TextFieldKeyGuard::canEdit(MenuCommands::EditCommand::Copy), false); // nothing selected
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/图片/长城日出.jpg"));
    EXPECT_EQ(shortcuts[0].fired, 0);
    EXPECT_EQ(shortcuts[1].fired, 0);
    EXPECT_EQ(TextFieldKeyGuard::canEdit(MenuCommands::EditCommand::Copy), true);
    EXPECT_EQ(TextFieldKeyGuard::canEdit(MenuCommands::EditCommand::Cut), false);
    EXPECT_EQ(TextFieldKeyGuard::canEdit(MenuCommands::EditCommand::Paste), false);

    // Delete is not editing here: it stays the window's.
    QTest::keyClick(value, Qt::Key_Delete);
    EXPECT_EQ(shortcuts[2].fired, 1);
    EXPECT_EQ(value->toPlainText(), QStringLiteral("/图片/长城日出.jpg"));
    qApp->removeEventFilter(&guard);
}
