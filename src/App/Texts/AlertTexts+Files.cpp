/*
 * Composes the alerts for trashing, putting back, undoing, naming and batch work on files, plus
 * the one-line text for a folder that cannot be listed. Nothing here touches a file: callers pass
 * in paths, counts and failures and get a filled Alert or a string. The prompts are layered, each
 * starting from a simpler one and changing a few fields, with confirmation() at the bottom. Button
 * roles are indexes into the button list, so order matters throughout.
 */
#include "App/Texts/AlertTexts.h"

#include "Platform/VolumeInfo.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <cerrno>

namespace AlertTexts {

namespace {

// Linux has no application bundles, so only the network check applies; an
// item whose volume cannot be read counts as local.
bool anyOnNetworkVolume(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Compared with false, not negated, so that only a definite "not local" brings up the
        // network paragraph.
        if (VolumeInfo::isLocal(path) == false)
            return true;
    }
    return false;
}

QString networkParagraph()
{
    return Localization::text(
        "部分项目在网络盘上，网络盘通常没有废纸篓，这些项目可能无法删除。Lumvex 不会永久删除文件。");
}

// What a Trash question says before its closing: the items' names when
// there are several, and the network warning.
QStringList trashListing(const QStringList& paths)
{
    QStringList paragraphs;
    const qsizetype count = paths.size();
    // A single item is already named in the title of the question, so it gets no paragraph here.
    if (count > 1) {
        // Up to five items are listed with no total; from six on the sentence also gives the
        // count, as in "… 等 6 项".
        paragraphs << (count < 6 ? Localization::format("%@。", nameList(paths))
                                 : Localization::format("%@ 等 %lld 项。", nameList(paths), count));
    }
    if (anyOnNetworkVolume(paths))
        paragraphs << networkParagraph();
    return paragraphs;
}

QStringList failurePaths(const QList<FileOperations::Failure>& failures)
{
    QStringList paths;
    for (const FileOperations::Failure& f : failures)
        paths << f.path;
    return paths;
}

// The shape shared by the Trash and put-back reports.
Alert failureReport(const QList<FileOperations::Failure>& failures, const QString& oneTitle,
                    const QString& severalTitle, const QString& closing)
{
    Alert alert;
    // An empty list also takes the plural title.
    alert.title = failures.size() == 1 ? oneTitle : severalTitle;
    QStringList paragraphs;
    if (failures.size() > 1) {
        const QStringList paths = failurePaths(failures);
        // From six items on the list ends in "等" with no number, because the plural titles passed
        // in already carry it.
        paragraphs << (paths.size() < 6 ? Localization::format("%@。", nameList(paths)) : Localization::format("%@ 等。", nameList(paths)));
    }
    // Only the first failure's reason is given, even when several items failed for different
    // reasons.
    if (!failures.isEmpty())
        paragraphs << Localization::format("原因：%@。", failures.first().description());
    paragraphs << closing;
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("好")};
    return alert;
}

} // namespace

Alert confirmTrash(const QStringList& paths)
{
    Alert alert;
    const qsizetype count = paths.size();
    // The first path is read only when there is exactly one, so an empty list is not indexed; it
    // gives the counted title with 0.
    alert.title = count == 1 ? Localization::format("要将“%@”移到废纸篓吗？", fileName(paths.first()))
                             : Localization::format("要将这 %lld 个项目移到废纸篓吗？", count);
    QStringList paragraphs = trashListing(paths);
    paragraphs << Localization::text("移到废纸篓后，可以按 Ctrl+Z 撤销，或在废纸篓里用“放回原处”恢复。");
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("移到废纸篓"), Localization::text("取消")};
    alert.destructiveButton = 0;
    return alert;
}

// Asks before an undo that trashes copies and puts back the files they replaced. With either list
// empty there is no such pair of steps to explain, and the plain Trash question is used.
Alert confirmUndoCopy(const QStringList& copies, const QStringList& putBack)
{
    if (putBack.isEmpty() || copies.isEmpty())
        return confirmTrash(copies);
    Alert alert;
    const qsizetype count = copies.size();
    alert.title = count == 1 ? Localization::format("要将“%@”移到废纸篓，并放回被它替换的文件吗？", fileName(copies.first()))
                             : Localization::format("要将这 %lld 个项目移到废纸篓，并放回被替换的文件吗？", count);
    QStringList paragraphs = trashListing(copies);
    // Copies and replaced files are counted separately: with three copies of which one replaced a
    // file, the title says 3 and this paragraph names that one file.
    paragraphs << (putBack.size() == 1 ? Localization::format("被替换的“%@”会从废纸篓放回原处。", fileName(putBack.first()))
                                       : Localization::format("被替换的 %lld 个文件会从废纸篓放回原处。", putBack.size()));
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("撤销"), Localization::text("取消")};
    alert.destructiveButton = 0;
    return alert;
}

