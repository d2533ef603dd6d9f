#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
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

// A pane's key filter on the application, installed after the guard as the
// viewer's is, deciding by the panes' rule: it records the Return, Enter and
// Escape it would take.
class PaneKeys : public QObject {
public:
    QWidget* host = nullptr;
    QList<int> seen;
    const QEvent* last = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && event != last && ViewerKeyFilter::paneTakesKey(host, static_cast<QWidget*>(watched), event)) {
            last = event; // once per key, not again at each parent it goes on to
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                seen << key;
        }
        return false;
    }
};

} // namespace

// A field that takes Return, Enter or Escape keeps it: the sheet's default
// button, its Escape and a pane's filter never see it, also when the field
// committed by moving the focus away. The focus then goes to the key home,
// whose Escape is the sheet's again. A small dialog of its own keeps its
// buttons on Return and Escape.
TEST(TextFieldKeyGuard, ReturnAndEscapeEndInTheFieldThatTakesThem)
{
    TextFieldKeyGuard guard;
    qApp->installEventFilter(&guard);
    QDialog sheet;
    PaneKeys pane;
    pane.host = &sheet;
    qApp->installEventFilter(&pane);

    TextFieldKeyGuard::setKeyHome(&sheet, &sheet);
    auto* layout = new QVBoxLayout(&sheet);
    auto* line = new QLineEdit(&sheet);
    auto* committing = new QLineEdit(&sheet); // commits by handing the focus on, as the markup label does
    auto* spin = new QSpinBox(&sheet);
    auto* combo = new QComboBox(&sheet);
    combo->setEditable(true);
    auto* start = new QPushButton(QStringLiteral("开始"), &sheet);
    start->setDefault(true);
    int started = 0;
    QObject::connect(start, &QPushButton::clicked, [&started] { ++started; });
    QObject::connect(committing, &QLineEdit::returnPressed, [start] { start->setFocus(); });
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(committing), static_cast<QWidget*>(spin),
                       static_cast<QWidget*>(combo), static_cast<QWidget*>(start)})
        layout->addWidget(w);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape, Qt::NoModifier}};
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(committing), static_cast<QWidget*>(spin),
                           static_cast<QWidget*>(combo)}) {
        for (const Key& k : keys) {
            const std::string label = std::string(field->metaObject()->className()) + " " + std::to_string(k.key);
            sheet.show();
            QApplication::setActiveWindow(&sheet);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet)) << label;
            field->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), field) << label;
            QTest::keyClicks(field, QStringLiteral("4"));
            QTest::keyClick(field, k.key, k.modifiers);
            EXPECT_TRUE(sheet.isVisible()) << label;
            EXPECT_EQ(started, 0) << label;
            EXPECT_TRUE(pane.seen.isEmpty()) << label;
            EXPECT_FALSE(TextFieldKeyGuard::isTextField(QApplication::focusWidget())) << label;

            // The key home has the keys: its Escape closes the sheet.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &sheet, Qt::Key_Escape);
            EXPECT_FALSE(sheet.isVisible()) << label;
            EXPECT_EQ(pane.seen, QList<int>{Qt::Key_Escape}) << label;
            pane.seen.clear();
            pane.last = nullptr;
        }
    }

    // A name dialog without a key home: Return is its OK button.
    QDialog name;
    auto* nameField = new QLineEdit(&name);
    auto* ok = new QPushButton(QStringLiteral("好"), &name);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &name, &QDialog::accept);
    auto* nameLayout = new QVBoxLayout(&name);
    nameLayout->addWidget(nameField);
    nameLayout->addWidget(ok);
    name.show();
    QApplication::setActiveWindow(&name);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&name));
    nameField->setFocus();
    QTest::keyClicks(nameField, QStringLiteral("summer"));
    QTest::keyClick(nameField, Qt::Key_Return);
    EXPECT_EQ(name.result(), QDialog::Accepted);
    qApp->removeEventFilter(&pane);
    qApp->removeEventFilter(&guard);
}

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
