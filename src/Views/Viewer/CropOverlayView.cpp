#include "Views/Viewer/CropOverlayView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CropOverlayView::CropOverlayView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

void CropOverlayView::sync() const
{
    if (mapping)
        m_selection.setMapping(mapping());
}

const CropSelection& CropOverlayView::selection() const
{
    sync();
    return m_selection;
}

void CropOverlayView::reset()
{
    m_selection.reset();
    update();
    report(false);
}

void CropOverlayView::setLocked(bool locked)
{
    m_locked = locked;
}

void CropOverlayView::report(std::optional<bool> usable)
{
    if (usable && onSelectionChanged)
        onSelectionChanged(*usable);
}

void CropOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton)
        return;
    sync();
    m_selection.press(event->position());
    update();
}

void CropOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_locked || !(event->buttons() & Qt::LeftButton))
        return;
    sync();
    const std::optional<bool> usable = m_selection.drag(event->position());
    update();
    report(usable);
}

void CropOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton)
        return;
    sync();
    const std::optional<bool> usable = m_selection.release();
    update();
    report(usable);
}

void CropOverlayView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void CropOverlayView::paintEvent(QPaintEvent*)
{
    sync();
    QPainter painter(this);
    const QRectF bounds = rect();
    const std::optional<QRectF> shown = m_selection.selectionRect();
    if (!shown || !(shown->width() > 0) || !(shown->height() > 0)) {
        painter.fillRect(bounds, QColor(0, 0, 0, int(0.35 * 255 + 0.5)));
        return;
    }
    const QRectF s = *shown;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(bounds);
    dim.addRect(s);
    painter.fillPath(dim, QColor(0, 0, 0, int(0.55 * 255 + 0.5)));

    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(s);
    QPainterPath guides;
    for (int i = 1; i <= 2; ++i) {
        guides.moveTo(s.left() + s.width() * i / 3, s.top());
        guides.lineTo(s.left() + s.width() * i / 3, s.bottom());
        guides.moveTo(s.left(), s.top() + s.height() * i / 3);
        guides.lineTo(s.right(), s.top() + s.height() * i / 3);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 102), 0.5));
    painter.drawPath(guides);

    const double h = CropSelection::handleSize;
    for (const QPointF& corner : {s.bottomLeft(), s.bottomRight(), s.topLeft(), s.topRight()})
        painter.fillRect(QRectF(corner - QPointF(h / 2, h / 2), QSizeF(h, h)), Qt::white);

    const std::optional<QRectF> decoded = m_selection.decodedSelection();
    const std::optional<QSize> pixels = decoded ? m_selection.mapping().pixelSize(*decoded) : std::nullopt;
    if (!pixels)
        return;
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QString text = QStringLiteral("%1 × %2").arg(pixels->width()).arg(pixels->height());
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF box = CropSelection::labelBox(s, textSize, bounds);
    QPainterPath capsule;
    capsule.addRoundedRect(box, 4, 4);
    painter.fillPath(capsule, QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(5, 5, -5, -5), Qt::AlignLeft | Qt::AlignVCenter, text);
}
