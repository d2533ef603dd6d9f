#include "Views/MainWindow/Clay/ClayStatusPill.h"

#include "App/State/AppState.h"
#include "App/Theme/ClayPalette.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QPainter>

ClayStatusPill::ClayStatusPill(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(clayFont(font(), 11.5, QFont::DemiBold));
    connect(&m_state, &AppState::statusMessageChanged, this, &ClayStatusPill::refresh);
    refresh();
}

void ClayStatusPill::refresh()
{
    m_text = m_state.statusMessage().value_or(QString());
    setAccessibleName(m_text);
    setVisible(!m_text.isEmpty());
    if (!m_text.isEmpty()) {
        place(m_column);
        raise();
    }
    update();
}

QSize ClayStatusPill::capsuleSize(int columnWidth) const
{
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
    if (m_text.isEmpty() || column.isEmpty())
        return;
    const QSize c = capsuleSize(column.width());
    const int x = column.left() + (column.width() - c.width()) / 2;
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
