/*
 * Builds the spoken texts for the markup layer and works out the file pixel that a mark is
 * reported at. The caller passes the result of where to placed, and the sentence from that to
 * description, which joins it with the key help.
 */
#include "App/Editor/MarkupReading.h"

#include "Utilities/Localization.h"

#include <QStringList>

#include <cmath>

namespace MarkupReading {

QString keys()
{
    return Localization::text("空格键在图片中央放置所选工具的标注（文字会打开输入框），Delete 删除选中的标注，"
                              "Ctrl+Z 撤销上一个标注，Enter 保存，Esc 取消");
}

QString placed(MarkupTool kind, QPoint at)
{
    return Localization::format("%@已放置，位于 %@, %@", title(kind), QString::number(at.x()), QString::number(at.y()));
}

QString description(const std::optional<QString>& reading, bool withKeys)
{
    QStringList lines;
    // A missing or empty reading adds no line, so the key help never follows a blank one.
    if (reading && !reading->isEmpty())
        lines << *reading;
    if (withKeys)
        lines << keys();
    return lines.join(QLatin1Char('\n'));
}

QPoint where(const MarkupExporter::PixelAnnotation& mark)
{
    QPointF at;
    switch (mark.kind) {
    case MarkupTool::text: at = mark.startPoint; break;
    case MarkupTool::freehand:
        at = mark.points.isEmpty() ? mark.startPoint : (mark.points.first() + mark.points.last()) / 2;
        break;
    case MarkupTool::arrow:
    case MarkupTool::rectangle:
    case MarkupTool::ellipse: at = (mark.startPoint + mark.endPoint) / 2; break;
    }
    // The pixel the point falls in; a hair of rounding short of a pixel's
    // edge is on it.
    constexpr double noise = 1e-6;
    // With the allowance 119.9999999 gives 120, while 119.5 still gives 119.
    return {int(std::floor(at.x() + noise)), int(std::floor(at.y() + noise))};
}

} // namespace MarkupReading
