/*
 * Reduces the selection count and the focused record to one of three comparable values, with
 * labels and formatted texts already filled in, so a panel has only to lay them out.
 */
#include "App/Info/InfoPanelContent.h"

#include "Services/FolderScanner.h"
#include "Utilities/DisplayName.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

namespace InfoPanelContent {

QString Multiple::text() const
{
    return Localization::format("已选 %lld 项", count);
}

QString noFileText()
{
    return Localization::text("未选择文件");
}

QString pathLabel()
{
    return Localization::text("路径");
}

Content make(qsizetype selectionCount, const std::optional<ImageRecord>& focused)
{
    // The count is tested first: with two or more files selected the focused record is ignored. A
    // count of 0 or 1 makes no difference, and the focus alone decides.
    if (selectionCount >= 2)
        return Multiple{selectionCount};
    if (!focused)
        return NoFile{};
    const ImageRecord& r = *focused;
    Details d;
    d.title = DisplayName::oneLine(r.filename);
    d.rows << Row{Localization::text("格式"), r.format.isEmpty() ? Localization::text("文件") : r.format.toUpper()};
    // Tests that both sizes are present; one alone gives no row.
    if (r.width && r.height) {
        d.rows << Row{Localization::text("尺寸"),
                      QString::number(*r.width) + QStringLiteral(" × ") + QString::number(*r.height)};
    }
    d.rows << Row{Localization::text("大小"), InfoFormatters::fileSize(r.fileSize)};
    d.rows << Row{Localization::text("修改时间"), InfoFormatters::wrappableDateTime(r.modifiedAt)};
    if (r.createdAt)
        d.rows << Row{Localization::text("创建时间"), InfoFormatters::wrappableDateTime(*r.createdAt)};
    // Decided by the extension alone; no file is opened here.
    d.showsLocation = FolderScanner::isImageExtension(r.format);
    d.path = r.path;
    d.modifiedAt = r.modifiedAt;
    return d;
}

} // namespace InfoPanelContent
