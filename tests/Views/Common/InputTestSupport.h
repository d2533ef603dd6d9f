#pragma once

#include "Views/Common/FormWheelGuard.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace InputTestSupport {

// The application's key and wheel rules, installed as the application
// installs them, for windows a test makes without it.
struct InputRules {
    TextFieldKeyGuard keys;
    FormWheelGuard wheel;
    InputRules()
    {
        qApp->installEventFilter(&keys);
        qApp->installEventFilter(&wheel);
    }
    ~InputRules()
    {
        qApp->removeEventFilter(&wheel);
        qApp->removeEventFilter(&keys);
    }
    InputRules(const InputRules&) = delete;
    InputRules& operator=(const InputRules&) = delete;
};

// One notch of the wheel over the middle of `control`, delivered as the
// window system's would be: to the widget under the pointer, through the
// application (which may give that widget the focus first) and up to the
// parents that do not take it. Positive `notches` turn it away from the user.
inline void wheelOver(QWidget* control, int notches)
{
    const QPoint middle = control->rect().center();
    QWidget* target = control->childAt(middle);
    if (!target)
        target = control;
    const QPointF at = target->mapFrom(control, middle);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

// What a form control shows: a pop-up's row, a slider's position, a spin box's text.
inline std::string valueOf(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return std::to_string(combo->currentIndex());
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return std::to_string(slider->value());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text().toStdString();
    return {};
}

// The visible, enabled form controls under `root`.
inline std::vector<QWidget*> formControls(QWidget* root)
{
    std::vector<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (FormWheelGuard::isFormControl(w) && w->isVisible() && w->isEnabled())
            found.push_back(w);
    }
    return found;
}

// The visible, enabled text fields under `root` (a spin box, not its inner text).
inline std::vector<QWidget*> textFields(QWidget* root)
{
    std::vector<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!TextFieldKeyGuard::isTextField(w) || !w->isVisible() || !w->isEnabled())
            continue;
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        found.push_back(w);
    }
    return found;
}

inline std::string nameOf(const QWidget* control)
{
    return std::string(control->metaObject()->className()) + " " + control->accessibleName().toStdString();
}

// For every form control under `root`, while `unfocused` has the focus: a
// wheel notch over it changes nothing, does not give it the focus, and
// scrolls `page` when one is given. Returns how many were tried.
inline int expectTheWheelPassesUnfocusedControls(QWidget* root, QScrollBar* page, QWidget* unfocused)
{
    int tried = 0;
    for (QWidget* control : formControls(root)) {
        const std::string shown = valueOf(control);
        unfocused->setFocus();
        if (page)
            page->setValue(page->minimum());
        wheelOver(control, -1);
        EXPECT_EQ(valueOf(control), shown) << nameOf(control);
        EXPECT_NE(QApplication::focusWidget(), control) << nameOf(control) << ": the wheel gave it the focus";
        if (page) {
            EXPECT_GT(page->value(), page->minimum()) << nameOf(control) << ": the form did not scroll";
        }
        ++tried;
    }
    return tried;
}

// For every form control under `root`: once it has the focus, the wheel
// changes it.
inline void expectTheWheelChangesFocusedControls(QWidget* root)
{
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* control : formControls(root))
        controls.emplace_back(control);
    for (const QPointer<QWidget>& control : controls) {
        // A change before may have hidden or rebuilt a row; a pop-up of one
        // entry has nothing to change to.
        if (!control || !control->isVisible() || !control->isEnabled())
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(control.data()); combo && combo->count() < 2)
            continue;
        const std::string shown = valueOf(control);
        control->setFocus();
        wheelOver(control, -1);
        if (valueOf(control) == shown)
            wheelOver(control, 1);
        EXPECT_NE(valueOf(control), shown) << nameOf(control) << ": focused, the wheel changes it";
    }
}

// Return, keypad Enter and Escape, with a name for messages.
struct CommitKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};
inline const CommitKey commitKeys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"},
                                       {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
                                       {Qt::Key_Escape, Qt::NoModifier, "Escape"}};

} // namespace InputTestSupport
