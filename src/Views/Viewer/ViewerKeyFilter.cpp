/*
 * Sits in front of the whole application's event delivery and lets the viewer's key map answer a
 * key before the focused widget or a shortcut gets it. Each ShortcutOverride and KeyPress passes
 * four gates in order: paneTakesKey, FocusKeys, focusedControlUses and then ViewerKeyMap. A key
 * that the first or third gate turns away, or that the map does not consume, goes on along Qt's
 * normal path. The host pointer and the two hooks are the only state the decision uses; keys reach
 * it only between install() and remove().
 */
#include "Views/Viewer/ViewerKeyFilter.h"

#include "App/Shell/KeyInput.h"
#include "Views/Common/FocusKeys.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

namespace {

// A window-modal dialog or sheet over `window`.
bool hasModalChild(const QWidget* window)
{
    // A dialog is a top-level widget of its own, so it is found through its parent: a sheet opened
    // from a button deep inside the window still counts, since the button's window() is that
    // window. Hidden dialogs are passed over because they block nothing.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && w->windowModality() != Qt::NonModal && w->parentWidget()
            && w->parentWidget()->window() == window)
            return true;
    }
    return false;
}

} // namespace

ViewerKeyFilter::ViewerKeyFilter(QWidget* host, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_hooks(std::move(hooks))
{
}

ViewerKeyFilter::~ViewerKeyFilter()
{
    remove();
}

void ViewerKeyFilter::install()
{
    // Qt runs the filter installed last first, and installing the same one again would move it to
    // the front. The flag keeps the order as it was.
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void ViewerKeyFilter::remove()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

bool ViewerKeyFilter::decidesFor(const QWidget* receiver, const QEvent* key) const
{
    // The host is held in a QPointer, so once that widget is destroyed this passes null and the
    // answer is false.
    return paneTakesKey(m_host, receiver, key);
}

bool ViewerKeyFilter::paneTakesKey(const QWidget* host, const QWidget* receiver, const QEvent* key)
{
    if (TextFieldKeyGuard::isFieldKey(key))
        return false;
    // A dialog or popup is its own window, so keys sent to one fail the window comparison even
    // when the host is its parent.
    if (!host || !receiver || receiver->window() != host->window() || !host->isVisible())
        return false;
    // An active modal widget or popup anywhere in the application stops the pane, while
    // hasModalChild and the menu bar search look only at the host's own window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || hasModalChild(host->window())
        || menuIsActive(host->window()))
        return false;
    // A focused text field keeps every key, Return and Escape included.
    return !TextFieldKeyGuard::isTextField(QApplication::focusWidget());
}

namespace {
constexpr const char* kOwnKeys = "lumvexOwnKeys";
}

void ViewerKeyFilter::letWidgetTakeKeys(QWidget* widget, const QList<int>& keys)
{
    // The list lives on the widget as a dynamic property, so it goes away with the widget and no
    // registry needs clearing. A second call replaces the earlier list and does not add to it.
    widget->setProperty(kOwnKeys, QVariant::fromValue(keys));
}

bool ViewerKeyFilter::widgetTakesKey(const QWidget* widget, int key)
{
    if (!widget)
        return false;
    const QVariant keys = widget->property(kOwnKeys);
    return keys.isValid() && keys.value<QList<int>>().contains(key);
}

bool ViewerKeyFilter::menuIsActive(const QWidget* window)
{
    if (QApplication::activePopupWidget())
        return true;
    // Alt alone highlights the menu bar's first title and gives it the focus.
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget()))
        return true;
    // Without a window there are no menu bars to search, and only the application-wide popup and
    // focus tests above count.
    for (const QMenuBar* bar : window ? window->findChildren<QMenuBar*>() : QList<QMenuBar*>()) {
        if (bar->isVisible() && bar->activeAction())
            return true;
    }
    return false;
}

bool ViewerKeyFilter::focusedControlUses(const QWidget* widget, const QKeyEvent& key)
{
    if (!widget)
        return false;
    const int k = key.key();
    // Shift and the keypad flag are dropped, so Shift+Right and the keypad's Right both count as a
    // plain arrow on a slider. Ctrl, Alt and Meta stay in.
    const Qt::KeyboardModifiers m = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Tab is settled here from the unmasked modifiers: Tab and Shift+Tab belong to the control,
    // while Ctrl+Tab returns false before the widget's own key list is looked at.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
        return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    // This must come before the modifier test: the list holds bare key codes, so a widget that
    // listed Up also keeps Ctrl+Up, which the next test would turn away.
    if (widgetTakesKey(widget, k))
        return true;
    if (m != Qt::NoModifier)
        return false;
    const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
    const bool page = k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The arrows choose among exclusive buttons (the markup tools).
        if (arrow && button->isCheckable() && button->autoExclusive())
            return true;
        // Arrows on a button outside an exclusive group give false here and so reach the viewer's
        // map.
        return k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
    }
    // Space is not among a slider's or spin box's keys, so it stays open to the viewer's map.
    if (qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return arrow || page;
    if (qobject_cast<const QComboBox*>(widget))
        return arrow || page || k == Qt::Key_Space || k == Qt::Key_F4;
    if (qobject_cast<const QAbstractItemView*>(widget))
        return arrow || page || k == Qt::Key_Space;
    // Our own lists and trees (the sidebar beside the viewer) walk their rows.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget))) {
        // A custom-drawn widget is known only by the role it reports to assistive technology; one
        // that reports another role keeps no arrows here.
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::Tree || role == QAccessible::List || role == QAccessible::Table)
            return arrow || page || k == Qt::Key_Space;
    }
    return false;
}

bool ViewerKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Key events reach the window first and then the focused widget: decide
    // once, for the widget.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    // Without a context hook there is nothing to decide from, so every key passes through.
    if (!decidesFor(static_cast<QWidget*>(watched), event) || !m_hooks.context)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    // Return on a button and the keyboard's context menu, as everywhere else.
    if (FocusKeys::take(focus, event))
        return true;
    // Returning false lets the event travel on to the control. Accepting the ShortcutOverride
    // first makes Qt deliver the key as a KeyPress instead of matching it to a shortcut.
    if (focusedControlUses(focus, *key)) {
        // The control's key, not a menu shortcut's (Ctrl+Up on crop's rectangle).
        if (type == QEvent::ShortcutOverride)
            key->accept();
        return false;
    }
    // The context is asked for again at each event, so a KeyPress is judged by the viewer's mode
    // at that moment and not by what held at its ShortcutOverride.
    ViewerKeyContext context = m_hooks.context();
    context.isAutoRepeat = key->isAutoRepeat();
    const ViewerKeyDecision decision = ViewerKeyMap::decide(KeyInput::from(*key), context);
    if (!decision.consumed)
        return false;
    key->accept();
    // The same key comes through twice, as ShortcutOverride and then as KeyPress, so acting only
    // on the second runs the command once. A consumed key whose command is none is swallowed
    // without any action.
    if (type == QEvent::KeyPress && decision.command != ViewerKeyCommand::none && m_hooks.perform)
        m_hooks.perform(decision.command);
    return true;
}

