/*
 * Shows the state's status message as a fading capsule over a followed pane. follow() switches
 * panes and sets the capsule at once, while refresh() answers message changes with a fade; both
 * store the text and the presence flag, then call place(). An event filter on the pane and its
 * bottom bars places the capsule again when they move, resize, show or hide. The widget is larger
 * than the capsule by reach() on each side, and capsule() takes that margin off again for painting
 * and accessibility.
 */
#include "Views/MainWindow/Shell/ViewerStatusCapsule.h"

#include "App/State/AppState.h"
#include "Views/Common/Accessibility.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ViewerToolbar.h"
#include "Views/Viewer/VideoToolbar.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/MarkupToolbarView.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Painted: a reader reads the message as the status bar's name.
class CapsuleAccessible : public QAccessibleWidget {
public:
    explicit CapsuleAccessible(ViewerStatusCapsule* capsule) : QAccessibleWidget(capsule, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return Accessibility::readable(static_cast<const ViewerStatusCapsule*>(widget())->text());
    }

    // The capsule, not the room around it its shadow takes.
    QRect rect() const override
    {
        const auto* capsule = static_cast<const ViewerStatusCapsule*>(widget());
        if (!capsule->isVisible())
            return {};
        return QRect(capsule->mapToGlobal(capsule->capsule().topLeft()), capsule->capsule().size());
    }
};

QAccessibleInterface* capsuleFactory(const QString& className, QObject* object)
{
    // Qt asks the factories for an object's base class names too, so a look's subclass is matched
    // here under this name. Null leaves the object to other factories.
    if (className == QLatin1String("ViewerStatusCapsule") && object && object->isWidgetType())
        return new CapsuleAccessible(static_cast<ViewerStatusCapsule*>(object));
    return nullptr;
}

} // namespace

QList<QWidget*> ViewerStatusCapsule::bottomBars(const QWidget* pane)
{
    QList<QWidget*> bars;
    if (const auto* viewer = qobject_cast<const ImageViewerView*>(pane)) {
        // Hidden bars are listed too: watch() must hear them show, and controlsTop() skips them
        // itself.
        for (QWidget* bar : {static_cast<QWidget*>(viewer->toolbar()), static_cast<QWidget*>(viewer->videoToolbar()),
                             static_cast<QWidget*>(viewer->cropBar()), static_cast<QWidget*>(viewer->adjustPanel()),
                             static_cast<QWidget*>(viewer->markupBar())}) {
            if (bar)
                bars << bar;
        }
        return bars;
    }
    // Elsewhere (the comparison): its children that run along its bottom
    // and are no taller than a bar.
    constexpr int kNearBottom = 24;
    for (QWidget* child : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        // QRect::bottom() is one less than top plus height, hence the + 1. In a pane 600 high, a
        // child counts if it ends at 576 or lower and is at most 200 high, which leaves out a
        // child filling the pane.
        if (g.bottom() + 1 >= pane->height() - kNearBottom && g.height() <= pane->height() / 3)
            bars << child;
    }
    return bars;
}

ViewerStatusCapsule::ViewerStatusCapsule(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    Accessibility::installFactory(capsuleFactory);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        update();
    });
    // A finished fade-in ends here as well, so only an absent message hides the widget.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_present)
            hide();
    });
    connect(&m_state, &AppState::statusMessageChanged, this, &ViewerStatusCapsule::refresh);
    hide();
}

void ViewerStatusCapsule::follow(QWidget* pane)
{
    if (pane == m_pane)
        return;
    // watch() works on m_pane, so the old pane's filters must go before the pointer changes.
    watch(false);
    m_pane = pane;
    watch(true);
    m_fade->stop();
    // A pane that comes shows the message there is at once; none hides it.
    const std::optional<QString>& message = m_state.statusMessage();
    m_present = m_pane && message && !message->isEmpty();
    if (m_present)
        m_text = *message;
    m_opacity = m_present ? 1 : 0;
    place();
    setVisible(m_present);
    if (m_present) {
        raise();
        Accessibility::notify(this, QAccessible::NameChanged);
    }
}

void ViewerStatusCapsule::watch(bool on)
{
    if (!m_pane)
        return;
    QList<QWidget*> watched = bottomBars(m_pane);
    watched << m_pane;
    for (QWidget* w : watched) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

void ViewerStatusCapsule::refresh()
{
    // Nothing is lost without a pane: follow() reads the current message itself.
    if (!m_pane)
        return;
    const std::optional<QString>& message = m_state.statusMessage();
    const bool present = message && !message->isEmpty();
    // Compared before m_present and m_text are overwritten. The same text counts as changed when
    // it comes back after its message was gone.
    const bool changed = present && (*message != m_text || !m_present);
    m_present = present;
    // The text fading out stays the last one shown.
    if (present)
        m_text = *message;
    place();
    if (present) {
        show();
        raise();
    }
    const qreal target = present ? 1 : 0;
    // Compares where the opacity is heading, not where it is. A message arriving at 0.4 of a
    // fade-out turns it round from 0.4 to 1; another one during that fade-in changes the text
    // without restarting it.
    const qreal end = m_fade->state() == QAbstractAnimation::Running ? m_fade->endValue().toReal() : m_opacity;
    if (end != target) {
        m_fade->stop();
        m_fade->setStartValue(m_opacity);
        m_fade->setEndValue(target);
        m_fade->start();
    }
    update();
    if (changed && isVisible())
        Accessibility::notify(this, QAccessible::NameChanged);
}

int ViewerStatusCapsule::controlsTop(const QWidget* pane)
{
    int top = pane->height();
    for (QWidget* bar : bottomBars(pane)) {
        if (bar->isVisibleTo(pane) && !bar->geometry().isEmpty())
            top = std::min(top, bar->geometry().top());
    }
    return top;
}

QRect ViewerStatusCapsule::capsule() const
{
    return rect().adjusted(reach(), reach(), -reach(), -reach());
}

void ViewerStatusCapsule::place()
{
    if (!m_pane || !parentWidget() || m_text.isEmpty())
        return;
    // Mapped through global coordinates, since the pane need not be a direct child of the
    // capsule's parent.
    const QRect pane(parentWidget()->mapFromGlobal(m_pane->mapToGlobal(QPoint())), m_pane->size());
    const QSize size = capsuleSize(m_text, std::max(1, pane.width() - 2 * sideRoom));
    // With the pane's top at 0, bars beginning at 540 and a capsule 32 high, the bottom is 528 and
    // the top 496. In a very low pane the top stays at the pane's own.
    const int bottom = pane.top() + controlsTop(m_pane) - gap;
    const QRect c(pane.left() + (pane.width() - size.width()) / 2, std::max(pane.top(), bottom - size.height()),
                  size.width(), size.height());
    // Grown by the reach so that the shadow is not clipped at the widget's edge.
    const QRect g = c.adjusted(-reach(), -reach(), reach(), reach());
    if (geometry() != g)
        setGeometry(g);
}

bool ViewerStatusCapsule::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        // A hidden capsule can wait: refresh() and follow() place it before they show it. The
        // event itself goes on to its receiver.
        if (isVisible())
            place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ViewerStatusCapsule::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The subclass measures the text in capsuleSize(), so a new font can change the capsule's
    // size.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        place();
}

void ViewerStatusCapsule::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty() || m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    paintCapsule(painter, QRectF(capsule()), m_text);
}
