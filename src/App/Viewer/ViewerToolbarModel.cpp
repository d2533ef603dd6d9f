#include "App/Viewer/ViewerToolbarModel.h"

#include "Editing/EditableFormats.h"
#include "Utilities/Localization.h"

#include <algorithm>

namespace ViewerToolbarModel {

EditButtons editButtons(const QString& path, bool isLoading, bool loadFailed, bool editModesBuilt)
{
    const bool writable = EditableFormats::supports(path);
    const bool enabled = editModesBuilt && writable && !isLoading && !loadFailed;
    auto button = [&](const char* normal, const char* refused) {
        return EditButton{enabled, Localization::text(writable ? normal : refused)};
    };
    return {button(TEXT_NOOP("裁剪"), TEXT_NOOP("RAW、GIF 不支持裁剪")),
            button(TEXT_NOOP("向右旋转 90°（回车保存，ESC 取消）"), TEXT_NOOP("RAW、GIF 不支持旋转")),
            button(TEXT_NOOP("旋转 / 亮度 / 对比度 / 饱和度（A）"), TEXT_NOOP("RAW、GIF 不支持调整")),
            button(TEXT_NOOP("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"), TEXT_NOOP("RAW、GIF 不支持标注"))};
}

QSizeF placeholderSize(std::optional<int> storedWidth, std::optional<int> storedHeight, QSize thumbnail,
                       int requestedSide, int decodeMax)
{
    if (thumbnail.isEmpty())
        return {};
    QSizeF size;
    if (storedWidth.value_or(0) > 0 && storedHeight.value_or(0) > 0) {
        size = QSizeF(*storedWidth, *storedHeight);
        const bool thumbnailWide = thumbnail.width() > thumbnail.height();
        const bool thumbnailTall = thumbnail.height() > thumbnail.width();
        if ((thumbnailWide && size.height() > size.width()) || (thumbnailTall && size.width() > size.height()))
            size.transpose();
    } else if (std::max(thumbnail.width(), thumbnail.height()) < requestedSide) {
        size = thumbnail;
    } else {
        size = QSizeF(thumbnail).scaled(decodeMax, decodeMax, Qt::KeepAspectRatio);
    }
    const double longer = std::max(size.width(), size.height());
    if (decodeMax > 0 && longer > decodeMax)
        size = size * (decodeMax / longer);
    // Decoders make whole pixels.
    return QSizeF(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
}

} // namespace ViewerToolbarModel