Alert askAlbumDelete(const QStringList& paths, const QString& albumName)
{
    Alert alert;
    const qsizetype count = paths.size();
    // The album name comes first in both forms; the second argument is the file name for one item,
    // the count otherwise.
    alert.title = count == 1
        ? Localization::format("要从相册“%@”移除“%@”，还是把文件移到废纸篓？", albumName, fileName(paths.first()))
        : Localization::format("要从相册“%@”移除这 %lld 项，还是把文件移到废纸篓？", albumName, count);
    // One paragraph for each of the two actions, in the order of their buttons.
    QStringList paragraphs{count == 1 ? Localization::text("从相册移除：只是不再显示在这个相册里，文件保持不动。")
                                      : Localization::text("从相册移除：这些项目只是不再显示在这个相册里，文件都保持不动。"),
                           count == 1 ? Localization::text("移到废纸篓：文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。")
                                      : Localization::text("移到废纸篓：这些文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。")};
    if (anyOnNetworkVolume(paths))
        paragraphs << networkParagraph();
    paragraphs << Localization::text("两种操作都可以按 Ctrl+Z 撤销。");
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("从相册移除"), Localization::text("移到废纸篓"), Localization::text("取消")};
    // Only moving to the Trash, button 1, is marked destructive; removing from the album leaves
    // the files alone. Escape goes to cancel, button 2.
    alert.destructiveButton = 1;
    alert.escapeButton = 2;
    return alert;
}

Alert reportTrashFailures(const QList<FileOperations::Failure>& failures)
{
    // Both titles are built before failureReport() picks one, so the name is needed even for an
    // empty list, where first() must not be called.
    const QString name = failures.isEmpty() ? QString() : fileName(failures.first().path);
    return failureReport(failures, Localization::format("“%@”没有移到废纸篓", name),
                         Localization::format("有 %lld 个项目没有移到废纸篓", failures.size()),
                         failures.size() == 1
                             ? Localization::text("这个文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），"
                                                  "Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。")
                             : Localization::text("这些文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），"
                                                  "Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。"));
}

Alert reportPutBackFailures(const QList<FileOperations::Failure>& failures)
{
    // Guarded as in reportTrashFailures(): the single-item title is built whatever the number of
    // failures.
    const QString name = failures.isEmpty() ? QString() : fileName(failures.first().path);
    return failureReport(failures, Localization::format("“%@”没有放回原处", name),
                         Localization::format("有 %lld 个项目没有放回原处", failures.size()),
                         Localization::text("Lumvex 不会覆盖已有文件。如果项目还在废纸篓里，可以在文件管理器中处理。"));
}

// The title follows the direction, undo or redo, and the reason is shown as given. No buttons are
// set, so those of a fresh Alert apply.
Alert reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason)
{
    Alert alert;
    alert.title = undoing ? Localization::format("没有撤销%@", actionName)
                          : Localization::format("没有重做%@", actionName);
    alert.informative = reason;
    return alert;
}

Alert promptAlbumName(const QString& title, const QString& message, const QString& defaultName,
                      const QString& confirmTitle)
{
    // The default name becomes the field's starting text.
    Alert alert = textPrompt(title, message, defaultName, confirmTitle);
    // A reader hears the field by a name, not by the album's whole sentence.
    alert.fieldName = Localization::text("相册名称");
    return alert;
}

// A confirmation() with a text field added: button 0 confirms, button 1 cancels.
Alert textPrompt(const QString& title, const QString& message, const QString& defaultText,
                 const QString& confirmTitle)
{
    Alert alert = confirmation(title, message, confirmTitle);
    alert.icon = Alert::Icon::Question;
    alert.hasTextField = true;
    alert.fieldText = defaultText;
    return alert;
}

// The base of the other prompts. The confirming button is at 0 and cancel at 1;
// irreversibleConfirmation() and discardAddedWatermarks() address them by these positions.
Alert confirmation(const QString& title, const QString& message, const QString& confirmTitle)
{
    Alert alert;
    alert.title = title;
    alert.informative = message;
    alert.buttons = {confirmTitle, Localization::text("取消")};
    return alert;
}

Alert irreversibleConfirmation(const QString& title, const QString& message, const QString& confirmTitle)
{
    Alert alert = confirmation(title, message, confirmTitle);
    alert.destructiveButton = 0;
    // Return lands on cancel, so confirming takes a deliberate choice.
    alert.defaultButton = 1;
    return alert;
}

