#include "Views/Common/WindowChrome.h"

#include "Utilities/JsonSettingsFormat.h"
#include "Views/Common/FocusLanding.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <vector>

// The host window, the title bar, toolbars and menu bar, and the drag area;
// the window buttons and the resize grips live in WindowChrome+Buttons.cpp
// and WindowChrome+ResizeGrips.cpp.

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
    bool menuBarShown = true;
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

QMenuBar* menuBarOf(QWidget* window)
{
    // menuWidget(), not menuBar(): asking must not make an empty bar.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return qobject_cast<QMenuBar*>(main->menuWidget());
    return nullptr;
}

// Changing the frame withdraws the window and shows it anew. Some window
// managers (mutter) then drop its maximised or full-screen state, while Qt
// still believes it unchanged and would never ask again. For a moment after
// the change, a state lost that way is asked for once more, from the
// window's normal place so that restoring it later goes back there. The
// user's own first click or key ends the watch: their choice stands.
class FrameChangeFollowUp : public QObject {
public:
    static constexpr int lifetimeMs = 1500;

    FrameChangeFollowUp(QWidget* window, Qt::WindowStates states, const QRect& normal)
        : QObject(window)
        , m_window(window)
        , m_states(states)
        , m_normal(normal)
    {
        setObjectName(QStringLiteral("lumvexFrameChangeFollowUp"));
        qApp->installEventFilter(this);
        QTimer::singleShot(lifetimeMs, this, &QObject::deleteLater);
    }

