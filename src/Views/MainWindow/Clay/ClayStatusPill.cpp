/*
 * Shows the state's status message as a capsule that fades in, changes its words in place and
 * fades out. Each change signal runs refresh, which keeps the text and its presence, has place
 * size the widget, and starts a fade when presence flips. The owner has to give place the column's
 * rectangle, as refresh reuses the last one and nothing is placed while it is empty.
 */
#include "Views/MainWindow/Clay/ClayStatusPill.h"

#include "App/State/AppState.h"
#include "App/Theme/ClayPalette.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

ClayStatusPill::ClayStatusPill(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Read as the status line is: a status bar named by the message.
    Accessibility::setRole(this, QAccessible::StatusBar);
    setFont(clayFont(font(), 11.5, QFont::DemiBold));
    connect(&m_state, &AppState::statusMessageChanged, this, &ClayStatusPill::refresh);
    // A message already there shows without a fade.
    m_text = m_state.statusMessage().value_or(QString());
    m_present = !m_text.isEmpty();
    setVisible(m_present);
}

void ClayStatusPill::refresh()
{
    const std::optional<QString>& message = m_state.statusMessage();
    const bool present = message && !message->isEmpty();
    const bool appearing = !m_present && present;
    const bool leaving = m_present && !present;
    // Set before place, which returns early while absent. Going from one message to another is
    // neither appearing nor leaving, so no fade runs.
    m_present = present;
    if (present) {
        // The text fading out stays the last one shown.
        m_text = *message;
        // Named as it shows when it comes, and only with new words.
        WhenShown::setName(this, m_text);
        place(m_column);
        raise();
    }
    if (appearing) {
        show();
        fade(true);
    } else if (leaving) {
        fade(false);
    }
    // Words that leave the geometry as it was would otherwise cause no repaint.
    update();
}

void ClayStatusPill::fade(bool in)
{
    // A fade stopped midway does not emit finished, so its effect stays at the opacity reached.
    // With no start value, the next one goes on from there: from 0.4 up to 1, say.
    if (m_fade)
        m_fade->stop();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(in ? 0.0 : 1.0);
        setGraphicsEffect(effect);
    }
    m_fade = new QPropertyAnimation(effect, "opacity", this);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setEndValue(in ? 1.0 : 0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, [this, in] {
        // Drawn without an effect while it stays: an effect paints through a pixmap.
        setGraphicsEffect(nullptr);
        if (!in && !m_present)
            hide();
    });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize ClayStatusPill::capsuleSize(int columnWidth) const
{
    // A column 800 wide wraps the text at 800 - 28 - 28 = 744.
    const int maxText = std::max(1, columnWidth - 2 * columnMargin - 2 * sidePadding);
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_text);
    return QSize(text.width() + 2 * sidePadding, text.height() + 2 * verticalPadding);
}

QRect ClayStatusPill::capsule() const
{
    return rect().adjusted(shadowReach, shadowReach, -shadowReach, -shadowReach);
}

void ClayStatusPill::place(const QRect& column)
{
    m_column = column;
    if (!m_present || column.isEmpty())
        return;
    const QSize c = capsuleSize(column.width());
    const int x = column.left() + (column.width() - c.width()) / 2;
    // bottom() is the last row inside, hence the + 1. In an 800 by 600 column at the origin, a 228
    // by 27 capsule lands at (286, 559) and the widget at (274, 547), 252 by 51.
    const int y = column.bottom() + 1 - bottomGap - c.height();
    setGeometry(x - shadowReach, y - shadowReach, c.width() + 2 * shadowReach, c.height() + 2 * shadowReach);
}

void ClayStatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = clayIsDark(this);
    const QRect c = capsule();
    paintClaySurface(painter, QRectF(c), 999, ClayPalette::surface(dark), true, dark);
    painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
    painter.setFont(font());
    painter.drawText(c.adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding),
                     Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter, m_text);
}
