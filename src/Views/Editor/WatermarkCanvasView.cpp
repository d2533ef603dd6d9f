/*
 * Paints the picture with its layers and turns pointer and key input into calls on the editor
 * model. The widget keeps just the state of the gesture in progress; layers, selection and rubber
 * band live in the model, whose signals bring the canvas back to repaint. A press picks the
 * gesture and its target, moves beyond a small threshold feed the model, and the release either
 * closes the drag or counts as a click. Pointer positions are shifted by the picture's top-left
 * before they reach the model, so its geometry is in canvas coordinates, not widget ones.
 */
#include "Views/Editor/WatermarkCanvasView.h"

#include "App/Editor/WatermarkEditorModel.h"
#include "Editing/WatermarkRenderer.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/Editor/WatermarkCanvasAccessible.h"
#include "Views/Common/ThemeColor.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace G = WatermarkCanvasGeometry;

namespace {

// How far the pointer travels before a press becomes a drag.
constexpr double kLayerDragDistance = 1;
// Both limits are tested with "less than", so a band pulled exactly 2 px is already a drag while
// 1.5 px is still a click.
constexpr double kBandDragDistance = 2;

// One of the three modifiers is enough, and others held with it do not matter.
bool extends(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

WatermarkCanvasView::WatermarkCanvasView(WatermarkEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    WatermarkCanvasAccessible::install();
    // Qt no longer clears the background, so paintEvent has to fill the whole widget before its
    // early return too.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached with Tab too: its keys place the selected layers.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Localization::text("水印画布"));
    FocusRingOverlay::attach(this);
    auto repaint = [this] { update(); };
    connect(&m_model, &WatermarkEditorModel::layersChanged, this, [this] {
        update();
        WatermarkCanvasAccessible::layersChanged(this);
    });
    connect(&m_model, &WatermarkEditorModel::selectionChanged, this, [this] {
        update();
        WatermarkCanvasAccessible::selectionChanged(this);
    });
    connect(&m_model, &WatermarkEditorModel::logosChanged, this, repaint);
    connect(&m_model, &WatermarkEditorModel::marqueeChanged, this, repaint);
    connect(&m_model, &WatermarkEditorModel::loadingChanged, this, repaint);
}

void WatermarkCanvasView::keyPressEvent(QKeyEvent* event)
{
    const WatermarkEditorModel::KeyInput key{event->key(), event->modifiers(), event->isAutoRepeat()};
    const std::optional<WatermarkEditorModel::Nudge> nudge = WatermarkEditorModel::nudgeFor(key);
    // Nudging waits while a pointer gesture runs, so keys and drag do not move the same layers at
    // once. Refused keys go to the base class, which leaves them unaccepted for the parent widget.
    if (!nudge || m_model.selection().isEmpty() || m_gesture != Gesture::none) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_model.nudgeSelection(*nudge);
    event->accept();
}

// Worked out anew on each call, so it follows a resize without stored state. An empty rectangle
// stands for "no picture", and painting and presses stop on it.
QRectF WatermarkCanvasView::imageRect() const
{
    const QImage& picture = m_model.preview();
    if (picture.isNull())
        return {};
    const QSizeF fitted = G::fittedSize(picture.size(), size());
    // The spare room is split evenly: a fitted size of 600 x 400 in an 800 x 600 widget starts at
    // (100, 100).
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void WatermarkCanvasView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(rect(), QColor(0, 0, 0, 13)); // black at 5 %
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image, m_model.preview());

    const QSizeF canvas = image.size();
    // Until the restore, the origin is the picture's top-left, the same coordinates the model uses
    // for layers and band.
    painter.save();
    painter.translate(image.topLeft());
    // The layers are cut at the picture's edges as in the saved file; their
    // outlines and handles are not, so they can still be reached.
    painter.setClipRect(QRectF(QPointF(0, 0), canvas));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const WatermarkLayer& layer : m_model.layers()) {
        const QImage logo
            = layer.kind == WatermarkLayerKind::image ? m_model.logoImage(layer.imagePath) : QImage();
        // A path with no ratio on record is passed as nullopt, so the renderer can tell "not known
        // yet" from a real ratio.
        const auto aspect = m_model.logoAspects().constFind(layer.imagePath);
        WatermarkRenderer::drawLayer(painter, layer, canvas.width(), canvas.height(), logo,
                                     aspect == m_model.logoAspects().cend() ? std::nullopt
                                                                            : std::optional<double>(*aspect));
    }
    painter.setClipping(false);
    paintLayerChrome(painter, canvas);
    painter.restore();
}

