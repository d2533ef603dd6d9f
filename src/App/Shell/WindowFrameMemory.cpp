/*
 * Turns window frames into nested QVariant maps and back, and fits a restored frame into a
 * screen's room. remember() writes one screen's entry and marks that screen as the last; restore()
 * reads both, decodes the entry it picks and passes its geometry through placedInside(). No state
 * is kept between calls: the stored value comes in as an argument and the changed one goes back as
 * the result.
 */
#include "App/Shell/WindowFrameMemory.h"

#include <QVariantMap>

#include <algorithm>
#include <cstdlib>

namespace WindowFrameMemory {

namespace {

// Larger sides than any screen are a damaged file, not a window.
constexpr int kLargestSide = 1 << 16;

QVariantMap encode(const Frame& frame)
{
    return {{QStringLiteral("x"), frame.geometry.x()},
            {QStringLiteral("y"), frame.geometry.y()},
            {QStringLiteral("width"), frame.geometry.width()},
            {QStringLiteral("height"), frame.geometry.height()},
            {QStringLiteral("maximized"), frame.maximized}};
}

// Drops the whole entry when a number is missing, unreadable or beyond the limit, or a side is
// under 1, so restore() never gets half a frame. A missing "maximized" reads as false.
std::optional<Frame> decode(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    int numbers[4] = {};
    const char* names[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = map.value(QLatin1String(names[i])).toInt(&ok);
        if (!ok || std::abs(numbers[i]) > kLargestSide)
            return std::nullopt;
    }
    if (numbers[2] < 1 || numbers[3] < 1)
        return std::nullopt;
    return Frame{QRect(numbers[0], numbers[1], numbers[2], numbers[3]),
                 map.value(QStringLiteral("maximized")).toBool()};
}

} // namespace

QVariant remember(const QVariant& stored, const QString& screen, const Frame& frame)
{
    // Starting from the stored map keeps the other screens' entries; a value that is no map is
    // replaced by a new one.
    QVariantMap map = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    QVariantMap screens = map.value(QStringLiteral("screens")).toMap();
    screens.insert(screen, encode(frame));
    map.insert(QStringLiteral("screens"), screens);
    map.insert(QStringLiteral("last"), screen);
    return map;
}

QRect placedInside(const QRect& geometry, const QMargins& frame, const QRect& room, const QSize& minimum)
{
    if (!room.isValid())
        return geometry;
    const QSize most = room.size().shrunkBy(frame);
    // The minimum is applied last, so it wins when the room is smaller.
    const QSize size = geometry.size().boundedTo(most).expandedTo(minimum);
    QRect outer(geometry.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    // QRect::right() is left + width - 1, hence the + 1: in a room 1920 wide from 0, an outer
    // width of 816 moves left 1792 to 1104. If the minimum makes the frame wider than the room,
    // std::max keeps the upper bound from falling below the lower, which std::clamp requires, and
    // the left edge stays visible.
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size);
}

std::optional<Restored> restore(const QVariant& stored, const QList<Screen>& screens, const QMargins& frame,
                                const QSize& minimum)
{
    if (screens.isEmpty() || stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const QVariantMap kept = map.value(QStringLiteral("screens")).toMap();
    const QString last = map.value(QStringLiteral("last")).toString();
    // Without a usable entry for the last screen nothing is restored, even if another screen has
    // one.
    const std::optional<Frame> lastFrame = decode(kept.value(last));
    if (!lastFrame)
        return std::nullopt;
    auto on = [&](const Screen& screen, const Frame& f) {
        return Restored{screen.name, Frame{placedInside(f.geometry, frame, screen.available, minimum), f.maximized}};
    };
    for (const Screen& screen : screens) {
        if (screen.name == last)
            return on(screen, *lastFrame);
    }
    // The screen it was left on is gone: the primary, at what it kept itself
    // or else at the last place, inside it.
    const Screen& primary = screens.first();
    if (const std::optional<Frame> own = decode(kept.value(primary.name)))
        return on(primary, *own);
    return on(primary, *lastFrame);
}

} // namespace WindowFrameMemory
