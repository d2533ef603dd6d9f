/*
 * Draws the markup annotations over the picture and turns mouse and Space input into new or
 * changed ones. The annotations, the selection and the id of the label being typed live in the
 * shared ImageCanvasState, whose signals bring a repaint; m_editing carries out presses and drags
 * in the layer's coordinates, so sync must give it the current mapping first. A label is typed in
 * a child line edit that openText makes and commitText closes, and a new press commits the open
 * one before anything else. What Space placed is kept in m_reading and told through the accessible
 * description.
 */
#include "Views/Viewer/MarkupOverlayView.h"

#include "App/Editor/MarkupReading.h"
#include "App/Viewer/ImageCanvasState.h"
#include "Views/Viewer/MarkupOverlayAccessible.h"

#include "Utilities/Localization.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

MarkupOverlayView::MarkupOverlayView(ImageCanvasState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_editing(state)
{
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Space is claimed from the viewer's own key handling, as keyPressEvent places marks with it.
    ViewerKeyFilter::letWidgetTakeKeys(this, {Qt::Key_Space});
    // Return or Escape in a label's field gives the keys back here, not to
    // the picture under the layer.
    TextFieldKeyGuard::setKeyHome(this, this);
    MarkupOverlayAccessible::install();
    connect(&m_state, &ImageCanvasState::markupAnnotationsChanged, this, [this] {
        MarkupOverlayAccessible::annotationsChanged(this);
        forgetGoneReading();
    });
    for (auto changed : {&ImageCanvasState::markupAnnotationsChanged, &ImageCanvasState::markupSelectedIDChanged,
                         &ImageCanvasState::markupEditingIDChanged})
        connect(&m_state, changed, this, qOverload<>(&QWidget::update));
    for (auto changed : {&ImageCanvasState::markupColorHexChanged, &ImageCanvasState::markupLineWidthChanged,
                         &ImageCanvasState::markupFontSizeChanged})
        connect(&m_state, changed, this, &MarkupOverlayView::syncFromState);
    describe();
}

// Without a mapping callback m_editing keeps the mapping it has.
void MarkupOverlayView::sync()
{
    if (mapping)
        m_editing.setMapping(mapping());
}

void MarkupOverlayView::reset()
{
    if (m_field) {
        m_field->hide();
        m_field->deleteLater();
        m_field = nullptr;
    }
    m_editing.reset();
    m_keysTold = false;
    m_reading.reset();
    m_readingID = QUuid();
    describe();
    update();
}

void MarkupOverlayView::syncFromState()
{
    sync();
    m_editing.applyToolbarValues();
    // An open field takes its font and colour from the annotation, so it is laid out again after
    // the toolbar's values are applied.
    layoutField();
    update();
}

void MarkupOverlayView::commitText()
{
    if (!m_field)
        return;
    // m_field is cleared before anything else: moving the focus or hiding the field can emit
    // editingFinished again, which re-enters this method, and the null pointer makes that second
    // call return at once.
    QPointer<QLineEdit> field = m_field;
    m_field = nullptr;
    // Tab or a click elsewhere took the keys: they stay there.
    const bool hadKeys = field->hasFocus();
    m_editing.commitEditingText(field->text());
    // The layer takes the keys before the field hides, which would hand
    // them to the next control on the way.
    if (hadKeys)
        setFocus(Qt::OtherFocusReason);
    field->hide();
    // This often runs inside the field's own editingFinished signal, so the field may only be
    // deleted once control is back in the event loop.
    field->deleteLater();
    update();
}

void MarkupOverlayView::openText(const QUuid& id)
{
    // The id is set before the field is laid out, since layoutField finds the annotation by it and
    // paintEvent leaves that annotation out, so its text is not drawn twice. The press and
    // placeAtCentre paths commit any earlier field before they come here.
    m_state.setMarkupEditingID(id);
    auto* field = new QLineEdit(this);
    m_field = field;
    field->setFrame(false);
    field->setAccessibleName(Localization::text("文字标注"));
    field->setAccessibleDescription(Localization::text("Enter 或 Esc 结束输入"));
    for (const MarkupAnnotation& a : m_state.markupAnnotations())
        if (a.id == id)
            field->setText(a.text);
    // textEdited reports typing only, not setText. The annotation is updated before the layout,
    // which measures its box to widen the field.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editing.updateEditingText(text);
        layoutField();
    });
    // Emitted on Return and also when the field loses the focus, so clicking elsewhere commits the
    // text too.
    connect(field, &QLineEdit::editingFinished, this, &MarkupOverlayView::commitText);
    // Tab goes on from the field to the markup bar, as from the layer.
    QWidget::setTabOrder(this, field);
    layoutField();
    // A child made after its parent is shown stays hidden until told to show, and a hidden field
    // could not take the focus.
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    update();
}

