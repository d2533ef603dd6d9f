/*
 * Remembers whether the last input was a key or a pointer, and gives the focused control two keys:
 * Return clicks a button, Shift+F10 opens its context menu. Events enter through eventFilter,
 * which updates that memory first and then passes the focused control's keys to take(). The Menu
 * key and Shift+F10 share contextMenuPoint, so both open at the same place.
 */
#include "Views/Common/FocusKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

// Check boxes and radio buttons are left out. So is a push button in a QDialog, where the dialog
// itself handles Return; a tool button in the same dialog is still pressed.
bool FocusKeys::returnPresses(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->isEnabled() || qobject_cast<const QCheckBox*>(button)
        || qobject_cast<const QRadioButton*>(button))
        return false;
    return !qobject_cast<const QPushButton*>(button) || !qobject_cast<const QDialog*>(button->window());
}

bool FocusKeys::isReturn(const QKeyEvent& key)
{
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as plain;
    // Ctrl+Return does not.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool FocusKeys::isMenuKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

QPoint FocusKeys::contextMenuPoint(const QWidget* widget)
{
    const QRect all = widget->rect();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        // Clipped to the viewport, so an item 30 high with its top 10 scrolled away gives the
        // middle of the 20 still visible. With no current item, or one out of sight, the rectangle
        // is empty and the view's middle is used.
        const QRect item = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (!item.isEmpty())
            return view->viewport()->mapTo(widget, item.center());
        return all.center();
    }
    // A text control's cursor; any other control's answer is its middle at
    // best, nothing at all (its corner) at worst.
    if (widget->testAttribute(Qt::WA_InputMethodEnabled)) {
        const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // A cursor scrolled out of the control would put the menu outside it, so the middle serves
        // instead.
        if (cursor.isValid() && all.contains(cursor.center()))
            return cursor.center();
    }
    return all.center();
}

void FocusKeys::openContextMenu(QWidget* widget, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = contextMenuPoint(widget);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), modifiers);
    QApplication::sendEvent(widget, &menu);
}

bool FocusKeys::take(QWidget* widget, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!widget || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = isReturn(*key) && returnPresses(widget);
    if (!press && !isMenuKey(*key))
        return false;
    // The focused control's key, before any shortcut of the window.
    event->accept();
    // Accepting the override makes Qt deliver the key as a KeyPress instead of firing a shortcut,
    // and the action waits for that press. Repeats are swallowed, so holding Return clicks once.
    if (type == QEvent::ShortcutOverride || key->isAutoRepeat())
        return true;
    if (press)
        static_cast<QAbstractButton*>(widget)->click();
    else
        openContextMenu(widget, key->modifiers());
    return true;
}

namespace {

// Starts as false: before any input, focus set by code shows no ring.
bool& lastInputKey()
{
    static bool key = false;
    return key;
}

// The Menu key's own event, as the platform sends it, placed anew.
bool& placing()
{
    static bool busy = false;
    return busy;
}

} // namespace

bool FocusKeys::lastInputWasKey()
{
    return lastInputKey();
}

// Keyboard reasons give true. Focus coming back with its window or after a popup says nothing new
// about the person's input, so there is no answer. Focus set by code follows the last input, and
// the rest, a mouse click among them, give false.
std::optional<bool> FocusKeys::ringAfterFocusIn(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return std::nullopt;
    case Qt::OtherFocusReason:
        return lastInputWasKey();
    default:
        return false;
    }
}

bool FocusKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    // Recorded before the widget and focus checks below, so input sent to any filtered object
    // counts.
    case QEvent::KeyPress: lastInputKey() = true; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin: lastInputKey() = false; break;
    default: break;
    }
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Show && widget->isWindow() && lastInputKey() && !qobject_cast<QMenu*>(widget)) {
        // A window a key opened shows its focus from the start, not only
        // after a first Tab, as Qt has it.
        widget->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    // Only the event as it reaches the focused control, not on its way up.
    if (widget != QApplication::focusWidget())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ContextMenu && !placing()
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key opens where Shift+F10 does.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // Already at the right point, as with the event take() sends for Shift+F10, so it goes on
        // to the control.
        if (menu->pos() == contextMenuPoint(widget))
            return QObject::eventFilter(watched, event);
        // The event sent here can pass through this filter again before the call returns; the flag
        // keeps it from being placed a second time. The first event is then consumed, so one key
        // press opens one menu.
        placing() = true;
        openContextMenu(widget, menu->modifiers());
        placing() = false;
        return true;
    }
    if (take(widget, event))
        return true;
    return QObject::eventFilter(watched, event);
}
