#include "Views/Viewer/ViewerKeyFilter.h"

#include "App/Shell/KeyInput.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A window-modal dialog or sheet over `window`.
bool hasModalChild(const QWidget* window)
{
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
    return paneTakesKey(m_host, receiver, key);
}

bool ViewerKeyFilter::paneTakesKey(const QWidget* host, const QWidget* receiver, const QEvent* key)
{
    if (TextFieldKeyGuard::isFieldKey(key))
        return false;
    if (!host || !receiver || receiver->window() != host->window() || !host->isVisible())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || hasModalChild(host->window()))
        return false;
    // A focused text field keeps every key, Return and Escape included.
    return !TextFieldKeyGuard::isTextField(QApplication::focusWidget());
}

namespace {
constexpr const char* kOwnKeys = "lumvexOwnKeys";
}

void ViewerKeyFilter::letWidgetTakeKeys(QWidget* widget, const QList<int>& keys)
{
    widget->setProperty(kOwnKeys, QVariant::fromValue(keys));
}

bool ViewerKeyFilter::widgetTakesKey(const QWidget* widget, int key)
{
    if (!widget)
        return false;
    const QVariant keys = widget->property(kOwnKeys);
    return keys.isValid() && keys.value<QList<int>>().contains(key);
}

bool ViewerKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Key events reach the window first and then the focused widget: decide
    // once, for the widget.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    if (!decidesFor(static_cast<QWidget*>(watched), event) || !m_hooks.context)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (widgetTakesKey(QApplication::focusWidget(), key->key()))
        return false;
    ViewerKeyContext context = m_hooks.context();
    context.isAutoRepeat = key->isAutoRepeat();
    const ViewerKeyDecision decision = ViewerKeyMap::decide(KeyInput::from(*key), context);
    if (!decision.consumed)
        return false;
    key->accept();
    if (type == QEvent::KeyPress && decision.command != ViewerKeyCommand::none && m_hooks.perform)
        m_hooks.perform(decision.command);
    return true;
}