// Button 1 stays the default that irreversibleConfirmation() chose; only its label changes below.
Alert discardAddedWatermarks(qsizetype layers)
{
    Alert alert = irreversibleConfirmation(Localization::text("放弃添加的水印？", layers),
                                           layers == 1 ? Localization::text("关闭水印编辑后，这个水印不会保存到图片。")
                                                       : Localization::text("关闭水印编辑后，这些水印不会保存到图片。"),
                                           Localization::text("放弃"));
    // "Cancel" beside "Discard" reads as cancelling the discard or the layers.
    alert.buttons[1] = Localization::text("继续编辑");
    return alert;
}

Alert warning(const QString& title, const QString& message)
{
    Alert alert;
    alert.title = title;
    alert.informative = message;
    return alert;
}

// Inside this function fileName is the parameter and hides the function of that name used
// elsewhere here.
Alert renamePrompt(const QString& fileName)
{
    Alert alert = textPrompt(Localization::text("重命名"), Localization::text("输入新的文件名（含扩展名）："), fileName,
                             Localization::text("重命名"));
    // The name without its extension, as file managers select it: what is
    // typed replaces the name and keeps the type. A leading dot is no
    // extension (".hidden").
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // For "photo.jpg" the last dot is at 5, so the first five characters are selected; "a.tar.gz"
    // gives 5 as well, selecting "a.tar". ".hidden" gives 0 and "README" gives -1, and both leave
    // the selection as textPrompt() had it.
    if (dot > 0)
        alert.fieldSelection = int(dot);
    return alert;
}

Alert newFolderPrompt(const QString& folder, const QString& proposedName)
{
    // The sentence names only the folder's own name, while the proposed name fills the field.
    return textPrompt(Localization::text("新建文件夹"),
                      Localization::format("在“%@”里新建文件夹，名称：", fileName(folder)), proposedName,
                      Localization::text("新建"));
}

Alert batchSwapQuestion(int count)
{
    return confirmation(Localization::format("撤销批量处理（%lld 张）？", count),
                        Localization::text("这批处理结果会移到废纸篓，原图从废纸篓放回原处。"),
                        Localization::text("撤销"));
}

// Reports a batch undo or redo that did not get through every file. The number in the title is the
// number of lines, so each line has to stand for one file.
Alert batchSwapFailures(bool undoing, const QStringList& lines, int stranded, int untouched)
{
    const qsizetype count = lines.size();
    Alert alert;
    alert.title = undoing ? Localization::format("撤销批量处理时有 %lld 张没有处理", count)
                          : Localization::format("重做批量处理时有 %lld 张没有处理", count);
    QStringList shown = lines.mid(0, 10);
    // The number is the total, not the remainder: with 12 lines, ten are shown and then "……等 12
    // 张".
    if (count > 10)
        shown << Localization::format("……等 %lld 张", count);
    const QString text = shown.join(QLatin1Char('\n'));
    // Only files that are really back where they were may be called unchanged.
    const QString closing = stranded > 0
        ? Localization::format("其中 %lld 张的两个版本都在废纸篓中，原位置现在没有文件，请在废纸篓里手动放回一份；其余文件保持不动。",
                               stranded)
        : count == 1 ? Localization::text("这个文件保持不动。") : Localization::text("这些文件保持不动。");
    alert.informative = text + QStringLiteral("\n\n") + closing;
    // Files never reached are counted apart from the failed ones, and the shortcut named matches
    // the direction, Ctrl+Z to go on undoing and Ctrl+Shift+Z to go on redoing.
    if (untouched > 0)
        alert.informative += QStringLiteral("\n\n")
            + (undoing ? Localization::format("为了不再出错，其后的 %lld 张没有动；按 Ctrl+Z 可继续撤销。", untouched)
                       : Localization::format("为了不再出错，其后的 %lld 张没有动；按 Ctrl+Shift+Z 可继续重做。", untouched));
    return alert;
}

QString folderNotListed(const QString& folder, int error)
{
    // One line, and short enough for the status line.
    const QString name = DisplayName::oneLine(DisplayName::of(folder), 80);
    // The error is an errno value. Refused permission and a missing folder have sentences of their
    // own; ENOTDIR, where part of the path is not a folder, counts as missing.
    switch (error) {
    case EACCES:
    case EPERM:
        return Localization::format("没有权限打开这个文件夹：%@", name);
    case ENOENT:
    case ENOTDIR:
        return Localization::format("文件夹已不存在：%@", name);
    default:
        // Any other error keeps the system's own wording in brackets, since the sentence alone
        // would not tell the cause.
        return Localization::format("无法打开这个文件夹：%@（%@）", name, SystemErrorText::of(error));
    }
}

} // namespace AlertTexts
