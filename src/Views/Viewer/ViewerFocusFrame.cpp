/*
 * Moves one ring widget to whichever control has the focus inside the area. The application's
 * focusChanged signal drives follow(), which picks the target, watches it with an event filter and
 * makes the ring its sibling. place() then sets the geometry, and runs again whenever the target
 * moves, resizes, shows or hides.
 */
#include "Views/Viewer/ViewerFocusFrame.h"

#include "Views/Common/FocusRing.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {
constexpr const char* kLeftOut = "lumvexNoFocusFrame";
}

ViewerFocusFrame::ViewerFocusFrame(QWidget* area)
    : QWidget(area)
    , m_area(area)
{
    // The ring lies over the control, so clicks must pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    leaveOut(this);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void ViewerFocusFrame::leaveOut(QWidget* widget)
{
    widget->setProperty(kLeftOut, true);
}

void ViewerFocusFrame::follow(QWidget* focus)
{
    // isAncestorOf() is false for the area itself and for widgets in another window, so neither is
    // ringed.
    const bool ringed = focus && m_area && m_area->isAncestorOf(focus) && !focus->property(kLeftOut).toBool()
                        && focus->parentWidget();
    if (m_target && m_target != focus)
        m_target->removeEventFilter(this);
    if (!ringed) {
        m_target = nullptr;
        hide();
        return;
    }
    if (m_target != focus) {
        m_target = focus;
        focus->installEventFilter(this);
    }
    // A sibling over the control, so the ring lies on the bar around it.
    if (parentWidget() != focus->parentWidget())
        setParent(focus->parentWidget());
    // Must come after setParent(), which hides the widget and leaves its old position meaningless.
    place();
}

void ViewerFocusFrame::place()
{
    // A hidden target is kept, so its Show event brings the ring back.
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Just outside the control where the parent has room; a control that
    // fills it (the video area) is ringed along its inside edge instead.
    const QRect around = m_target->geometry().adjusted(-margin, -margin, margin, margin);
    // A control at (10, 5) sized 30 by 30 gets a ring at (7, 2) sized 36 by 36, cut to the
    // parent's rect.
    setGeometry(parentWidget() ? around & parentWidget()->rect() : around);
    raise();
    show();
    update();
}

bool ViewerFocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewerFocusFrame::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    QPainter painter(this);
    const QRectF outer(rect());
    // The corner radius is 9, limited to half the shorter side: a ring 12 high gets 6.
    FocusRing::draw(painter, m_target, outer, std::min<qreal>(6 + margin, std::min(outer.width(), outer.height()) / 2),
                    ThemeColor::color(LumvexTheme::Token::dockFill, m_target));
}
