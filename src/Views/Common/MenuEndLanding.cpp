#include "Views/Common/MenuEndLanding.h"

#include "Views/Common/Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <utility>

namespace {

// The one installed on the application (a test's application makes its own).
QPointer<MenuEndLanding>& installed()
{
    static QPointer<MenuEndLanding> landing;
    return landing;
}

bool isMenuPart(const QObject* object)
{
    return qobject_cast<const QMenu*>(object) || qobject_cast<const QMenuBar*>(object);
}

// The top-level widget `window` shows, if it shows one.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

} // namespace

MenuEndLanding::MenuEndLanding(QObject* parent)
    : QObject(parent)
{
    installed() = this;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && !isMenuPart(now))
            ++m_moves;
    });
}

bool MenuEndLanding::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (qobject_cast<QMenu*>(watched))
            menuShown();
        else if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            windowShown(widget);
        break;
    case QEvent::Hide:
        if (qobject_cast<QMenu*>(watched))
            menuHidden();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            if (widget->windowType() == Qt::Popup) {
                if (event->type() == QEvent::WindowActivate)
                    activatedWhenClosed(widget);
            } else if (QWindow* handle = widget->windowHandle()) {
                // Qt tells a reader of these itself.
                noteTold(handle, event->type() == QEvent::WindowActivate);
            }
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched->isWindowType())
            return keepsActivationFromReader(static_cast<QWindow*>(watched), static_cast<QFocusEvent*>(event));
        if (event->type() == QEvent::FocusIn && !m_handedOver.isEmpty())
            supersede(watched, static_cast<QFocusEvent*>(event)->reason());
        break;
    default:
        break;
    }
    return false;
}

bool MenuEndLanding::keepsActivationFromReader(QWindow* window, QFocusEvent* event)
{
    // Qt's window of widgets tells a reader its activation on every focus
    // event of its own (the bridge reads it as "window activated" and a
    // reader reads the title); that window does nothing else with them
    // unless Tab or Backtab brought the keys.
    QWidget* widget = widgetOf(window);
    if (!widget || widget->windowType() == Qt::Popup || event->reason() == Qt::TabFocusReason
        || event->reason() == Qt::BacktabFocusReason)
        return false;
    const bool active = widget->isActiveWindow();
    const bool popup = event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget();
    const auto told = m_toldActive.constFind(window);
    const bool news = !popup && (told == m_toldActive.constEnd() || *told != active);
    if (!news)
        return true;
    noteTold(window, active);
    return false;
}

void MenuEndLanding::noteTold(QWindow* window, bool active)
{
    if (!m_toldActive.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { m_toldActive.remove(window); });
    m_toldActive.insert(window, active);
}

void MenuEndLanding::activatedWhenClosed(QWidget* popup)
{
    // A platform that activates a popup on a later turn (the offscreen one)
    // can do it once the popup has closed: the keys would leave the window
    // and come back, a second landing a reader hears. The window keeps them.
    if (popup->isVisible() || QApplication::activePopupWidget() || !m_windowBefore || !m_windowBefore->isVisible())
        return;
    QApplication::setActiveWindow(m_windowBefore);
}

void MenuEndLanding::menuShown()
{
    if (m_open)
        return;
    m_open = true;
    m_windowsShown.clear();
    m_windowBefore = QApplication::activeWindow();
    m_toldBefore = Accessibility::focusesSent();
    m_movesBefore = m_moves;
}

void MenuEndLanding::menuHidden()
{
    if (!m_open || m_checkQueued)
        return;
    m_checkQueued = true;
    // Two turns: a view that tells its own landing does it on the turn after
    // the keys come back.
    QMetaObject::invokeMethod(
        this,
        [this] { QMetaObject::invokeMethod(this, [this] { tellIfSilent(); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
}

void MenuEndLanding::tellIfSilent()
{
    m_checkQueued = false;
    // Another menu of the same walk (the next of the bar's, a submenu) is open.
    if (QApplication::activePopupWidget())
        return;
    m_open = false;
    QWidget* keys = QApplication::focusWidget();
    const bool handedOver = settleHandedOver(keys);
    const bool windowOpened = windowOpenedOver(keys ? keys->window() : nullptr);
    m_windowsShown.clear();
    if (handedOver || windowOpened)
        return;
    if (Accessibility::focusesSent() != m_toldBefore || m_moves != m_movesBefore)
        return;
    // A bar left lit tells itself; a dialog a choice opened takes the keys.
    if (!keys || isMenuPart(keys) || !keys->isVisible() || !keys->isActiveWindow() || !Accessibility::isActive())
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != keys->window())
        return;
    // A view with items is heard as its current item, as when it gains the keys.
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(keys);
    QAccessibleInterface* item = control ? control->focusChild() : nullptr;
    if (item && item != control && item->isValid()) {
        QAccessibleEvent told(item, QAccessible::Focus);
        Accessibility::send(told);
        return;
    }
    QAccessibleEvent told(keys, QAccessible::Focus);
    Accessibility::send(told);
}

void MenuEndLanding::windowShown(QWidget* window)
{
    if (!m_open)
        return;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return;
    default:
        break;
    }
    m_windowsShown.append(window);
}

bool MenuEndLanding::windowOpenedOver(const QWidget* keysWindow) const
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != keysWindow)
        return true;
    for (const QPointer<QWidget>& shown : m_windowsShown) {
        if (shown && shown != keysWindow && shown->isVisible())
            return true;
    }
    return false;
}

bool MenuEndLanding::settleHandedOver(QWidget* keys)
{
    const QList<HandedOver> handed = std::exchange(m_handedOver, {});
    bool keysHandedOver = false;
    QList<std::pair<std::function<void(bool)>, bool>> calls;
    for (const HandedOver& h : handed) {
        if (!h.view)
            continue;
        const bool hasKeys = h.view == keys;
        keysHandedOver = keysHandedOver || hasKeys;
        // Told only when the keys are there and nothing was told since: a
        // choice that told where the keys are is heard as that.
        const bool tell = hasKeys && h.view->isVisible() && !windowOpenedOver(h.view->window())
                          && Accessibility::focusesSent() == h.toldBefore;
        calls.append({h.tell, tell});
    }
    for (const auto& [call, tell] : calls)
        call(tell);
    return keysHandedOver;
}

void MenuEndLanding::supersede(QObject* view, Qt::FocusReason reason)
{
    // The keys land on the view anew (a window the choice opened closed
    // again before the menu's end was settled): that landing is told, the
    // one handed over is not.
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    for (qsizetype i = 0; i < m_handedOver.size(); ++i) {
        if (m_handedOver[i].view == view) {
            const std::function<void(bool)> tell = m_handedOver.takeAt(i).tell;
            tell(false);
            return;
        }
    }
}

bool MenuEndLanding::tellsLandingOf(QWidget* view, std::function<void(bool tell)> tell)
{
    MenuEndLanding* self = installed();
    if (!self || !self->m_open || !view || !tell)
        return false;
    // A second landing of the same view in one walk replaces the first: one is told.
    self->m_handedOver.removeIf([view](const HandedOver& h) { return !h.view || h.view == view; });
    self->m_handedOver.append({view, std::move(tell), Accessibility::focusesSent()});
    return true;
}