    // A newer frame change replaces the watch of an older one.
    static void dropFrom(QWidget* window)
    {
        const auto old = window->findChildren<FrameChangeFollowUp*>(QStringLiteral("lumvexFrameChangeFollowUp"),
                                                                     Qt::FindDirectChildrenOnly);
        for (FrameChangeFollowUp* followUp : old)
            delete followUp;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            m_done = true;
            break;
        case QEvent::WindowStateChange:
            // Only what the window system reports; the application's own
            // showNormal() stands. After the event, the state is the window's.
            if (watched == m_window && event->spontaneous())
                QTimer::singleShot(0, this, [this] { askAgainIfLost(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void askAgainIfLost()
    {
        constexpr Qt::WindowStates full = Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates now = m_window->windowState();
        if (m_done || !m_window->isVisible() || (now & (full | Qt::WindowMinimized)))
            return;
        m_done = true;
        // Qt takes the window's geometry now as the one to restore to.
        if (m_normal.isValid())
            m_window->setGeometry(m_normal);
        m_window->setWindowState(m_states);
    }

    QWidget* m_window;
    Qt::WindowStates m_states;
    QRect m_normal;
    bool m_done = false;
};

void setFrameless(QWidget* window, bool frameless)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
        return;
    // Changing flags makes a new native window, hidden: show it again where
    // it was, in the state it was in, with the keyboard where it was.
    if (!window->isVisible()) {
        // Not on screen yet: the window system places it when it is shown.
        window->setWindowFlag(Qt::FramelessWindowHint, frameless);
        return;
    }
    const bool wasActive = window->isActiveWindow();
    const Qt::WindowStates states = window->windowState();
    const QRect geometry = window->geometry();
    const QRect normal = window->normalGeometry();
    const QPointer<QWidget> focus = window->focusWidget();
    const bool full = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    // Restoring a maximised window later goes back to the size it had before.
    const QRect place = full && normal.isValid() ? normal : geometry;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (QWindow* handle = window->windowHandle(); handle && x11) {
        // An X11 window manager may put the withdrawn window where its frame
        // was (mutter does). Showing asks for a place only where it differs
        // from the one Qt believes the window has: a step aside makes it ask.
        handle->setGeometry(place.translated(1, 0));
    }
    if (!full || normal.isValid() || x11)
        window->setGeometry(place);
    FrameChangeFollowUp::dropFrom(window);
    if (full) {
        if (x11) {
            // Through the normal state, so that every copy Qt keeps of the
            // state says so again and the window manager hears it when shown.
            window->setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        }
        window->setWindowState(states);
        new FrameChangeFollowUp(window, states, normal);
    }
    window->show();
    if (wasActive)
        window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::OtherFocusReason);
}

// Shows a hidden menu bar on F10 or a lone Alt tap, with its first menu
// open, and hides it again once its menus have closed.
class MenuBarRevealer : public QObject {
public:
    explicit MenuBarRevealer(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("lumvexMenuBarRevealer"));
        qApp->installEventFilter(this);
        // Moved on from the bar inside the window (a click): nothing to give back.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (old && old == menuBarOf(m_window) && now && now->window() == m_window)
                m_focusBefore = nullptr;
        });
    }

    // A menu bar made after the chrome was applied (the window builds its
    // menus after its content) is hidden as soon as it exists.
    void hideLateMenuBar()
    {
        if (m_syncQueued)
            return;
        m_syncQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_syncQueued = false;
            QMenuBar* bar = menuBarOf(m_window);
            if (m_active && bar && !bar->isHidden() && !QApplication::activePopupWidget())
                bar->hide();
        });
    }

    static MenuBarRevealer* of(QWidget* window)
    {
        return window->findChild<MenuBarRevealer*>(QStringLiteral("lumvexMenuBarRevealer"),
                                                   Qt::FindDirectChildrenOnly);
    }

    void setActive(bool active)
    {
        m_active = active;
        m_altAlone = false;
    }

    bool reveal()
    {
        QMenuBar* bar = menuBarOf(m_window);
        if (!m_active || !bar || !bar->isHidden())
            return false;
        rememberFocus();
        QAction* first = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->menu()) {
                first = action;
                break;
            }
        }
        if (!first)
            return false;
        watchMenus(bar);
        bar->show();
        openWithKeys(bar, first);
        return true;
    }

    // A menu bar on show (Classic): F10 opens its first menu, as the hidden
    // bars of the other themes do.
    bool openShownBar()
    {
        QMenuBar* bar = menuBarOf(m_window);
        if (m_active || !bar || bar->isHidden() || !bar->isEnabled() || QApplication::activePopupWidget())
            return false;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->isEnabled() && action->menu()) {
                rememberFocus();
                watchMenus(bar);
                openWithKeys(bar, action);
                return true;
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_focusBefore && watched == menuBarOf(m_window)) {
            // Escape on the bar after its menu closed (the bar still lit):
            // the keys go back, as they do after Alt.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
                && !QApplication::activePopupWidget() && holdsKeys()) {
                giveFocusBack();
                return true;
            }
        }
        if (m_active && event->type() == QEvent::KeyPress) {
            // Escape in a menu of the bar shown for it: the bar goes with the
            // menu, so the keys go straight back instead of stopping on the
            // bar's title, which a reader would hear as it hides.
            auto* key = static_cast<QKeyEvent*>(event);
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_watched.contains(menu)
                && QApplication::activePopupWidget() == menu && holdsKeys()) {
                closeShownBar(menu);
                return true;
            }
        }
        if (!m_active) {
            if (event->type() == QEvent::KeyPress && inWindow(watched)) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat())
                    return openShownBar();
            }
            return false;
        }
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == m_window)
                hideLateMenuBar();
            break;
        case QEvent::KeyPress: {
            if (!inWindow(watched))
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                if (!key->isAutoRepeat())
                    m_altAlone = (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            } else {
                m_altAlone = false;
            }
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat())
                return reveal();
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (inWindow(watched) && key->key() == Qt::Key_Alt && !key->isAutoRepeat() && m_altAlone) {
                m_altAlone = false;
                return reveal();
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::ApplicationStateChange:
        case QEvent::WindowDeactivate:
            // Alt+Tab and Alt+click are not a lone tap.
            m_altAlone = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchMenus(QMenuBar* bar)
    {
        for (QAction* action : bar->actions()) {
            QMenu* menu = action->menu();
            if (menu && !m_watched.contains(menu)) {
                m_watched.insert(menu);
                connect(menu, &QMenu::aboutToHide, this, &MenuBarRevealer::scheduleHide);
                connect(menu, &QObject::destroyed, this, [this, menu] { m_watched.remove(menu); });
            }
        }
    }

    void rememberFocus()
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == m_window && !qobject_cast<QMenuBar*>(focus))
            m_focusBefore = focus;
    }

public:
    // The menus closed, or a command of theirs is about to run: the keys go
    // back to where they were while the bar still holds them, before a menu
    // bar that hides would pass them to the next control. A command that put
    // them elsewhere (a field) keeps them there; with a dialog in front, the
    // window takes the control back unheard, for when it is active again.
    void giveFocusBack()
    {
        const QPointer<QWidget> before = m_focusBefore;
        if (!holdsKeys()) {
            m_focusBefore = nullptr;
            return;
        }
        m_focusBefore = nullptr;
        if (!before || before->window() != m_window)
            return;
        if (before->isVisible() && before->isEnabled())
            before->setFocus(Qt::MenuBarFocusReason);
        else
            FocusLanding::land(before, Qt::MenuBarFocusReason);
    }

