#include "Views/Common/FocusLanding.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/FocusKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace {

QHash<const QObject*, std::function<void()>>& catchUps()
{
    static QHash<const QObject*, std::function<void()>> registered;
    return registered;
}

QHash<const QObject*, std::function<QWidget*()>>& keyHomes()
{
    static QHash<const QObject*, std::function<QWidget*()>> registered;
    return registered;
}

// The child `part` hands its keys to, when it names one that can take them.
QWidget* keyHomeOf(QWidget* part)
{
    const auto found = keyHomes().constFind(part);
    if (found == keyHomes().constEnd())
        return part;
    QWidget* home = (*found)();
    return home && part->isAncestorOf(home) && FocusLanding::canLand(home) ? home : part;
}

QWidget* deepestProxy(QWidget* widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// The control that had the keys before the menu bar took them (Alt, F10):
// where they come back when its menu closes.
QPointer<QWidget>& beforeMenuBar()
{
    static QPointer<QWidget> widget;
    return widget;
}

void watchMenuBar()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) && old && !qobject_cast<QMenuBar*>(old) && !qobject_cast<QMenu*>(old))
            beforeMenuBar() = old;
    });
}

// Where the keys come back when `menu` closes: its window's control with the
// keys (the application may name none while a popup grabs them), else the
// one the menu bar took them from.
QWidget* keysComeBackTo(const QMenu* menu)
{
    QWidget* window = nullptr;
    for (const QWidget* w = menu; w && !window; w = w->parentWidget())
        window = qobject_cast<const QMenu*>(w) ? nullptr : w->window();
    if (!window)
        window = QApplication::activeWindow();
    QWidget* focused = window ? window->focusWidget() : QApplication::focusWidget();
    return !focused || qobject_cast<QMenuBar*>(focused) || qobject_cast<QMenu*>(focused) ? beforeMenuBar().data()
                                                                                         : focused;
}

// Every menu open, the deepest first; a menu bar left highlighted lets go.
void closeMenus()
{
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QMenuBar* bar : top->findChildren<QMenuBar*>()) {
            if (bar->activeAction())
                bar->setActiveAction(nullptr);
        }
    }
}

class ChoiceFirst : public QObject {
public:
    ChoiceFirst(QMenu* menu, QWidget* control)
        : QObject(menu)
        , m_control(control)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        QAction* chosen = menu ? choiceOf(menu, event) : nullptr;
        if (!chosen || chosen->menu() || chosen->isSeparator() || !chosen->isEnabled() || !chosen->isVisible())
            return false;
        QPointer<QWidget> back = m_control ? m_control.data() : keysComeBackTo(menu);
        chosen->trigger();
        if (back)
            FocusLanding::land(back);
        closeMenus();
        return true;
    }

private:
    // The entry a key or a release chooses, as the menu itself would.
    static QAction* choiceOf(QMenu* menu, QEvent* event)
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            const bool chooses = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Select
                                 || (k == Qt::Key_Space
                                     && menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu));
            return chooses && !key->isAutoRepeat() ? menu->activeAction() : nullptr;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QAction* at = mouse->button() == Qt::LeftButton ? menu->actionAt(mouse->position().toPoint()) : nullptr;
            return at && at == menu->activeAction() ? at : nullptr;
        }
        return nullptr;
    }

    QPointer<QWidget> m_control;
};

// The control letting go of the keys before its part moves, while it does:
// Qt tells a reader of a control that lets go as if it took them.
QPointer<QObject>& lettingGo()
{
    static QPointer<QObject> object;
    return object;
}

QAccessible::UpdateHandler& handlerBefore()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void withoutLettingGoFocus(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && event->object() && event->object() == lettingGo())
        return;
    // On to whoever listened before (the platform's bridge when none did).
    Accessibility::passOn(event, handlerBefore());
}

// The parts held, each with whether a focus of its was kept back.
QList<std::pair<QPointer<QWidget>, bool>>& heldParts()
{
    static QList<std::pair<QPointer<QWidget>, bool>> parts;
    return parts;
}

QAccessible::UpdateHandler& handlerBeforeHolding()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void withoutHeldFocus(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && event->child() < 0) {
        for (auto& [part, keptBack] : heldParts()) {
            if (part && part == event->object()) {
                keptBack = true;
                return;
            }
        }
    }
    Accessibility::passOn(event, handlerBeforeHolding());
}


} // namespace

