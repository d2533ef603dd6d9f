#include "Views/Common/FocusKeys.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Where each keyboard context-menu event reached a control.
struct MenuLog {
    QList<QPoint> at;
};

template <typename Base>
class Logged : public Base {
public:
    using Base::Base;
    MenuLog* log = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (log && event->reason() == QContextMenuEvent::Keyboard)
            log->at << event->pos();
        event->accept();
    }
};

// A window of one control with the focus, and the keys' way in: the
// application's filter alone, or the viewer's filter in front of it.
struct Bench {
    std::unique_ptr<QWidget> window;
    FocusKeys keys;
    std::unique_ptr<ViewerKeyFilter> viewer;

    Bench(QWidget* topLevel, QWidget* control, bool throughViewer)
        : window(topLevel)
    {
        window->resize(300, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        control->setFocus(Qt::TabFocusReason);
        qApp->installEventFilter(&keys);
        if (throughViewer) {
            ViewerKeyFilter::Hooks hooks;
            hooks.context = [] { return ViewerKeyContext{}; };
            hooks.perform = [](ViewerKeyCommand) {};
            viewer = std::make_unique<ViewerKeyFilter>(window.get(), hooks);
            viewer->install();
        }
    }
    ~Bench()
    {
        viewer.reset();
        qApp->removeEventFilter(&keys);
    }
};

} // namespace

// Return presses a focused button of any kind except those whose Return is
// the window's (check boxes, radio buttons, a dialog's push buttons); the
// viewer's filter takes the same way as the rest of the application.
TEST(FocusKeys, ReturnPressesTheFocusedButtonTheSameWayEverywhere)
{
    struct Case {
        const char* what;
        std::function<QAbstractButton*(QWidget*)> make;
        bool inDialog;
        bool pressed;
    };
    const Case cases[] = {
        {"tool button", [](QWidget* p) { return new QToolButton(p); }, false, true},
        {"push button in a window", [](QWidget* p) { return new QPushButton(QStringLiteral("Go"), p); }, false, true},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Box"), p); }, false, false},
        {"radio button", [](QWidget* p) { return new QRadioButton(QStringLiteral("Dot"), p); }, false, false},
        // Its own default-button rule presses it, once.
        {"push button in a dialog", [](QWidget* p) { return new QPushButton(QStringLiteral("Go"), p); }, true, true},
    };
    for (bool throughViewer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughViewer ? " through the viewer" : ""));
            auto* window = c.inDialog ? new QDialog : new QWidget;
            new QVBoxLayout(window);
            QAbstractButton* button = c.make(window);
            button->setFocusPolicy(Qt::StrongFocus);
            window->layout()->addWidget(button);
            Bench bench(window, button, throughViewer);
            ASSERT_TRUE(button->hasFocus());
            int clicks = 0;
            QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(clicks, c.pressed ? 2 : 0);
            if (c.inDialog)
                continue;
            // A held Return presses once.
            clicks = 0;
            QTest::keyPress(button, Qt::Key_Return);
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(button, &repeat);
            QTest::keyRelease(button, Qt::Key_Return);
            EXPECT_EQ(clicks, c.pressed ? 1 : 0);
        }
    }
}

// Shift+F10 and the platform's Menu key open the focused control's menu at
// the same place, through the application's filter and the viewer's alike:
// a button's centre, an item view's current item, a field's text cursor,
// never the control's corner.
TEST(FocusKeys, TheKeyboardsMenuOpensAtTheControlsCentreOrCurrentItem)
{
    struct Case {
        const char* what;
        std::function<QWidget*(QWidget*, MenuLog*)> make;
        std::function<QPoint(QWidget*)> expected;
    };
    const Case cases[] = {
        {"tool button",
         [](QWidget* p, MenuLog* log) {
             auto* b = new Logged<QToolButton>(p);
             b->log = log;
             b->setFixedSize(40, 30);
             return b;
         },
         [](QWidget* w) { return w->rect().center(); }},
        {"list at its fourth row",
         [](QWidget* p, MenuLog* log) {
             auto* list = new Logged<QListWidget>(p);
             list->log = log;
             for (int i = 0; i < 8; ++i)
                 list->addItem(QStringLiteral("row %1").arg(i));
             list->setCurrentRow(3);
             return list;
         },
         [](QWidget* w) {
             auto* list = static_cast<QListWidget*>(w);
             return list->viewport()->mapTo(list, list->visualItemRect(list->item(3)).center());
         }},
        {"list without a current row",
         [](QWidget* p, MenuLog* log) {
             auto* list = new Logged<QListWidget>(p);
             list->log = log;
             return list;
         },
         [](QWidget* w) { return w->rect().center(); }},
        {"text field",
         [](QWidget* p, MenuLog* log) {
             auto* field = new Logged<QLineEdit>(p);
             field->log = log;
             field->setText(QStringLiteral("some words"));
             field->setCursorPosition(4);
             return field;
         },
         [](QWidget* w) { return w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center(); }},
    };
    for (bool throughViewer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughViewer ? " through the viewer" : ""));
            MenuLog log;
            auto* window = new QWidget;
            auto* layout = new QVBoxLayout(window);
            QWidget* control = c.make(window, &log);
            control->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(control);
            Bench bench(window, control, throughViewer);
            ASSERT_TRUE(control->hasFocus());
            const QPoint expected = c.expected(control);
            EXPECT_NE(expected, QPoint(0, 0));
            EXPECT_EQ(FocusKeys::contextMenuPoint(control), expected);

            QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
            // The Menu key as the platform sends it: at the pointer, here the corner.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), control->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(control, &menuKey);
            EXPECT_EQ(log.at, (QList<QPoint>{expected, expected}));
        }
    }
}
