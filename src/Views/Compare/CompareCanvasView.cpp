/*
 * Puts a failure notice over the viewer's canvas and tells listeners when the user has moved or
 * scaled the picture by hand. The drag, pinch, double-click and Ctrl-wheel handlers let the base
 * class act first and emit transformedByUser afterwards, so a listener that copies this canvas
 * reads the new zoom. mirrorFrom does not go through those handlers, which keeps two linked
 * canvases from answering each other.
 */
#include "Views/Compare/CompareCanvasView.h"

#include "App/Compare/CompareZoomSync.h"
#include "Views/Viewer/FailurePlaceholder.h"

#include <QMouseEvent>
#include <QWheelEvent>

CompareCanvasView::CompareCanvasView(QWidget* parent)
    : ImageCanvasView(ZoomModel::FitPolicy::Enlarge, parent)
    , m_failure(new FailurePlaceholder(viewport()))
{
    m_failure->hide();
    // A zoom change while the canvas is empty leaves the notice up.
    connect(this, &ImageCanvasView::zoomChanged, this, [this] {
        if (phase() != Phase::empty)
            m_failure->hide();
    });
}

void CompareCanvasView::mirrorFrom(const CompareCanvasView& source)
{
    changeZoomWith([&](ZoomModel& zoom) { CompareZoomSync::mirror(source.zoom(), zoom); });
}

void CompareCanvasView::showFailure(int error)
{
    clear();
    m_failure->setError(error);
    // Placed after setError, so the size hint is read with the new error set.
    placeFailure();
    m_failure->show();
}

bool CompareCanvasView::isShowingFailure() const
{
    // Asks for the notice's own hidden flag: isVisible would also be false whenever the canvas
    // itself is off screen.
    return !m_failure->isHidden();
}

void CompareCanvasView::placeFailure()
{
    const QSize size = m_failure->sizeHint();
    // A 200 x 100 notice in a 400 x 300 viewport lands at (100, 100).
    m_failure->setGeometry(QRect(QPoint((viewport()->width() - size.width()) / 2,
                                        (viewport()->height() - size.height()) / 2),
                                 size));
}

bool CompareCanvasView::viewportEvent(QEvent* event)
{
    const bool handled = ImageCanvasView::viewportEvent(event);
    if ((event->type() == QEvent::NativeGesture || event->type() == QEvent::Gesture) && phase() != Phase::empty)
        Q_EMIT transformedByUser();
    return handled;
}

void CompareCanvasView::resizeEvent(QResizeEvent* event)
{
    ImageCanvasView::resizeEvent(event);
    placeFailure();
}

void CompareCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    ImageCanvasView::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && phase() != Phase::empty)
        Q_EMIT transformedByUser();
}

void CompareCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    ImageCanvasView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && phase() != Phase::empty)
        Q_EMIT transformedByUser();
}

void CompareCanvasView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl without a vertical delta is taken and does nothing.
        const bool zooms = WheelStepper::Input::from(*event).dy != 0;
        ImageCanvasView::wheelEvent(event);
        if (zooms && phase() != Phase::empty)
            Q_EMIT transformedByUser();
        return;
    }
    // The plain wheel scrolls this side only, through its scroll bars.
    QAbstractScrollArea::wheelEvent(event);
}
