/*
 * Works out the four edit buttons and the size of a placeholder picture from values passed in,
 * keeping no state. For the buttons, the file's type alone picks the tooltip, while loading, a
 * failed load and missing edit modes only disable them. All four therefore share one enabled flag
 * and one reason, and differ just in their texts.
 */
#include "App/Viewer/ViewerToolbarModel.h"

#include "Editing/EditableFormats.h"
#include "Services/FolderScanner.h"
#include "Services/RawImage.h"
#include "Utilities/Localization.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Which sentence says why a file cannot be edited: 1 a video, 2 RAW and
// GIF, 3 another type.
int refusal(const QString& path)
{
    // Lower-cased so that "A.GIF" matches "gif" below.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (FolderScanner::isVideoExtension(extension))
        return 1;
    if (RawImage::isRawFormat(extension) || extension == QLatin1String("gif"))
        return 2;
    return 3;
}

} // namespace

namespace ViewerToolbarModel {

EditButtons editButtons(const QString& path, bool isLoading, bool loadFailed, bool editModesBuilt)
{
    const bool writable = EditableFormats::supports(path);
    const bool enabled = editModesBuilt && writable && !isLoading && !loadFailed;
    // 0 stands for no refusal, so a writable file that is still loading has disabled buttons but
    // keeps the edit's name as tooltip.
    const int why = writable ? 0 : refusal(path);
    struct Texts {
        const char* name;
        const char* video;
        const char* rawOrGif;
        const char* other;
    };
    auto button = [&](const Texts& t) {
        // Indexed by the number from refusal, with the name at 0: the order here and the numbers
        // there must change together.
        const char* refused[] = {t.name, t.video, t.rawOrGif, t.other};
        return EditButton{enabled, Localization::text(t.name), Localization::text(refused[why])};
    };
    // The order must follow the fields of EditButtons; they share one type, so a swap would still
    // compile.
    return {button({TEXT_NOOP("裁剪"), TEXT_NOOP("视频不支持裁剪"), TEXT_NOOP("RAW、GIF 不支持裁剪"),
                    TEXT_NOOP("这种格式不支持裁剪")}),
            button({TEXT_NOOP("向右旋转 90°（回车保存，ESC 取消）"), TEXT_NOOP("视频不支持旋转"),
                    TEXT_NOOP("RAW、GIF 不支持旋转"), TEXT_NOOP("这种格式不支持旋转")}),
            button({TEXT_NOOP("旋转 / 亮度 / 对比度 / 饱和度（A）"), TEXT_NOOP("视频不支持调整"),
                    TEXT_NOOP("RAW、GIF 不支持调整"), TEXT_NOOP("这种格式不支持调整")}),
            button({TEXT_NOOP("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"), TEXT_NOOP("视频不支持标注"),
                    TEXT_NOOP("RAW、GIF 不支持标注"), TEXT_NOOP("这种格式不支持标注")})};
}

QSizeF placeholderSize(std::optional<int> storedWidth, std::optional<int> storedHeight, QSize thumbnail,
                       int requestedSide, int decodeMax)
{
    if (thumbnail.isEmpty())
        return {};
    QSizeF size;
    if (storedWidth.value_or(0) > 0 && storedHeight.value_or(0) > 0) {
        size = QSizeF(*storedWidth, *storedHeight);
        // A stored 4000 × 3000 with a 192 × 256 thumbnail becomes 3000 × 4000. A square thumbnail
        // tells nothing about the turn, so the stored size stays as it is.
        const bool thumbnailWide = thumbnail.width() > thumbnail.height();
        const bool thumbnailTall = thumbnail.height() > thumbnail.width();
        if ((thumbnailWide && size.height() > size.width()) || (thumbnailTall && size.width() > size.height()))
            size.transpose();
    } else if (std::max(thumbnail.width(), thumbnail.height()) < requestedSide) {
        size = thumbnail;
    } else {
        // A 256 × 192 thumbnail with decodeMax 2048 gives 2048 × 1536.
        size = QSizeF(thumbnail).scaled(decodeMax, decodeMax, Qt::KeepAspectRatio);
    }
    // Scales both sides by one factor to keep the shape: 6000 × 4000 capped at 3000 becomes 3000 ×
    // 2000.
    const double longer = std::max(size.width(), size.height());
    if (decodeMax > 0 && longer > decodeMax)
        size = size * (decodeMax / longer);
    // Decoders make whole pixels.
    return QSizeF(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
}

} // namespace ViewerToolbarModel
