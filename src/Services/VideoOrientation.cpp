/*
 * Reduces a display matrix to a mirror followed by clockwise quarter turns, and expresses that
 * pair for the player's filters and for QImage. Both outputs must apply the mirror before the
 * turn, as from() measures the angle on that assumption; swapping the two changes the picture for
 * odd turns.
 */
#include "Services/VideoOrientation.h"

#include <QStringList>

#include <cmath>

VideoOrientation VideoOrientation::from(const std::optional<DisplayMatrix>& matrix)
{
    if (!matrix)
        return {};
    const double a = (*matrix)[0], b = (*matrix)[1], c = (*matrix)[3], d = (*matrix)[4];
    VideoOrientation out;
    // A negative determinant means the axes changed handedness, which a rotation alone cannot do.
    out.mirrored = a * d - b * c < 0;
    // Where the picture's x axis points; with a mirror, where it points once
    // the mirror is undone.
    const double degrees = out.mirrored ? std::atan2(-b, -a) * 180 / M_PI : std::atan2(b, a) * 180 / M_PI;
    if (!std::isfinite(degrees))
        return {out.quarterTurns, out.mirrored};
    // The mask wraps negative turns: a = 0, b = -1 without a mirror is -90 degrees, so -1 becomes
    // 3.
    out.quarterTurns = int(std::lround(degrees / 90)) & 3;
    return out;
}

VideoOrientation VideoOrientation::turned(const std::optional<DisplayMatrix>& matrix, int turns)
{
    // The size only moves the picture, which the orientation ignores.
    return from(VideoTransform::compose(matrix, 1, 1, turns));
}

QString VideoOrientation::filterChain() const
{
    // Mirror plus half turn would be hflip, hflip, vflip; the two hflips cancel out.
    if (mirrored && quarterTurns == 2)
        return QStringLiteral("lavfi-vflip");
    QStringList chain;
    if (mirrored)
        chain << QStringLiteral("lavfi-hflip");
    switch (quarterTurns) {
    case 1: chain << QStringLiteral("lavfi-transpose=dir=clock"); break;
    case 2: chain << QStringLiteral("lavfi-hflip") << QStringLiteral("lavfi-vflip"); break;
    case 3: chain << QStringLiteral("lavfi-transpose=dir=cclock"); break;
    default: break;
    }
    return chain.join(QLatin1Char(','));
}

QTransform VideoOrientation::imageTransform() const
{
    QTransform transform;
    if (mirrored)
        transform = QTransform::fromScale(-1, 1);
    // In Qt's product the left factor is applied first, so the mirror precedes the turn.
    return transform * QTransform().rotate(90.0 * quarterTurns);
}
