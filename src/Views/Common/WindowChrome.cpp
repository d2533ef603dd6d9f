#include "Views/Common/WindowChrome.h"

#include "Utilities/JsonSettingsFormat.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>
#include <QWindow>

#include <vector>

// ---------------------------------------------------------------------------

bool HostWindowRef::owns(const QWidget* target) const
{
    if (!window)
        return false;
    if (!target || target->window() != window)
        return false;
    const auto children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isWindow() && child->isVisible() && child->windowModality() == Qt::WindowModal)
            return false;
    }
    if (QApplication::activeModalWidget())
        return false;
    return true;
}

HostWindowReader::HostWindowReader(std::shared_ptr<HostWindowRef> ref, QWidget* parent)
    : QWidget(parent)
    , m_ref(std::move(ref))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    record();
}

bool HostWindowReader::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        record();
    return QWidget::event(event);
}

void HostWindowReader::record()
{
    // Only a real enclosing window counts; leaving one keeps the last.
    if (m_ref && parentWidget())
        m_ref->window = window();
}

// ---------------------------------------------------------------------------

namespace {

struct Original {
    bool frameless = false;
    // Toolbars present when the window was first seen, with their visibility.
    std::vector<std::pair<QPointer<QToolBar>, bool>> toolbars;
};

struct Tables {
    QHash<const QWidget*, bool> wantsHiddenTitle;
    QHash<const QWidget*, Original> originals;
};

Tables& tables()
{
    static Tables t;
    return t;
}

QList<QToolBar*> toolbarsOf(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    return {};
}

void setFrameless(QWidget* window, bool frameless)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
        return;
    // Changing flags hides a shown window; show it again where it was.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (wasVisible)
        window->show();
}

} // namespace

namespace WindowChrome {

void apply(QWidget* window, bool hidesTitleBar)
{
    if (!window)
        return;
    Tables& t = tables();
    if (!t.originals.contains(window) && !t.wantsHiddenTitle.contains(window)) {
        // Windows are forgotten when they go, so a new window at the same
        // address never inherits an old record.
        QObject::connect(window, &QObject::destroyed, [window] {
            tables().wantsHiddenTitle.remove(window);
            tables().originals.remove(window);
        });
    }
    t.wantsHiddenTitle.insert(window, hidesTitleBar);
    if (!t.originals.contains(window)) {
        Original original;
        original.frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
        for (QToolBar* bar : toolbarsOf(window))
            original.toolbars.emplace_back(bar, !bar->isHidden());
        t.originals.insert(window, original);
    }
    if (hidesTitleBar) {
        setFrameless(window, true);
        for (QToolBar* bar : toolbarsOf(window))
            bar->setVisible(false);
        return;
    }
    const Original& original = t.originals[window];
    setFrameless(window, original.frameless);
    for (const auto& [bar, visible] : original.toolbars) {
        if (bar)
            bar->setVisible(visible);
    }
}

bool wantsHiddenTitle(const QWidget* window)
{
    return tables().wantsHiddenTitle.value(window, false);
}

} // namespace WindowChrome

WindowChromeConfigurator::WindowChromeConfigurator(bool hidesTitleBar, QWidget* parent)
    : QWidget(parent)
    , m_hidesTitleBar(hidesTitleBar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    applyToWindow();
}

void WindowChromeConfigurator::setHidesTitleBar(bool hides)
{
    if (hides == m_hidesTitleBar)
        return;
    m_hidesTitleBar = hides;
    applyToWindow();
}

bool WindowChromeConfigurator::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // Entering a (new) window applies the value there.
        if (parentWidget() && window() != m_appliedWindow)
            applyToWindow();
    }
    return QWidget::event(event);
}

void WindowChromeConfigurator::applyToWindow()
{
    if (!parentWidget())
        return;
    m_appliedWindow = window();
    WindowChrome::apply(m_appliedWindow, m_hidesTitleBar);
}

// ---------------------------------------------------------------------------

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
    m_action = [] {
        const auto defaults = JsonSettingsFormat::open();
        return DesktopPreferences::titlebarDoubleClickAction(defaults.get());
    };
}

void WindowDragArea::setDoubleClickAction(std::function<DesktopPreferences::TitlebarDoubleClick()> source)
{
    m_action = std::move(source);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    // Single and triple clicks drag; the double click arrives separately.
    if (event->button() != Qt::LeftButton)
        return;
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    QWidget* w = window();
    switch (m_action ? m_action() : DesktopPreferences::TitlebarDoubleClick::zoom) {
    case DesktopPreferences::TitlebarDoubleClick::minimize:
        w->showMinimized();
        break;
    case DesktopPreferences::TitlebarDoubleClick::none:
        break;
    case DesktopPreferences::TitlebarDoubleClick::zoom:
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        break;
    }
}
