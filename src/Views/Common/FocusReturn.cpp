#include "Views/Common/FocusReturn.h"

#include "Views/Common/FocusKeys.h"

#include <QApplication>
#include <QTimer>

namespace {

// Turns of the event loop a closing part may take to give the keys on: a
// shell hides and shows its panes in a turn of its own.
constexpr int kHoldTurns = 12;

void landIfStillHeld(QPointer<QWidget> window, QPointer<QWidget> held, std::function<bool()> land, int turns)
{
    QTimer::singleShot(0, window, [window, held, land, turns] {
        if (!window || !held || QApplication::focusWidget() != held || held->isVisible())
            return;
        if (turns > 0) {
            landIfStillHeld(window, held, land, turns - 1);
            return;
        }
        if (land && land())
            return;
        if (QWidget* first = FocusReturn::firstStop(window))
            FocusReturn::focus(first);
    });
}

} // namespace

void FocusReturn::remember(const QWidget* window)
{
    remember(QApplication::focusWidget(), window);
}

void FocusReturn::remember(QWidget* widget, const QWidget* window)
{
    m_widget = widget && window && widget->window() == window ? widget : nullptr;
}

QWidget* FocusReturn::firstStop(QWidget* inside)
{
    if (!inside)
        return nullptr;
    if (canTake(inside) && (inside->focusPolicy() & Qt::TabFocus))
        return inside;
    for (QWidget* w = inside->nextInFocusChain(); w && w != inside; w = w->nextInFocusChain()) {
        if (inside->isAncestorOf(w) && canTake(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    }
    return nullptr;
}

bool FocusReturn::canTake(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

void FocusReturn::focus(QWidget* widget)
{
    // Qt draws the keyboard's focus mark only after focus moved by a key
    // (the window's keyboard-focus-change flag): a program's move clears it.
    widget->setFocus(FocusKeys::lastInputWasKey() ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool FocusReturn::give(const QWidget* window, QWidget* fallback)
{
    QWidget* target = m_widget;
    if (!canTake(target) || target->window() != window)
        target = fallback;
    if (!canTake(target))
        return false;
    QWidget* proxy = target;
    while (proxy->focusProxy())
        proxy = proxy->focusProxy();
    // Keys already inside the part (a viewer hands them to its picture) are
    // where they belong: focusing the part again would have it told last,
    // after the control it hands them to, by no name of its own.
    QWidget* focused = QApplication::focusWidget();
    if (focused != proxy && !(focused && proxy->isAncestorOf(focused)))
        focus(target);
    return true;
}

bool FocusReturn::holdWhileHiding(QWidget* window, const std::function<bool()>& land)
{
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || focus->isVisible() || QApplication::focusWidget() != focus)
        return false;
    landIfStillHeld(window, focus, land, kHoldTurns);
    return true;
}
