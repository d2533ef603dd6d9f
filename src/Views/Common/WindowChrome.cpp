#include "Views/Common/WindowChrome.h"

#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QTimer>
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

void setFrameless(QWidget* window, bool frameless)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
        return;
    // Changing flags makes a new native window, hidden: show it again where
    // it was, in the state it was in, with the keyboard where it was.
    const bool wasVisible = window->isVisible();
    const bool wasActive = window->isActiveWindow();
    const Qt::WindowStates states = window->windowState();
    const QRect geometry = window->geometry();
    const QRect normal = window->normalGeometry();
    const QPointer<QWidget> focus = window->focusWidget();
    window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // Restoring later goes back to the size the window had before.
        if (normal.isValid())
            window->setGeometry(normal);
        window->setWindowState(states);
    } else {
        window->setGeometry(geometry);
    }
    if (wasVisible)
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
        QAction* first = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->menu()) {
                first = action;
                break;
            }
        }
        if (!first)
            return false;
        for (QAction* action : bar->actions()) {
            QMenu* menu = action->menu();
            if (menu && !m_watched.contains(menu)) {
                m_watched.insert(menu);
                connect(menu, &QMenu::aboutToHide, this, &MenuBarRevealer::scheduleHide);
                connect(menu, &QObject::destroyed, this, [this, menu] { m_watched.remove(menu); });
            }
        }
        bar->show();
        bar->setActiveAction(first);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_active)
            return false;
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
            m_altAlone = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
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
            if (m_active && WindowChrome::wantsHiddenTitle(m_window))
                bar->hide();
        });
    }

    QPointer<QWidget> m_window;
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

// ---------------------------------------------------------------------------

namespace {

// One round window button: a filled circle, its glyph while the group is
// hovered, dimmed while the window is inactive.
class WindowButton : public QAbstractButton {
public:
    WindowButton(WindowButtons::Role role, WindowButtons* group)
        : QAbstractButton(group)
        , m_role(role)
        , m_group(group)
    {
        setFixedSize(WindowButtons::diameter, WindowButtons::diameter);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

    QSize sizeHint() const override { return {WindowButtons::diameter, WindowButtons::diameter}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool active = !window() || window()->isActiveWindow() || m_group->isGroupHovered();
        const LumvexTheme::Token fillToken = m_role == WindowButtons::Role::close      ? LumvexTheme::Token::systemRed
                                             : m_role == WindowButtons::Role::minimize ? LumvexTheme::Token::systemOrange
                                                                                       : LumvexTheme::Token::systemGreen;
        const std::optional<WindowButtons::DarkGround>& dark = m_group->darkGround();
        QColor fill = ThemeColor::color(active ? fillToken : LumvexTheme::Token::textSecondary, this);
        if (!active)
            fill.setAlphaF(fill.alphaF() * 0.35);
        if (isDown())
            fill = fill.darker(125);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        if (dark) {
            p.setBrush(dark->fill);
            p.drawEllipse(circle);
            if (isDown() || m_group->isGroupHovered()) {
                p.setBrush(QColor(255, 255, 255, isDown() ? 60 : 30));
                p.drawEllipse(circle);
            }
            p.setPen(QPen(dark->outline, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        } else {
            p.setBrush(fill);
            p.drawEllipse(circle);
        }
        if ((!dark && !m_group->isGroupHovered()) || !isEnabled())
            return;

        QString glyph;
        switch (m_role) {
        case WindowButtons::Role::close: glyph = QStringLiteral("window.close"); break;
        case WindowButtons::Role::minimize: glyph = QStringLiteral("window.minimize"); break;
        case WindowButtons::Role::maximize:
            glyph = window() && window()->isMaximized() ? QStringLiteral("window.restore")
                                                        : QStringLiteral("window.maximize");
            break;
        }
        // The glyph in a deep shade of its own circle, readable on every fill.
        const QRect box = rect().adjusted(2, 2, -2, -2);
        QPixmap mark = Symbols::icon(glyph).pixmap(box.size(), devicePixelRatioF());
        {
            QPainter tint(&mark);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(mark.rect(), dark ? dark->glyph : fill.darker(300));
        }
        p.drawPixmap(box, mark);
    }

private:
    WindowButtons::Role m_role;
    WindowButtons* m_group;
};

} // namespace

WindowButtons::WindowButtons(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    const Role roles[] = {Role::close, Role::minimize, Role::maximize};
    for (int i = 0; i < 3; ++i) {
        const Role role = roles[i];
        auto* button = new WindowButton(role, this);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, role] { act(role); });
        m_buttons[i] = button;
    }
    refreshTexts();
    place();
    watchWindow();
}

QAbstractButton* WindowButtons::button(Role role) const
{
    return m_buttons[int(role)];
}

void WindowButtons::setDarkGround(const std::optional<DarkGround>& colors)
{
    if (m_darkGround == colors)
        return;
    m_darkGround = colors;
    for (QAbstractButton* button : m_buttons)
        button->update();
}

void WindowButtons::setVerticalCentre(int y)
{
    if (y == m_centre)
        return;
    m_centre = y;
    updateGeometry();
    place();
}

QSize WindowButtons::sizeHint() const
{
    return {roomWidth, 2 * m_centre};
}

void WindowButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void WindowButtons::place()
{
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->move(buttonX[i], m_centre - diameter / 2);
}

bool WindowButtons::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_hovered) {
            m_hovered = false;
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
        break;
    case QEvent::PaletteChange:
        for (QAbstractButton* b : m_buttons)
            b->update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) {
            refreshTexts();
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
        return false;
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
        // The glyphs show from the first button touched until the pointer
        // leaves the whole room, so they never blink between buttons.
        if (!m_hovered) {
            m_hovered = true;
            for (QAbstractButton* b : m_buttons)
                b->update();
        }
    }
    return false;
}

