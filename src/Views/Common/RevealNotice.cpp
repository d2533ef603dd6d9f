/*
 * Floats a bar at the foot of a window around a RevealFallback that names the files. The stored
 * callback goes through of(), which finds or makes the window's single notice, to showFor(), which
 * fills the fallback before the bar is measured and placed. Closing runs the other way, as the
 * fallback's dismissed signal hides the bar. No layout positions the bar, so it watches its window
 * for resizes.
 */
#include "Views/Common/RevealNotice.h"

#include "App/AppNotifications.h"
#include "Views/Common/PathLabel.h"
#include "Views/Common/RevealFallback.h"
#include "Views/Common/ThemeColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kNoticeMaxWidth = 520;
constexpr int kNoticeMargin = 16;
constexpr qreal kNoticeRadius = 8;

// `top` painted over the opaque `under`.
QColor paintedOver(const QColor& top, const QColor& under)
{
    // Plain source-over for each channel: white at alpha 0.25 over black gives 0.25. The result
    // carries no alpha, so it is opaque.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

} // namespace

std::function<void(const QStringList& paths)> RevealNotice::forWindowOf(const QWidget* anchor)
{
    // The callback may outlive the anchor, and it looks up the window when called, not when made.
    return [anchor = QPointer<const QWidget>(anchor)](const QStringList& paths) {
        if (anchor)
            of(anchor->window())->showFor(paths);
    };
}

RevealNotice* RevealNotice::of(QWidget* window)
{
    if (auto* notice = window->findChild<RevealNotice*>(QString(), Qt::FindDirectChildrenOnly))
        return notice;
    return new RevealNotice(window);
}

RevealNotice::RevealNotice(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("revealNotice"));
    setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    m_fallback = new RevealFallback(this);
    connect(m_fallback, &RevealFallback::dismissed, this, &QWidget::hide);
    row->addWidget(m_fallback, 1);
    window->installEventFilter(this);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    hide();
}

void RevealNotice::showFor(const QStringList& paths)
{
    m_fallback->showFor(paths);
    show();
    raise();
    place();
}

void RevealNotice::dismiss()
{
    // Goes through the fallback, whose signal then hides the bar; hiding the bar directly would
    // leave the files remembered.
    m_fallback->dismiss();
}

bool RevealNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void RevealNotice::paintEvent(QPaintEvent*)
{
    // A floating bar: the dock's fill with a line around it, made opaque on
    // the theme's own ground so that its text keeps its contrast.
    const QColor window = palette().color(QPalette::Window);
    const QColor ground = paintedOver(ThemeColor::color(LumvexTheme::Token::dockFill, this),
                                      paintedOver(ThemeColor::color(LumvexTheme::Token::wall, this), window));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, this), 1));
    painter.setBrush(ground);
    // The half-pixel inset centres the one-wide line inside the widget, so its outer half is not
    // cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kNoticeRadius, kNoticeRadius);
}

void RevealNotice::place()
{
    // As wide as its text on one line, up to a cap, and past the cap as
    // wide as the file's name needs to stay whole; never wider than the
    // window.
    const QWidget* window = parentWidget();
    const auto* label = m_fallback->findChild<PathLabel*>();
    // The width with the label's hint swapped for the width that keeps the name whole. With a hint
    // of 600, a label of 400 and a whole name of 450 this is 650, which beats the cap of 520; a
    // window 500 wide then limits it to 468.
    const int whole = label ? sizeHint().width() - label->sizeHint().width() + label->wholeWidth() : 0;
    const int width = std::min(std::max(std::min(kNoticeMaxWidth, sizeHint().width()), whole),
                               window->width() - 2 * kNoticeMargin);
    // heightForWidth() gives -1 when nothing in the layout trades width for height.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kNoticeMargin, width, height);
}
