/*
 * Builds the questions asked before an edit is saved or a rotation applied, and the warning for a
 * failed save. Each only fills an Alert. Both questions have three buttons with cancel last, and
 * the default and escape choices are positions in that list.
 */
#include "App/Texts/AlertTexts.h"

#include "Utilities/Localization.h"

namespace AlertTexts {

Alert askEditSaveMode(EditKind kind)
{
    Alert alert;
    alert.icon = Alert::Icon::Question;
    // The kind changes only the title and the explanation; buttons, default and checkbox below are
    // the same for all three.
    switch (kind) {
    case EditKind::crop:
        alert.title = Localization::text("如何保存裁剪结果？");
        alert.informative = Localization::text(
            "另存副本：在原图旁边生成新文件。\n覆盖原图：原图先移到废纸篓（可放回），再写入裁剪结果。");
        break;
    case EditKind::adjust:
        alert.title = Localization::text("如何保存调整结果？");
        alert.informative = Localization::text(
            "另存副本：在原图旁边生成新文件。\n覆盖原图：原图先移到废纸篓（可放回），再写入调整结果。");
        break;
    case EditKind::markup:
        alert.title = Localization::text("如何保存标注结果？");
        alert.informative = Localization::text(
            "另存副本：在原图旁边生成新文件。\n覆盖原图：原图先移到废纸篓（可放回），再写入标注结果。");
        break;
    }
    alert.buttons = {Localization::text("另存副本"), Localization::text("覆盖原图"), Localization::text("取消")};
    alert.defaultButton = 0;
    // Index 2 is cancel. Reordering the buttons means changing this and the default index with
    // them.
    alert.escapeButton = 2;
    alert.checkbox = Localization::text("记住此选择，下次不再询问");
    return alert;
}

Alert askRotationMode()
{
    Alert alert;
    alert.icon = Alert::Icon::Question;
    alert.title = Localization::text("旋转后如何处理画面？");
    alert.informative = Localization::text("保留完整画面会扩大画布，PNG / TIFF 的空白角落透明，其他格式使用白底。"
                                           "自动裁掉空白会居中裁剪边缘，保留尽可能大的画面。");
    alert.buttons = {Localization::text("保留完整画面"), Localization::text("自动裁掉空白"), Localization::text("取消")};
    alert.defaultButton = 0;
    // Escape picks cancel, neither of the two ways to rotate.
    alert.escapeButton = 2;
    alert.checkbox = Localization::text("记住我的选择");
    return alert;
}

Alert editSaveFailure(EditKind kind, const QString& message)
{
    switch (kind) {
    case EditKind::crop: return warning(Localization::text("裁剪保存失败"), message);
    case EditKind::adjust: return warning(Localization::text("调整保存失败"), message);
    case EditKind::markup: return warning(Localization::text("标注保存失败"), message);
    }
    // Reached only by a value outside the three kinds; the message is still shown, without a
    // title.
    return warning({}, message);
}

} // namespace AlertTexts