void MarkupOverlayView::layoutField()
{
    if (!m_field)
        return;
    const std::optional<QUuid> id = m_state.markupEditingID();
    for (const MarkupAnnotation& stored : m_state.markupAnnotations()) {
        if (!id || stored.id != *id)
            continue;
        // The annotation is stored in the picture's terms; converted, its font size and box follow
        // the zoom.
        const MarkupAnnotation a = m_editing.toViewport(stored);
        const QRectF box = a.boundingRect();
        QFont font = markupFont(a.fontSize);
        m_field->setFont(font);
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Text, markupColor(a.colorHex));
        palette.setColor(QPalette::Base, QColor::fromRgbF(1, 1, 1, 0.85f));
        m_field->setPalette(palette);
        // Never wider than the viewport.
        const double width = std::min(std::max(box.width() + 40, 120.0), std::max(40.0, double(this->width()) - box.left()));
        // In a layer 800 wide, a box 60 wide at left 100 gets the minimum of 120; at left 740 only
        // 60 are left, so it gets 60; at left 790 the floor of 40 applies.
        m_field->setGeometry(QRectF(box.topLeft(), QSizeF(width, box.height())).toAlignedRect());
        return;
    }
}

// The open label is committed before the new press can change the selection or the label being
// edited. An id returned by the press names a label to type in.
void MarkupOverlayView::press(QPointF at, int clickCount)
{
    commitText();
    sync();
    if (const std::optional<QUuid> open = m_editing.press(at, clickCount))
        openText(*open);
    update();
}

void MarkupOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event->position(), 1);
}

void MarkupOverlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers an ordinary press and release before the double click, so a press with a count
    // of 1 has already been handled at this spot.
    if (event->button() == Qt::LeftButton)
        press(event->position(), 2);
}

void MarkupOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no single button, so the held ones are tested; a release names the
    // button that went up.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    sync();
    m_editing.drag(event->position());
    update();
}

void MarkupOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    sync();
    m_editing.release();
    update();
}

// Places a mark of the current tool in the middle of the visible part of the picture by playing a
// press, drag and release. With no valid mapping, or the picture wholly out of view, nothing is
// placed, though an open label has been committed by then.
void MarkupOverlayView::placeAtCentre()
{
    commitText();
    sync();
    const EditCanvasMapping& m = m_editing.mapping();
    if (!m.isValid())
        return;
    // If the picture spans x from -500 to 1500 in a viewport 800 wide, the visible part is 0 to
    // 800 and its centre 400.
    const QRectF picture
        = m.toViewport(QRectF(QPointF(), m.decodedSize())).intersected(m.viewportBounds());
    if (picture.isEmpty())
        return;
    const QPointF centre = picture.center();
    // A copy, because the list changes below; comparing the sizes tells whether a mark was really
    // added.
    const QList<MarkupAnnotation> before = m_state.markupAnnotations();
    std::optional<QUuid> label;
    if (m_state.markupTool() == MarkupTool::text) {
        label = m_editing.pressToPlace(centre);
        m_editing.release();
    } else {
        // The mark runs from a sixth before the centre to a sixth past it, a third of the visible
        // width and height: 600 by 300 visible gives a mark 200 by 100.
        const QPointF reach(picture.width() / 6, picture.height() / 6);
        // Never a press on the mark placed before, which would move it.
        m_editing.pressToPlace(centre - reach);
        m_editing.drag(centre);
        m_editing.drag(centre + reach);
        m_editing.release();
    }
    // Heard before a label's field takes the keys.
    const QList<MarkupAnnotation>& after = m_state.markupAnnotations();
    if (after.size() > before.size()) {
        const MarkupAnnotation& mark = after.last();
        const QList<MarkupExporter::PixelAnnotation> pixels = MarkupEditing::pixelAnnotations({mark}, m);
        m_reading = MarkupReading::placed(mark.kind, MarkupReading::where(pixels.first()));
        // The id lets forgetGoneReading drop these words once the mark is removed.
        m_readingID = mark.id;
        describe(true);
    }
    if (label)
        openText(*label);
    update();
}

// Composes the description from the last reading, with the explanation of the keys until Space has
// been used since the focus arrived.
void MarkupOverlayView::describe(bool placed)
{
    // Hidden, it tells nothing; it is described again as it shows.
    if (!isVisible())
        return;
    const QString text = MarkupReading::description(m_reading, !m_keysTold);
    // Unchanged words are news only as the answer to Space: a second mark
    // placed on the first.
    if (text != accessibleDescription() || placed)
        setAccessibleDescription(text);
}

