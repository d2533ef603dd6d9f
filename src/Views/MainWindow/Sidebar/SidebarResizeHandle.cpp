/*
 * Paints the sidebar's edge line and turns drags on it into sidebar widths. A press records its
 * global x, the first move of at least one pixel records the starting width, and endDrag() clears
 * both on release or hide. Whether a drag is under way is read from m_startWidth alone.
 */
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"

#include "App/Shell/MainWindowLayout.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SidebarResizeHandle::SidebarResizeHandle(MainWindowLayout& layout, LumvexTheme::Token lineColor, int lineWidth,
                                         QWidget* parent)
    : SidebarResizeHandle(
          layout, [lineColor](const QWidget* w) { return ThemeColor::color(lineColor, w); }, lineWidth, parent)
{
}

SidebarResizeHandle::SidebarResizeHandle(MainWindowLayout& layout, ColorResolver lineColor, int lineWidth,
                                         QWidget* parent)
    : QWidget(parent)
    , m_layout(&layout)
    , m_lineColor(std::move(lineColor))
    , m_lineWidth(std::max(1, lineWidth))
{
    setFixedWidth(std::max(hitWidth, m_lineWidth));
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
}

void SidebarResizeHandle::paintEvent(QPaintEvent*)
{
    const QColor colour = m_lineColor ? m_lineColor(this) : QColor(Qt::transparent);
    if (colour.alpha() == 0)
        return;
    QPainter p(this);
    // Centres the line in the wider hit area: a 1 pixel line in a width of 9 starts at 4.
    const int x = (width() - m_lineWidth) / 2;
    // The line is translucent: in one piece it would go to Qt's fill threads.
    BandedPainting::fillInBands(p, QRect(x, 0, m_lineWidth, height()), colour, devicePixelRatioF());
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_layout) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressX = event->globalPosition().x();
    event->accept();
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressX || !m_layout || !(event->buttons() & Qt::LeftButton))
        return;
    const double dx = event->globalPosition().x() - *m_pressX;
    if (!m_startWidth) {
        // A click that barely moves never sets m_startWidth, so its release stores nothing.
        if (std::abs(dx) < 1)
            return;
        m_startWidth = m_layout->sidebarWidth();
    }
    // The distance is added to the starting width, not the current one: a press at 500 with a
    // width of 200, moved to 530, gives 230. After overshooting a limit, the edge meets the
    // pointer again on the way back.
    m_layout->setSidebarWidth(MainWindowLayout::clampedWidth(*m_startWidth + dx));
    event->accept();
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endDrag(true);
}

void SidebarResizeHandle::hideEvent(QHideEvent* event)
{
    // The width reached stays in memory, to be stored when a later drag ends.
    endDrag(false);
    QWidget::hideEvent(event);
}

void SidebarResizeHandle::endDrag(bool store)
{
    // Read before the resets, which erase the evidence of a drag.
    const bool dragged = m_startWidth.has_value();
    m_startWidth.reset();
    m_pressX.reset();
    if (dragged && store && m_layout)
        m_layout->storeSidebarWidth();
}