// Expects a painter already moved to the picture's corner and no longer clipped. It leaves its
// last pen and brush set, which the caller's restore undoes.
void WatermarkCanvasView::paintLayerChrome(QPainter& painter, QSizeF canvas)
{
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const WatermarkLayer& layer : m_model.layers()) {
        const QSizeF box = m_model.layerSize(layer, canvas);
        // A side below 1 px is raised to 1, so an empty layer still has an outline to see.
        const double w = std::max(box.width(), 1.0);
        const double h = std::max(box.height(), 1.0);
        const QPointF origin = G::boxOrigin(layer, canvas);
        const bool selected = m_model.selection().contains(layer.id);
        painter.save();
        // Turns the box about its centre. A 100 x 40 box at (20, 10) moves the origin to (70, 30),
        // rotates there, then steps back by (-50, -20), so the code below draws from (0, 0) as if
        // nothing were turned.
        painter.translate(origin + QPointF(w / 2, h / 2));
        // NaN or infinity would spoil the painter's transform, so such an angle is drawn as 0.
        painter.rotate(std::isfinite(layer.rotation) ? layer.rotation : 0);
        painter.translate(-w / 2, -h / 2);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, w, h), 2, 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(selected ? QPen(accent, 2) : QPen(QColor(255, 255, 255, 128), 1));
        painter.drawPath(outline);
        if (selected) {
            const QPointF top(w / 2, 0);
            // Negative y puts the knob above the top edge, and it turns with the box; the resize
            // handle sits on the bottom right corner.
            const QPointF knob(w / 2, -G::rotationHandleDistance);
            painter.setPen(QPen(accent, 1));
            painter.drawLine(top, knob);
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            const double r = G::handleDiameter / 2;
            painter.drawEllipse(knob, r, r);
            painter.drawEllipse(QPointF(w, h), r, r);
        }
        painter.restore();
    }
    if (const std::optional<QRectF> band = m_model.marquee()) {
        QColor fill = accent;
        fill.setAlphaF(0.15f);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(fill);
        painter.drawRect(*band);
    }
}

void WatermarkCanvasView::mousePressEvent(QMouseEvent* event)
{
    // Cleared ahead of the early returns, so a press that starts nothing leaves no old gesture for
    // later moves to continue.
    m_gesture = Gesture::none;
    m_dragging = false;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    if (!window()->isActiveWindow())
        window()->activateWindow();
    m_pressAt = event->position() - image.topLeft();
    const QSizeF canvas = image.size();
    // Tested before the picture's bounds, because layers and their handles can reach outside the
    // picture. The bounds limit just the rubber band, so a press beside the picture that hits
    // nothing leaves the selection alone.
    if (const std::optional<G::Hit> hit = m_model.hitTest(m_pressAt, canvas)) {
        m_target = hit->id;
        m_gesture = hit->part == G::Hit::Part::rotationHandle ? Gesture::rotate
                    : hit->part == G::Hit::Part::resizeHandle ? Gesture::resize
                                                              : Gesture::layer;
        return;
    }
    if (QRectF(QPointF(0, 0), canvas).contains(m_pressAt))
        m_gesture = Gesture::band;
}

void WatermarkCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_gesture == Gesture::none || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF image = imageRect();
    const QPointF at = event->position() - image.topLeft();
    // Once set, the flag holds until the release: a pointer brought back to its starting point is
    // still dragging and does not turn into a click.
    if (!m_dragging) {
        const double distance = QLineF(m_pressAt, at).length();
        if (distance < (m_gesture == Gesture::band ? kBandDragDistance : kLayerDragDistance))
            return;
        m_dragging = true;
    }
    const QSizeF canvas = image.size();
    // A layer move passes the whole offset from the press, not the step since the last event: from
    // x = 50 to 60 and then 65 gives 10 and then 15. Resize and rotate pass the pointer's position
    // instead.
    switch (m_gesture) {
    case Gesture::layer: m_model.moveLayers(m_target, at - m_pressAt, canvas); break;
    case Gesture::resize: m_model.resizeLayer(m_target, at, canvas); break;
    case Gesture::rotate: m_model.rotateLayer(m_target, at, canvas); break;
    case Gesture::band: m_model.updateMarquee(m_pressAt, at); break;
    case Gesture::none: break;
    }
}

void WatermarkCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_gesture == Gesture::none)
        return;
    finishGesture(event->position() - imageRect().topLeft(), event->modifiers());
}

// Takes copies and resets the state first, so the canvas is already idle when the model's signals
// come back.
void WatermarkCanvasView::finishGesture(QPointF at, Qt::KeyboardModifiers modifiers)
{
    const Gesture gesture = m_gesture;
    const bool dragged = m_dragging;
    m_gesture = Gesture::none;
    m_dragging = false;
    if (gesture == Gesture::band) {
        if (dragged)
            m_model.endMarquee(at, extends(modifiers), canvasSize());
        else
            m_model.setSelection({}); // a click on the picture clears, whatever the modifiers
        return;
    }
    // An undragged press on a handle also lands here and counts as a click on the handle's layer.
    if (!dragged) {
        m_model.clickLayer(m_target, extends(modifiers));
        return;
    }
    // Resize and rotate were applied as the pointer moved; just the layer move has a closing call.
    if (gesture == Gesture::layer)
        m_model.endMove();
}

void WatermarkCanvasView::changeEvent(QEvent* event)
{
    // Colours are read from the palette while painting, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
