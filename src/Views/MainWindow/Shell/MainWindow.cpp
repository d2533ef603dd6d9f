#include "Views/MainWindow/Shell/MainWindow.h"

#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/MainWindowTitle.h"
#include "App/Shell/WindowFrameMemory.h"
#include "App/UndoManager.h"
#include "Platform/ProcessMemory.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ApplicationAccessible.h"
#include "Views/Common/ComboBoxAccessible.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/ToolButtonAccessible.h"
#include "Views/Common/WindowChrome.h"
#include "Views/Common/ScrollAreaAccessible.h"
#include "Views/Common/FirstFrame.h"
#include "Views/Common/RevealNotice.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kResizeSettleMilliseconds = 500;

// Commands that change files act only from the main window itself; another
// window in front claims its own keys.
bool changesFiles(const QString& id)
{
    static const QSet<QString> ids{QStringLiteral("file.trash"), QStringLiteral("file.newFolder"),
                                   QStringLiteral("edit.undo"), QStringLiteral("edit.redo"),
                                   QStringLiteral("edit.cut"), QStringLiteral("edit.paste")};
    return ids.contains(id);
}

QStringList idsOf(const QList<MenuEntry>& entries)
{
    QStringList ids;
    for (const MenuEntry& e : entries)
        ids << (e.isSeparator() ? QStringLiteral("-") : e.id);
    return ids;
}

} // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QMainWindow(parent)
    , m_env(std::move(environment))
    , m_state(m_env.content.state)
{
    setWindowTitle(QStringLiteral("Lumvex"));
    ApplicationAccessible::install();
    ScrollAreaAccessible::install();
    ComboBoxAccessible::install();
    ToolButtonAccessible::install();
    m_commands = std::make_unique<MenuCommands>(m_state, m_env.content.layout, m_env.features, m_env.hooks);

    m_content = new ContentView(m_env.content, this);
    setCentralWidget(m_content);
    buildMenus();
    fitToScreen();
    m_restored = restoreFrame();

    // Ctrl+F puts the keys in the search field of whichever header shows.
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("focusSearch"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    find->setAutoRepeat(false);
    connect(find, &QAction::triggered, this, [this] {
        for (SearchFieldView* search : findChildren<SearchFieldView*>()) {
            if (search->window() == this && search->isVisible() && search->field()->isEnabled()) {
                search->field()->setFocus(Qt::ShortcutFocusReason);
                search->field()->selectAll();
                return;
            }
        }
    });
    addAction(find);
    // F10 (shown bar or hidden) is the window chrome's: a shortcut here would
    // take the key before the chrome could reveal a hidden bar.

    // Every published change of the state, the layout or the undo manager
    // may change a title, tick or enabling: one refresh per turn.
    const QMetaMethod refresh = metaObject()->method(metaObject()->indexOfSlot("scheduleMenuRefresh()"));
    for (QObject* source : std::initializer_list<QObject*>{&m_state, &m_env.content.layout}) {
        const QMetaObject* meta = source->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                connect(source, property.notifySignal(), this, refresh);
        }
    }
    if (UndoManager* undo = m_state.undoManager())
        connect(undo, &UndoManager::changed, this, &MainWindow::scheduleMenuRefresh);
    // The comparison is no property, and opening and leaving it greys and
    // frees the slideshow and the edit commands.
    connect(&m_state, &AppState::compareImagesChanged, this, &MainWindow::scheduleMenuRefresh);
    connect(&m_state, &AppState::currentFolderChanged, this, &MainWindow::updateTitle);
    connect(&m_state, &AppState::currentAlbumChanged, this, &MainWindow::updateTitle);
    connect(&m_state, &AppState::albumsChanged, this, &MainWindow::updateTitle);
    updateTitle();
    // Until the first paint: the themed shells cover the window with their
    // own opaque panes, so the window itself may never get a paint event.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    if (m_holdingLargeBlocks)
        ProcessMemory::releaseLargeBlocks();
}

QSize MainWindow::minimumFor(const QSize& available)
{
    if (!available.isValid() || available.isEmpty())
        return QSize(preferredMinimumWidth, preferredMinimumHeight);
    return QSize(preferredMinimumWidth, preferredMinimumHeight).boundedTo(available);
}

