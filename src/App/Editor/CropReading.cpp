/*
 * Words the crop frame for a reader in two stages. Comparing the frame before and after a key
 * gives the kind of movement, and that kind picks the sentence built around the frame's size and
 * position. The key help is a separate text, put on a second line after the reading when asked
 * for.
 */
#include "App/Editor/CropReading.h"

#include "Utilities/Localization.h"

#include <QStringList>

namespace CropReading {

QString text(const std::optional<QRect>& pixels, Moved moved)
{
    // Without a frame the hint is given whatever `moved` says.
    if (!pixels)
        return Localization::text("拖动框选裁剪范围");
    const QRect r = *pixels;
    const QString w = QString::number(r.width()), h = QString::number(r.height());
    const QString x = QString::number(r.x()), y = QString::number(r.y());
    switch (moved) {
    case Moved::rightEdge:
        // The edge is x plus width, since QRect::right() is one less: a frame at 120 that is 800
        // wide reads 920.
        return Localization::format("右边 %@，裁剪 %@ × %@，位于 %@, %@", QString::number(r.x() + r.width()), w, h, x, y);
    case Moved::bottomEdge:
        return Localization::format("下边 %@，裁剪 %@ × %@，位于 %@, %@", QString::number(r.y() + r.height()), w, h, x, y);
    case Moved::frame: return Localization::format("已移动，裁剪 %@ × %@，位于 %@, %@", w, h, x, y);
    case Moved::stopped: return Localization::format("已到边缘，裁剪 %@ × %@，位于 %@, %@", w, h, x, y);
    case Moved::nothing: break;
    }
    return Localization::format("裁剪 %@ × %@，位于 %@, %@", w, h, x, y);
}

QString keys()
{
    return Localization::text(
        "方向键移动裁剪框（第一次按下时选中整张图片），Shift+方向键移动十倍距离，Ctrl+方向键移动右边或下边");
}

QString description(const std::optional<QRect>& pixels, Moved moved, bool withKeys)
{
    const QString reading = text(pixels, moved);
    return withKeys ? QStringList{reading, keys()}.join(QLatin1Char('\n')) : reading;
}

Moved movedBy(int dx, int dy, bool resize, const QRect& before, const QRect& after)
{
    // Tested before the frames are compared, so that an unchanged frame counts as stopped only
    // when a step was asked for.
    if (dx == 0 && dy == 0)
        return Moved::nothing;
    if (before == after)
        return Moved::stopped;
    if (!resize)
        return Moved::frame;
    // A step on both axes is told as the right edge.
    return dx != 0 ? Moved::rightEdge : Moved::bottomEdge;
}

} // namespace CropReading