namespace FocusLanding {

void setCatchUp(QWidget* widget, std::function<void()> catchUp)
{
    if (!widget)
        return;
    if (!catchUps().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { catchUps().remove(widget); });
    catchUps().insert(widget, std::move(catchUp));
}

void setKeyHome(QWidget* part, std::function<QWidget*()> home)
{
    if (!part)
        return;
    if (!keyHomes().contains(part))
        QObject::connect(part, &QObject::destroyed, [part] { keyHomes().remove(part); });
    keyHomes().insert(part, std::move(home));
}

void catchUp(QWidget* widget)
{
    if (!widget || catchUps().isEmpty())
        return;
    QList<QPointer<QWidget>> chain;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    for (QWidget* w = widget->focusProxy(); w; w = w->focusProxy())
        chain.append(w);
    for (const QPointer<QWidget>& w : chain) {
        if (!w)
            continue;
        const auto found = catchUps().constFind(w.data());
        if (found != catchUps().constEnd()) {
            // A copy: the call may set another.
            const std::function<void()> call = *found;
            call();
        }
    }
}

bool canLand(const QWidget* widget)
{
    const QWidget* keys = deepestProxy(const_cast<QWidget*>(widget));
    // A program may give the keys to a control no click or Tab reaches.
    return keys && keys->isVisible() && keys->isEnabled();
}

bool land(QWidget* target)
{
    return land(target, FocusKeys::lastInputWasKey() ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool land(QWidget* target, Qt::FocusReason reason)
{
    QPointer<QWidget> guard(target);
    catchUp(target);
    for (QWidget* w = guard.data(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!canLand(w))
            continue;
        w = keyHomeOf(w);
        if (QApplication::focusWidget() != deepestProxy(w))
            w->setFocus(reason);
        return true;
    }
    return false;
}

void letGoBeforeMoving(QWidget* part)
{
    QWidget* keys = QApplication::focusWidget();
    if (!part || !keys || (keys != part && !part->isAncestorOf(keys)))
        return;
    // Letting go is no news to a reader, landing after the move is: one
    // focus event per landing.
    lettingGo() = keys;
    handlerBefore() = QAccessible::installUpdateHandler(&withoutLettingGoFocus);
    keys->clearFocus();
    QAccessible::installUpdateHandler(handlerBefore());
    handlerBefore() = nullptr;
    lettingGo() = nullptr;
}

void hold(QWidget* part)
{
    if (!part)
        return;
    QList<std::pair<QPointer<QWidget>, bool>>& parts = heldParts();
    parts.removeIf([](const auto& held) { return !held.first; });
    const bool already
        = std::any_of(parts.cbegin(), parts.cend(), [part](const auto& held) { return held.first == part; });
    if (!already)
        parts.append({QPointer<QWidget>(part), false});
    if (Accessibility::updateHandlerNow() != &withoutHeldFocus)
        handlerBeforeHolding() = QAccessible::installUpdateHandler(&withoutHeldFocus);
}

void release(QWidget* part, bool tell)
{
    QList<std::pair<QPointer<QWidget>, bool>>& parts = heldParts();
    if (parts.isEmpty())
        return;
    bool keptBack = false;
    parts.removeIf([part, &keptBack](const auto& held) {
        if (held.first && held.first != part)
            return false;
        keptBack = keptBack || (held.first == part && held.second);
        return true;
    });
    // A handler installed over this one since passes events on to it: it
    // stays, passing everything.
    if (parts.isEmpty() && Accessibility::updateHandlerNow() == &withoutHeldFocus) {
        QAccessible::installUpdateHandler(handlerBeforeHolding());
        handlerBeforeHolding() = nullptr;
    }
    if (tell && keptBack && part && part->hasFocus()) {
        QAccessibleEvent focus(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void chooseBeforeClosing(QMenu* menu, QWidget* control)
{
    if (!menu)
        return;
    watchMenuBar();
    for (QObject* child : menu->children()) {
        if (auto* filter = dynamic_cast<ChoiceFirst*>(child)) {
            menu->removeEventFilter(filter);
            delete filter;
        }
    }
    menu->installEventFilter(new ChoiceFirst(menu, control));
}

} // namespace FocusLanding