QRect MainWindow::initialGeometry(const QRect& available, const QMargins& frame)
{
    const QRect room = available.marginsRemoved(frame);
    const QSize size = QSize(1200, 760).boundedTo(room.size()).expandedTo(minimumFor(room.size()));
    return QRect(QPoint(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2),
                 size);
}

QMargins MainWindow::frame() const
{
    // A theme that draws its own title bar has no frame around the window.
    if (windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const QWindow* handle = windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    // Until an X11 window manager has framed the window its title bar is
    // unknown: keep room for a usual one. Elsewhere the margins are known
    // (Wayland's decorations are the client's own) or there is no frame.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QMargins(0, 38, 0, 0);
    return {};
}

void MainWindow::applyMinimumSize()
{
    // A small or highly scaled screen (1920 × 1080 at 200 %) must still
    // fit the whole window, frame included.
    setMinimumSize(minimumFor(screen() ? screen()->availableGeometry().marginsRemoved(frame()).size() : QSize()));
}

void MainWindow::fitToScreen()
{
    applyMinimumSize();
    if (const QScreen* s = screen())
        setGeometry(initialGeometry(s->availableGeometry(), frame()));
    else
        resize(1200, 760);
    m_fittedSize = size();
}

bool MainWindow::restoreFrame()
{
    const QVariant stored = m_state.userDefaults().value(WindowFrameMemory::settingsKey);
    if (!stored.isValid())
        return false;
    QList<WindowFrameMemory::Screen> screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << WindowFrameMemory::Screen{primary->name(), primary->availableGeometry()};
    for (QScreen* s : all) {
        if (s != primary)
            screens << WindowFrameMemory::Screen{s->name(), s->availableGeometry()};
    }
    const std::optional<WindowFrameMemory::Restored> restored =
        WindowFrameMemory::restore(stored, screens, frame(), minimumSize());
    if (!restored)
        return false;
    for (QScreen* s : all) {
        if (s->name() == restored->screen) {
            setMinimumSize(minimumFor(s->availableGeometry().marginsRemoved(frame()).size()));
            break;
        }
    }
    setGeometry(restored->frame.geometry);
    m_normalGeometry = geometry();
    m_fittedSize = size();
    if (restored->frame.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void MainWindow::rememberFrame()
{
    const QScreen* s = screen();
    if (!s)
        return;
    QRect normal = m_normalGeometry;
    if (!isMaximized() && !isFullScreen())
        normal = geometry();
    if (!normal.isValid())
        return;
    QSettings& defaults = m_state.userDefaults();
    const QVariant stored = defaults.value(WindowFrameMemory::settingsKey);
    const QVariant now = WindowFrameMemory::remember(stored, s->name(), {normal, isMaximized()});
    if (now != stored)
        JsonSettingsFormat::setValue(defaults, WindowFrameMemory::settingsKey, now);
}

void MainWindow::noteNormalGeometry()
{
    if (!isVisible() || isMaximized() || isFullScreen() || isMinimized() || geometry() == m_normalGeometry)
        return;
    m_previousNormalGeometry = m_normalGeometry;
    m_normalGeometry = geometry();
}

void MainWindow::keepOnScreen()
{
    const QScreen* s = screen();
    if (!s || isMaximized() || isFullScreen())
        return;
    if (m_restored) {
        // Where it was left: only brought inside the screen when it reaches
        // past it (its screen's room changed, a panel came).
        const QRect room = s->availableGeometry();
        if (!room.contains(frameGeometry()))
            setGeometry(WindowFrameMemory::placedInside(geometry(), frame(), room, minimumSize()));
        return;
    }
    // Once framed, a first window whose frame reaches past the screen's
    // available area (under a panel or off its edge), or that was fitted for
    // another frame than it got (a title bar kept for a window drawn without
    // one), is fitted again. A window resized since (by the person or by the
    // program) is left as it is.
    if (size() != m_fittedSize
        || (s->availableGeometry().contains(frameGeometry())
            && geometry() == initialGeometry(s->availableGeometry(), frame())))
        return;
    fitToScreen();
}

void MainWindow::updateTitle()
{
    const QString title = mainWindowTitle(m_state);
    if (windowTitle() == title)
        return;
    setWindowTitle(title);
    // The window's name is its title, but Qt tells no reader that it
    // changed: one that read the frame before keeps the old folder.
    if (accessibleName().isEmpty())
        Accessibility::notify(this, QAccessible::NameChanged);
}

// ---------------------------------------------------------------------------
// Menus

void MainWindow::buildMenus()
{
    for (const MenuEntry& top : m_commands->menus()) {
        QMenu* menu = menuBar()->addMenu(top.title);
        menu->setObjectName(top.id);
        m_topMenus << menu;
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshMenus);
    }
    refreshMenus();
}

void MainWindow::refreshMenus()
{
    m_menuRefreshQueued = false;
    const QList<MenuEntry> menus = m_commands->menus();
    for (int i = 0; i < menus.size() && i < m_topMenus.size(); ++i)
        syncMenu(m_topMenus[i], menus[i].children);
    // A view mode the browser pane does not draw is offered greyed.
    const ShellPanes::ViewModes& built = m_env.content.panes.viewModes;
    const std::pair<const char*, bool> modes[] = {
        {"view.mode.grid", built.grid}, {"view.mode.list", built.list}, {"view.mode.details", built.details},
        {"view.iconLarger", built.grid}, {"view.iconSmaller", built.grid}};
    for (const auto& [id, drawn] : modes) {
        if (QAction* action = m_actions.value(QLatin1String(id)); action && !drawn)
            action->setEnabled(false);
    }
}

void MainWindow::syncMenu(QMenu* menu, const QList<MenuEntry>& entries)
{
    const QStringList ids = idsOf(entries);
    if (m_menuIds.value(menu) != ids || menu->actions().size() != entries.size()) {
        // The items changed (recent folders, albums): build them again.
        for (QAction* old : menu->actions()) {
            if (QMenu* sub = old->menu())
                m_menuIds.remove(sub);
            m_actions.remove(m_actions.key(old));
            removeAction(old);
            menu->removeAction(old);
            old->deleteLater();
        }
        m_menuIds.insert(menu, ids);
        for (const MenuEntry& e : entries) {
            if (e.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = nullptr;
            if (e.kind == MenuEntry::Kind::Submenu) {
                QMenu* sub = new QMenu(e.title, menu);
                if (e.exclusive) {
                    // Radio marks; the choice itself is the command's.
                    auto* group = new QActionGroup(sub);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                    sub->setProperty("lumvexGroup", QVariant::fromValue(static_cast<QObject*>(group)));
                    // A choice (a sort order, a view mode) changes what the
                    // keys come back to: it is made before they do.
                    FocusLanding::chooseBeforeClosing(sub);
                }
                action = sub->menuAction();
                menu->addAction(action);
            } else {
                action = new QAction(e.title, menu);
                const QString id = e.id;
                connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
                action->setShortcutContext(Qt::ApplicationShortcut);
                if (auto* group = qobject_cast<QActionGroup*>(menu->property("lumvexGroup").value<QObject*>()))
                    group->addAction(action);
                menu->addAction(action);
                // On the window too, so the keys work while the bar is hidden.
                addAction(action);
            }
            m_actions.insert(e.id, action);
        }
    }
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (e.isSeparator())
            continue;
        applyEntry(actions[i], e);
        if (e.kind == MenuEntry::Kind::Submenu)
            syncMenu(actions[i]->menu(), e.children);
    }
}

void MainWindow::applyEntry(QAction* action, const MenuEntry& e)
{
    if (action->text() != e.title)
        action->setText(e.title);
    if (action->isEnabled() != e.enabled)
        action->setEnabled(e.enabled);
    if (action->toolTip() != e.toolTip && !e.toolTip.isEmpty())
        action->setToolTip(e.toolTip);
    if (e.kind == MenuEntry::Kind::Submenu)
        return;
    if (action->shortcuts() != e.shortcuts)
        action->setShortcuts(e.shortcuts);
    action->setAutoRepeat(e.autoRepeat);
    action->setCheckable(e.checked.has_value());
    if (e.checked && action->isChecked() != *e.checked)
        action->setChecked(*e.checked);
}

void MainWindow::scheduleMenuRefresh()
{
    if (m_menuRefreshQueued)
        return;
    m_menuRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_menuRefreshQueued)
            refreshMenus();
    });
}

