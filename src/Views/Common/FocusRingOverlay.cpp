/*
 * Lays a child widget over a control to draw its focus ring above what the control paints. An
 * event filter on the control runs sync(), which fits, raises and shows the overlay while the
 * control has focus and hides it otherwise; paintEvent() then draws the ring.
 */
#include "Views/Common/FocusRingOverlay.h"

#include "Views/Common/FocusRing.h"
#include "Views/Common/WhenShown.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

FocusRingOverlay* FocusRingOverlay::attach(QWidget* control, qreal radius)
{
    return new FocusRingOverlay(control, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget* control, qreal radius)
    : QFocusFrame(control)
    , m_control(control)
    , m_radius(radius)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Qt shows children along with their parent unless they were hidden explicitly.
    hide();
    // Out of sight but while its control has the keys, it follows its
    // control's enabling without a word of its own.
    WhenShown::holdEnabling(this);
    control->installEventFilter(this);
    sync();
}

void FocusRingOverlay::sync()
{
    if (!m_control)
        return;
    const bool ringed = m_control->hasFocus();
    if (ringed) {
        setGeometry(m_control->rect());
        raise();
    }
    // Equal means the overlay is in the wrong state: focused but hidden, or unfocused but not
    // hidden. isVisible() would not do, as it is also false while the control's window is hidden.
    if (ringed == isHidden())
        setVisible(ringed);
    else if (ringed)
        update();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::PaletteChange:
        // A new child stacks above the ring until sync() raises it again.
        case QEvent::ChildAdded:
            sync();
            break;
        default:
            break;
        }
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (!m_control)
        return;
    QPainter painter(this);
    // The ring lies on the control's own ground where it fills one.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(m_control.data());
    // A scroll area shows its contents on the viewport, so that fill borders the ring; without
    // one, the colours come from the surface behind the control.
    const QWidget* ground = area ? area->viewport() : m_control.data();
    const std::optional<QColor> around = ground->autoFillBackground()
                                             ? std::optional<QColor>(ground->palette().color(ground->backgroundRole()))
                                             : std::nullopt;
    FocusRing::draw(painter, m_control, QRectF(rect()), m_radius, around);
}
