/*
 * Puts eight invisible strips along the sides and corners of a window so that a frameless one can
 * still be resized with the mouse. A press on a strip goes through its owner's start function to
 * the window system; if that reports failure, the strip tracks the drag and sets the window's
 * geometry itself. The owner filters the window's events to keep the strips placed, shown only
 * while the window is frameless and neither maximised nor full screen, and above its other
 * children.
 */
#include "Views/Common/WindowChrome.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Corners are matched by exact equality first; a corner would also pass the single-edge test below
// and get the horizontal cursor.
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
        if (m_owner->startResize(m_edges)) {
            WindowChrome::releaseAfterSystemGrab(this, *event);
            return;
        }
        // Global coordinates, because the strip itself moves with the window during the drag.
        m_pressGlobal = event->globalPosition().toPoint();
        m_startGeometry = window()->geometry();
        m_manual = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_manual || !(event->buttons() & Qt::LeftButton))
            return;
        // Measured from the press rather than the last move, so movement past a size limit doesn't
        // build up an offset.
        const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
        QWidget* w = window();
        QRect g = m_startGeometry;
        const QSize minimum = w->minimumSize();
        const QSize maximum = w->maximumSize();
        // QRect's right() is left + width - 1, hence the + 1. With left 100, right 499 and a
        // minimum width of 300, the left edge stops at 200 however far the pointer goes, and the
        // right edge stays put.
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
    // The strips are children of the window, not of this owner, so it must live as long as they
    // can be pressed.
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
    // The handle is looked up at each press, since a change of window flags replaces the native
    // window. Without a handle the result is false and the strip resizes by hand.
    m_start = [this](Qt::Edges edges) {
        QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
        return handle && handle->startSystemResize(edges);
    };
    window->installEventFilter(this);
    update();
}

// Needs the exact combination: TopEdge alone never finds a corner, and an unmatched set gives
// null.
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
            // Side strips run between the corners; the length stops at zero when the window is
            // narrower than two corners.
            r = QRect(corner, (e & Qt::TopEdge) ? 0 : height - edge, std::max(0, width - 2 * corner), edge);
        } else {
            r = QRect((e & Qt::LeftEdge) ? 0 : width - edge, corner, edge, std::max(0, height - 2 * corner));
        }
        if (g->geometry() != r)
            g->setGeometry(r);
        // isVisibleTo() ignores whether the window itself is on screen, so a strip's own setting
        // can be compared while the window is still hidden.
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
            // Waits for the event loop, as a child may still be under construction when ChildAdded
            // arrives; the flag folds a burst of additions into one update.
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
