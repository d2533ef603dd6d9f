#include "Views/Viewer/ViewerFocusFrame.h"

#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr const char* kLeftOut = "lumvexNoFocusFrame";
}

ViewerFocusFrame::ViewerFocusFrame(QWidget* area)
    : QWidget(area)
    , m_area(area)
{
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
    place();
}

void ViewerFocusFrame::place()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    setGeometry(m_target->geometry().adjusted(-margin, -margin, margin, margin));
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
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = std::min<qreal>(6, std::min(outer.width(), outer.height()) / 2);
    // Outer band: the accent; inner band: light on the accent's side, so one
    // of the two stands out from any bar.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::accent, m_target), 2));
    painter.drawRoundedRect(outer, radius, radius);
    QColor inner = ThemeColor::color(LumvexTheme::Token::onAccent, m_target);
    painter.setPen(QPen(inner, 1));
    const QRectF in = outer.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawRoundedRect(in, std::max<qreal>(0, radius - 1.5), std::max<qreal>(0, radius - 1.5));
}
