#include "App/Texts/AlertTexts.h"

#include "Utilities/Localization.h"

namespace AlertTexts {

Alert albumDelete(const QString& albumName, qsizetype itemCount)
{
    Alert alert;
    alert.title = Localization::format("要删除相册“%@”吗？", albumName);
    // "The album's 0 items won't be deleted" says nothing of an empty one.
    alert.informative =
        itemCount == 0
            ? Localization::text("相册是空的，删除后不能撤销。")
            : Localization::format("相册里的 %lld 项不会被删除，照片仍在原来的文件夹里。删除相册后不能撤销。", itemCount);
    alert.buttons = {Localization::text("删除相册"), Localization::text("取消")};
    alert.destructiveButton = 0;
    // It cannot be undone: Return keeps the album.
    alert.defaultButton = 1;
    return alert;
}

} // namespace AlertTexts