void WindowButtons::watchWindow()
{
    QWidget* w = window();
    if (w == this || w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    m_watched->installEventFilter(this);
    refreshTexts();
}

void WindowButtons::refreshTexts()
{
    const bool maximized = window() && window()->isMaximized();
    const QString texts[] = {Localization::text("关闭"), Localization::text("最小化"),
                             maximized ? Localization::text("还原") : Localization::text("最大化")};
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i]->toolTip() != texts[i]) {
            m_buttons[i]->setToolTip(texts[i]);
            m_buttons[i]->setAccessibleName(texts[i]);
        }
    }
}

void WindowButtons::act(Role role)
{
    QWidget* w = window();
    if (!w || w == this)
        return;
    switch (role) {
    case Role::close:
        w->close();
        break;
    case Role::minimize:
        w->showMinimized();
        break;
    case Role::maximize:
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        break;
    }
}

// ---------------------------------------------------------------------------

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// One invisible strip of the window's border. A press asks the window
// system to resize; where it cannot, dragging resizes the window here.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, WindowResizeGrips* owner, QWidget* window)
        : QWidget(window)
        , m_edges(edges)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(cursorFor(edges));
        setObjectName(QStringLiteral("lumvexResizeGrip"));
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void paintEvent(QPaintEvent*) override {}

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        if (m_owner->startResize(m_edges))
            return;
        m_pressGlobal = event->globalPosition().toPoint();
        m_startGeometry = window()->geometry();
        m_manual = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_manual || !(event->buttons() & Qt::LeftButton))
            return;
        const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
        QWidget* w = window();
        QRect g = m_startGeometry;
        const QSize minimum = w->minimumSize();
        const QSize maximum = w->maximumSize();
        if (m_edges & Qt::LeftEdge)
            g.setLeft(std::clamp(g.left() + d.x(), g.right() + 1 - maximum.width(), g.right() + 1 - minimum.width()));
        if (m_edges & Qt::RightEdge)
            g.setRight(std::clamp(g.right() + d.x(), g.left() - 1 + minimum.width(), g.left() - 1 + maximum.width()));
        if (m_edges & Qt::TopEdge)
            g.setTop(std::clamp(g.top() + d.y(), g.bottom() + 1 - maximum.height(), g.bottom() + 1 - minimum.height()));
        if (m_edges & Qt::BottomEdge)
            g.setBottom(
                std::clamp(g.bottom() + d.y(), g.top() - 1 + minimum.height(), g.top() - 1 + maximum.height()));
        w->setGeometry(g);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_manual = false;
    }

private:
    Qt::Edges m_edges;
    WindowResizeGrips* m_owner;
    bool m_manual = false;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};

} // namespace

WindowResizeGrips::WindowResizeGrips(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    const Qt::Edges all[] = {Qt::TopEdge,
                             Qt::BottomEdge,
                             Qt::LeftEdge,
                             Qt::RightEdge,
                             Qt::TopEdge | Qt::LeftEdge,
                             Qt::TopEdge | Qt::RightEdge,
                             Qt::BottomEdge | Qt::LeftEdge,
                             Qt::BottomEdge | Qt::RightEdge};
    for (Qt::Edges edges : all)
        m_grips << new ResizeGrip(edges, this, window);
    m_start = [this](Qt::Edges edges) {
        QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
        return handle && handle->startSystemResize(edges);
    };
    window->installEventFilter(this);
    update();
}

QWidget* WindowResizeGrips::grip(Qt::Edges edges) const
{
    for (QWidget* g : m_grips) {
        if (static_cast<ResizeGrip*>(g)->edges() == edges)
            return g;
    }
    return nullptr;
}

void WindowResizeGrips::setStartResize(std::function<bool(Qt::Edges)> start)
{
    m_start = std::move(start);
}

bool WindowResizeGrips::startResize(Qt::Edges edges) const
{
    return m_start && m_start(edges);
}

void WindowResizeGrips::update()
{
    if (!m_window)
        return;
    const QWidget* w = m_window;
    const bool shown = w->windowFlags().testFlag(Qt::FramelessWindowHint)
                       && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int width = w->width();
    const int height = w->height();
    for (QWidget* g : m_grips) {
        const Qt::Edges e = static_cast<ResizeGrip*>(g)->edges();
        const bool isCorner = (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        QRect r;
        if (isCorner) {
            r = QRect((e & Qt::LeftEdge) ? 0 : width - corner, (e & Qt::TopEdge) ? 0 : height - corner, corner, corner);
        } else if (e & (Qt::TopEdge | Qt::BottomEdge)) {
            r = QRect(corner, (e & Qt::TopEdge) ? 0 : height - edge, std::max(0, width - 2 * corner), edge);
        } else {
            r = QRect((e & Qt::LeftEdge) ? 0 : width - edge, corner, edge, std::max(0, height - 2 * corner));
        }
        if (g->geometry() != r)
            g->setGeometry(r);
        if (g->isVisibleTo(m_window) != shown)
            g->setVisible(shown);
        if (shown)
            g->raise();
    }
}

bool WindowResizeGrips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowStateChange:
        update();
        break;
    case QEvent::ChildAdded:
        // A widget added later (a new central widget, a menu bar) must not
        // cover the grips.
        if (!m_raiseQueued) {
            m_raiseQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_raiseQueued = false;
                update();
            });
        }
        break;
    default:
        break;
    }
    return false;
}