void MainWindow::trigger(const QString& id)
{
    if (changesFiles(id) && !isActiveWindow() && QApplication::activeWindow())
        return;
    WindowChrome::giveMenuKeysBack(this);
    m_commands->trigger(id);
    scheduleMenuRefresh();
}

// ---------------------------------------------------------------------------
// Window events

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    applyMinimumSize();
    if (!m_shown) {
        m_shown = true;
        // The window manager frames the window a moment after it is shown:
        // placed then, once; where the person moves it afterwards is theirs.
        FirstFrame::whenFramed(this, [this] { keepOnScreen(); });
        // The keys belong to the browser from the start (or to the viewer
        // on a file opened from outside), not to the first widget of the
        // focus chain (the sidebar).
        m_content->focusFirstShown();
        QTimer::singleShot(0, this, &MainWindow::firstShown);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        m_painted = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::firstPainted);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    if (ContentView::holdKeysWhileHiding(this))
        return true;
    // Tab from the reveal notice, which floats outside the shell, goes on
    // through the shell's regions.
    // The shell hands a walk it cannot make back up here: once only.
    static bool walking = false;
    QWidget* focus = focusWidget();
    ThemeShell* shell = m_content->shell();
    if (!walking && focus && shell && !shell->isAncestorOf(focus)) {
        for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
            if (qobject_cast<RevealNotice*>(w)) {
                walking = true;
                const bool walked = shell->walkTab(next);
                walking = false;
                return walked;
            }
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Qt passes the key of a greyed menu item on as a plain key; when no
    // control used it, the status line says why it did nothing.
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    for (auto it = m_actions.cbegin(); it != m_actions.cend() && !event->isAutoRepeat(); ++it) {
        if (it.value()->isEnabled() || !it.value()->shortcuts().contains(pressed))
            continue;
        // A greying the state has outrun since runs as the menu would now.
        const QString id = it.key();
        const QString why = m_commands->refusal(id);
        if (why.isEmpty() && !m_commands->isEnabled(id))
            continue;
        event->accept();
        if (why.isEmpty())
            trigger(id);
        else
            m_state.showStatus(why);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    noteNormalGeometry();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    noteNormalGeometry();
    if (!isVisible())
        return;
    // A drag sends a resize a frame; the memory goes back once it rests.
    if (!m_resizeSettle) {
        m_resizeSettle = new QTimer(this);
        m_resizeSettle->setSingleShot(true);
        m_resizeSettle->setInterval(kResizeSettleMilliseconds);
        connect(m_resizeSettle, &QTimer::timeout, this, [this] {
            m_holdingLargeBlocks = false;
            ProcessMemory::releaseLargeBlocks();
        });
    }
    if (!m_holdingLargeBlocks) {
        m_holdingLargeBlocks = true;
        ProcessMemory::holdLargeBlocks();
    }
    m_resizeSettle->start();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        scheduleMenuRefresh();
    if (event->type() == QEvent::WindowStateChange && (isMaximized() || isFullScreen()) && screen()) {
        // The window manager may have resized the window to the screen for
        // the new state before saying so: that size is not the normal one.
        const QSize room = screen()->availableGeometry().size(), whole = screen()->geometry().size();
        const bool filling = frameGeometry().size() == room || geometry().size() == room
            || geometry().size() == whole;
        if (filling && m_normalGeometry == geometry() && m_previousNormalGeometry.isValid())
            m_normalGeometry = m_previousNormalGeometry;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    rememberFrame();
    if (m_env.onClose) {
        // The owner quits, which closes and deletes this window in order.
        event->ignore();
        QTimer::singleShot(0, this, [onClose = m_env.onClose] { onClose(); });
        return;
    }
    QMainWindow::closeEvent(event);
}
