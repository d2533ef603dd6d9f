#include "Views/Common/FocusKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

bool FocusKeys::returnPresses(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->isEnabled() && !qobject_cast<const QPushButton*>(button)
           && !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button);
}

namespace {

bool& lastInputKey()
{
    static bool key = false;
    return key;
}

} // namespace

bool FocusKeys::lastInputWasKey()
{
    return lastInputKey();
}

bool FocusKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::KeyPress: lastInputKey() = true; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin: lastInputKey() = false; break;
    default: break;
    }
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Only the key as it reaches the focused control, not on its way up.
    if (widget != QApplication::focusWidget())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool isReturn = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    const bool isMenuKey = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
    const bool menuHere = isMenuKey && widget->contextMenuPolicy() == Qt::DefaultContextMenu;
    if (!(isReturn && returnPresses(widget)) && !menuHere)
        return QObject::eventFilter(watched, event);
    // The focused control's key, before any shortcut of the window.
    event->accept();
    if (type == QEvent::ShortcutOverride || key->isAutoRepeat())
        return true;
    if (isReturn) {
        static_cast<QAbstractButton*>(widget)->click();
        return true;
    }
    // Where the Menu key would open it: at the text cursor, else the middle.
    const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint pos = cursor.isValid() ? cursor.center() : widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos), key->modifiers());
    QApplication::sendEvent(widget, &menu);
    return true;
}
