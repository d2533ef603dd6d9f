/*
 * Turns the mouse and the arrow keys into changes of one CropSelection and paints that selection
 * over the viewport. Presses, moves, releases, arrow keys and paints first hand the selection the
 * current mapping through sync, since the picture may lie elsewhere by now. The move, release and
 * key handlers then repaint and report, which renews the description and passes on whether the
 * selection is usable. Locked, these handlers leave the selection alone while painting goes on.
 */
#include "Views/Viewer/CropOverlayView.h"

#include "Utilities/Localization.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CropOverlayView::CropOverlayView(QWidget* parent)
    : QWidget(parent)
{
    // Moves matter during a drag alone, so they come just while a button is held.
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    ViewerKeyFilter::letWidgetTakeKeys(this, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down});
    setAccessibleName(Localization::text("裁剪范围"));
    describe();
}

void CropOverlayView::keyPressEvent(QKeyEvent* event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Used up even while locked, so an arrow does not go on to the parent widget.
    event->accept();
    // From the first key on, each is answered with the reading alone.
    m_keysTold = true;
    if (m_locked)
        return;
    // The modifiers combine: Ctrl+Shift+Right passes (10, 0) with resize set, a plain Left (-1, 0)
    // without it.
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    const bool resize = event->modifiers() & Qt::ControlModifier;
    sync();
    // The first key selects the whole picture: nothing of it moved yet.
    const bool had = m_selection.hasSelection();
    // Read after sync and before the step, since movedBy is given the pixel frame from both sides
    // of it. The direction it gets is -1, 0 or 1, without the ten of Shift.
    const QRect before = pixelRect().value_or(QRect());
    const std::optional<bool> usable = m_selection.step(dx * step, dy * step, resize);
    update();
    report(usable, had ? CropReading::movedBy(int(dx), int(dy), resize, before, pixelRect().value_or(QRect()))
                       : CropReading::Moved::nothing);
}

void CropOverlayView::focusInEvent(QFocusEvent* event)
{
    // Arriving, a reader hears the keys with the reading: given before Qt
    // tells it of the focus.
    m_keysTold = false;
    describe();
    QWidget::focusInEvent(event);
    update();
}

void CropOverlayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    describe();
}

void CropOverlayView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Const, with m_selection mutable, so that merely reading the selection brings its mapping up to
// date too. With no callback set the selection keeps the mapping it has.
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
    // Cleared first: report describes at once, and that description is to name the keys again.
    m_keysTold = false;
    m_selection.reset();
    update();
    report(false);
}

// Where the frame stands and what a key moved, as its description, else how
// to draw one: a reader hears it change with each key.
std::optional<QRect> CropOverlayView::pixelRect() const
{
    // Goes by the mapping last handed over and asks for no new one. The result is also empty when
    // the mapping yields no pixel rectangle for the selection.
    const std::optional<QRectF> decoded = m_selection.decodedSelection();
    return decoded ? m_selection.mapping().pixelRect(*decoded) : std::nullopt;
}

void CropOverlayView::describe(CropReading::Moved moved)
{
    // Hidden, it tells nothing; it is described again as it shows.
    if (!isVisible())
        return;
    const QString text = CropReading::description(pixelRect(), moved, !m_keysTold);
    // Unchanged words are news only as the answer to a key that hit the edge.
    if (text != accessibleDescription() || moved == CropReading::Moved::stopped)
        setAccessibleDescription(text);
}

QString CropOverlayView::sizeText(QSize pixels)
{
    return QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
}

void CropOverlayView::setLocked(bool locked)
{
    m_locked = locked;
}

void CropOverlayView::report(std::optional<bool> usable, CropReading::Moved moved)
{
    // An empty `usable` renews the description but calls nobody, while false is passed on as "no
    // usable selection".
    describe(moved);
    if (usable && onSelectionChanged)
        onSelectionChanged(*usable);
}

void CropOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton)
        return;
    sync();
    // A press reports nothing itself; the drag or release after it does.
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
    const QColor focus = ThemeColor::color(LumvexTheme::Token::accent, this);
    // Written as a negated comparison so that a size that is not a number counts as no selection
    // too.
    if (!shown || !(shown->width() > 0) || !(shown->height() > 0)) {
        painter.fillRect(bounds, QColor(0, 0, 0, int(0.35 * 255 + 0.5)));
        if (hasFocus()) {
            // Nothing selected yet: the picture's edge shows where the keys act.
            painter.setPen(QPen(focus, 3));
            // The pen is 3 wide and centred on its line, so moving in by 1.5 keeps the whole
            // stroke inside the widget.
            painter.drawRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        return;
    }
    const QRectF s = *shown;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // A point inside the frame lies in two rectangles, an even count, and stays clear; one outside
    // it lies in one and is dimmed with alpha 140 (0.55 * 255 = 140.25, rounded).
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(bounds);
    dim.addRect(s);
    painter.fillPath(dim, QColor(0, 0, 0, int(0.55 * 255 + 0.5)));

    if (hasFocus()) {
        // A dark band outside a white line: the focused border reads on any picture.
        painter.setPen(QPen(focus, 4));
        painter.drawRect(s.adjusted(-2, -2, 2, 2));
    }
    painter.setPen(QPen(Qt::white, hasFocus() ? 2.0 : 1.5));
    painter.drawRect(s);
    QPainterPath guides;
    for (int i = 1; i <= 2; ++i) {
        // A frame 300 wide starting at 30 gets its upright guides at 130 and 230.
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
    // The frame is complete without its label, which is left out when the mapping has no pixel
    // size for it.
    if (!pixels)
        return;
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QString text = sizeText(*pixels);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF box = CropSelection::labelBox(s, textSize, bounds);
    QPainterPath capsule;
    capsule.addRoundedRect(box, 4, 4);
    painter.fillPath(capsule, QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(5, 5, -5, -5), Qt::AlignLeft | Qt::AlignVCenter, text);
}