// Runs on each change of the annotations. While the mark is still in the list its reading stays,
// even if the mark was changed since.
void MarkupOverlayView::forgetGoneReading()
{
    if (!m_reading)
        return;
    for (const MarkupAnnotation& a : m_state.markupAnnotations()) {
        if (a.id == m_readingID)
            return;
    }
    m_reading.reset();
    m_readingID = QUuid();
    describe();
}

void MarkupOverlayView::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is left out so that holding Space does not pile up marks at the centre, and
    // nothing is placed during a save. Other keys go to the base class, which passes them on to
    // the parent.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_state.isMarkingUp() && !m_state.isSaving()) {
        event->accept();
        // From the first key on, each is answered with the reading alone.
        m_keysTold = true;
        placeAtCentre();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MarkupOverlayView::focusInEvent(QFocusEvent* event)
{
    // Arriving, a reader hears the keys: given before Qt tells it of the focus.
    m_keysTold = false;
    describe();
    QWidget::focusInEvent(event);
    update();
}

void MarkupOverlayView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void MarkupOverlayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    describe();
}

void MarkupOverlayView::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps Qt from offering it to the parent widget, so the wheel does
    // nothing beyond this layer.
    event->accept();
}

// Expects an annotation already converted to the layer's coordinates. The mark itself goes through
// the exporter's drawing routine, so a change there shows here as well.
void MarkupOverlayView::paintAnnotation(QPainter& painter, const MarkupAnnotation& a, bool selected)
{
    MarkupExporter::PixelAnnotation p;
    p.kind = a.kind;
    p.startPoint = a.startPoint;
    p.endPoint = a.endPoint;
    p.colorHex = a.colorHex;
    p.lineWidth = a.lineWidth;
    p.text = a.text;
    p.fontSize = a.fontSize;
    p.points = a.points;
    MarkupExporter::draw(painter, p, 4.0 * std::max(width(), height()));
    if (!selected)
        return;
    const QColor accent = palette().color(QPalette::Highlight);
    // Saved and restored so that the pen and brush of the selection marks do not carry over to the
    // next annotation.
    painter.save();
    switch (a.kind) {
    case MarkupTool::arrow:
    case MarkupTool::rectangle:
    case MarkupTool::ellipse:
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::white);
        // The handle is centred on its point: one at x 100 spans 95.5 to 104.5.
        for (const QPointF& h : a.handlePositions())
            painter.drawEllipse(QRectF(h - QPointF(4.5, 4.5), QSizeF(9, 9)));
        break;
    case MarkupTool::text:
    case MarkupTool::freehand: {
        const double grow = a.kind == MarkupTool::text ? 2 : a.lineWidth / 2 + 3;
        QPen dashed(accent, 1.5);
        // Dash lengths count in pen widths; dividing by 1.5 gives dashes of 4 and gaps of 2 in the
        // layer's units.
        dashed.setDashPattern({4 / 1.5, 2 / 1.5});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(a.boundingRect().adjusted(-grow, -grow, grow, grow), 4, 4);
        break;
    }
    }
    painter.restore();
}

void MarkupOverlayView::paintEvent(QPaintEvent*)
{
    // The picture may have been zoomed or moved since the last input, so the mapping is fetched
    // again before anything is converted.
    sync();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const std::optional<QUuid> editing = m_state.markupEditingID();
    const std::optional<QUuid> selected = m_state.markupSelectedID();
    for (const MarkupAnnotation& stored : m_state.markupAnnotations()) {
        if (editing && stored.id == *editing)
            continue;
        paintAnnotation(painter, m_editing.toViewport(stored), selected && stored.id == *selected);
    }
    // The mark still being dragged out is not in the state's list yet; it is painted over the
    // stored ones, without selection marks.
    if (m_editing.draft())
        paintAnnotation(painter, m_editing.toViewport(*m_editing.draft()), false);
    if (hasFocus()) {
        // Where Space places a mark: the picture's edge, in the focus colour.
        const EditCanvasMapping& m = m_editing.mapping();
        if (m.isValid()) {
            painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::accent, this), 3));
            painter.setBrush(Qt::NoBrush);
            // Clipped to the layer, so a picture zoomed past it is framed along the layer's edges.
            // The inset is half the pen's width of 3, which keeps the whole line inside.
            painter.drawRect(m.toViewport(QRectF(QPointF(), m.decodedSize()))
                                 .intersected(rect())
                                 .adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }
}