private:
    // Closes `menu` without lighting the bar's title (Qt's Escape lights it
    // for the next key), gives the keys back, then hides the bar.
    void closeShownBar(QMenu* menu)
    {
        menu->hide();
        giveFocusBack();
        if (QMenuBar* bar = menuBarOf(m_window))
            bar->hide();
    }

    // Opens `action`'s menu with the keys on the bar, as Alt does: the bar
    // then gives them to no other control as Left and Right switch its menus
    // (Qt hands them back to the control that had them at every switch).
    void openWithKeys(QMenuBar* bar, QAction* action)
    {
        bar->setFocus(Qt::MenuBarFocusReason);
        bar->setActiveAction(action);
    }

    // Whether the bar has the keys it took from m_focusBefore.
    bool holdsKeys() const
    {
        QMenuBar* bar = menuBarOf(m_window);
        return m_focusBefore && bar && m_window->focusWidget() == bar;
    }

    bool inWindow(QObject* watched) const
    {
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window;
    }

    void scheduleHide()
    {
        // Moving from one menu to the next closes one and opens the other in
        // the same turn; only a turn without an open menu hides the bar.
        QTimer::singleShot(0, this, [this] {
            QMenuBar* bar = menuBarOf(m_window);
            if (!bar || bar->isHidden() || QApplication::activePopupWidget())
                return;
            if (m_active && WindowChrome::wantsHiddenTitle(m_window)) {
                giveFocusBack();
                bar->hide();
            } else if (!bar->activeAction()) {
                giveFocusBack();
            }
        });
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    QSet<QMenu*> m_watched;
    bool m_syncQueued = false;
    bool m_active = false;
    bool m_altAlone = false;
};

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
        if (QMenuBar* bar = menuBarOf(window))
            original.menuBarShown = !bar->isHidden();
        t.originals.insert(window, original);
    }
    MenuBarRevealer* revealer = MenuBarRevealer::of(window);
    auto* grips = window->findChild<WindowResizeGrips*>(QString(), Qt::FindDirectChildrenOnly);
    if (hidesTitleBar) {
        setFrameless(window, true);
        for (QToolBar* bar : toolbarsOf(window))
            bar->setVisible(false);
        if (QMenuBar* bar = menuBarOf(window))
            bar->setVisible(false);
        if (!revealer && qobject_cast<QMainWindow*>(window))
            revealer = new MenuBarRevealer(window);
        if (revealer)
            revealer->setActive(true);
        if (!grips)
            grips = new WindowResizeGrips(window);
        grips->update();
        return;
    }
    const Original& original = t.originals[window];
    setFrameless(window, original.frameless);
    for (const auto& [bar, visible] : original.toolbars) {
        if (bar)
            bar->setVisible(visible);
    }
    if (!revealer && qobject_cast<QMainWindow*>(window))
        revealer = new MenuBarRevealer(window);
    if (revealer)
        revealer->setActive(false);
    if (QMenuBar* bar = menuBarOf(window))
        bar->setVisible(original.menuBarShown);
    if (grips)
        grips->update();
}

bool revealMenuBar(QWidget* window)
{
    MenuBarRevealer* revealer = window ? MenuBarRevealer::of(window) : nullptr;
    return revealer && revealer->reveal();
}

void giveMenuKeysBack(QWidget* window)
{
    MenuBarRevealer* revealer = window ? MenuBarRevealer::of(window) : nullptr;
    if (revealer && !QApplication::activePopupWidget())
        revealer->giveFocusBack();
}

bool wantsHiddenTitle(const QWidget* window)
{
    return tables().wantsHiddenTitle.value(window, false);
}

void releaseAfterSystemGrab(QWidget* widget, const QMouseEvent& press)
{
    QWindow* handle = widget->window()->windowHandle();
    if (!handle || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // A move hands over at a mouse move, which names no button.
    const Qt::MouseButton button = press.button() != Qt::NoButton ? press.button() : Qt::LeftButton;
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonRelease, press.scenePosition(),
                                                        press.scenePosition(), press.globalPosition(), button,
                                                        Qt::NoButton, press.modifiers()));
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
    // Asked now, long before a double-click needs it.
    DesktopPreferences::titlebarDoubleClickSetting();
    m_action = [] {
        const auto defaults = JsonSettingsFormat::open();
        return DesktopPreferences::titlebarDoubleClickAction(defaults.get(),
                                                             DesktopPreferences::desktopTitlebarDoubleClick());
    };
}

void WindowDragArea::setDoubleClickAction(std::function<DesktopPreferences::TitlebarDoubleClick()> source)
{
    m_action = std::move(source);
}

void WindowDragArea::setStartMove(std::function<bool()> start)
{
    m_startMove = std::move(start);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    // The move starts once the pointer travels with the button held: handed
    // to the window system at the press, a click released before the window
    // manager takes the pointer leaves the window following it until the
    // next click, and the second press of a double-click goes to the window
    // manager instead of here.
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    m_pressedAt = event->globalPosition().toPoint();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    event->accept();
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedAt.reset();
    const bool started = m_startMove ? m_startMove()
                                     : window()->windowHandle() && window()->windowHandle()->startSystemMove();
    if (started)
        WindowChrome::releaseAfterSystemGrab(this, *event);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt.reset();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    m_pressedAt.reset();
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
