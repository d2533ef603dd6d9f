/*
 * Measures and paints a status text in a frosted capsule. capsuleSize tells the room a text needs,
 * reach the margin its shadow takes, and paintCapsule fills the rectangle it is handed. Measuring
 * and drawing share textFont, the paddings and kTextFlags, so the text wraps when painted as it
 * did when measured.
 */
#include "Views/MainWindow/Aurora/AuroraViewerStatus.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Aurora/GlassUnderlay.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The dock's status capsule's numbers.
constexpr int kPadX = 12;
constexpr int kPadY = 5;
constexpr qreal kMaxRadius = 14;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere;

} // namespace

AuroraViewerStatus::AuroraViewerStatus(AppState& state, QWidget* parent)
    : ViewerStatusCapsule(state, parent)
    , m_underlay(std::make_unique<GlassUnderlay>(this))
{
}

AuroraViewerStatus::~AuroraViewerStatus() = default;

QFont AuroraViewerStatus::textFont() const
{
    return auroraFont(font(), 11.5, QFont::Medium);
}

int AuroraViewerStatus::reach() const
{
    // The shadow reaches further below than to the sides.
    return capsuleShadowMargin + 8;
}

QSize AuroraViewerStatus::capsuleSize(const QString& text, int room) const
{
    const int textMax = std::max(1, room - 2 * kPadX);
    // The 100000 leaves the height open, so the width alone decides the wrapping. In a room of 200
    // the text may take 176; one that is 100 wide makes a capsule of 124.
    const QRect r = QFontMetrics(textFont()).boundingRect(QRect(0, 0, textMax, 100000), kTextFlags, text);
    return {std::min(room, r.width() + 2 * kPadX), r.height() + 2 * kPadY};
}

void AuroraViewerStatus::paintCapsule(QPainter& painter, const QRectF& r, const QString& text)
{
    // Low capsules get fully round ends, so a height of 24 gives 12; a taller, wrapped one of 44
    // gets 14 instead of 22.
    const qreal radius = std::min(r.height() / 2, r.height() > 30 ? kMaxRadius : r.height() / 2);
    paintCapsuleShadow(painter, r, radius);
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    m_underlay->paint(painter, shape, r);
    ::paintCapsule(painter, r, this, radius);
    painter.setFont(textFont());
    painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
    painter.drawText(r.adjusted(kPadX, kPadY, -kPadX, -kPadY), kTextFlags, text);
}
