/*
 * Builds the alerts for copies and moves: the question before a large transfer, the name conflict,
 * a volume without a Trash, and the reports of failures and of copies an undo had to leave. Each
 * function fills an Alert from its arguments and returns it; no state is kept between calls.
 * Button meaning lies in position alone, so the indexes set beside a button list must follow its
 * order. The reports share nameList's limit of five names and change their wording once a list is
 * longer.
 */
#include "App/Texts/AlertTexts.h"

#include "Platform/VolumeInfo.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QLocale>

namespace AlertTexts {

namespace {

// Works on the text of the path alone, so it also serves for an item that is gone: "/a/b/c.jpg"
// gives "/a/b".
QString parentFolder(const QString& path)
{
    return QFileInfo(path).path();
}

// "修改于 <date>" and, for files, the size; parts that cannot be read are
// left out.
QString describe(const QString& path)
{
    const QFileInfo info(path);
    // A missing item gives an empty text, so askConflict shows its label with nothing after it. A
    // link whose target is gone counts as missing too.
    if (!info.exists())
        return {};
    const QLocale locale;
    QStringList parts;
    const QDateTime modified = info.lastModified();
    if (modified.isValid()) {
        parts << Localization::format("修改于 %@", InfoFormatters::shortDateTime(modified));
    }
    // For a folder, size() does not tell what its contents take up, so folders show the date
    // alone.
    if (!info.isDir())
        parts << InfoFormatters::fileSize(info.size(), locale);
    return parts.join(Localization::text("，"));
}

// Keeps order and duplicates, so the result has as many entries as there are failures.
QStringList pathsOf(const QList<FileOperations::Failure>& failures)
{
    QStringList out;
    for (const auto& f : failures)
        out << f.path;
    return out;
}

} // namespace

Alert confirmBulkTransfer(int count, bool move, const QString& folder)
{
    Alert alert;
    alert.title = move ? Localization::format("要把这 %lld 个项目移动到“%@”吗？", count, fileName(folder))
                       : Localization::format("要把这 %lld 个项目复制到“%@”吗？", count, fileName(folder));
    alert.informative = Localization::text("一次处理的项目较多。完成后可以按 Ctrl+Z 撤销。");
    alert.buttons = {move ? Localization::text("移动") : Localization::text("复制"), Localization::text("取消")};
    return alert;
}

Alert askConflict(const QString& source, const QString& existing)
{
    Alert alert;
    // The folder named is the one that holds the existing item, not the source's: "/b/x.jpg" gives
    // “b” and “x.jpg”.
    alert.title = Localization::format("“%@”里已经有名为“%@”的项目", fileName(parentFolder(existing)),
                                       fileName(existing));
    alert.informative = Localization::format(
        "要放入的：%@\n已有的：%@\n\n替换：已有的项目移到废纸篓（可 Ctrl+Z 撤销）。\n跳过：这一项不处理。\n保留两者：要放入的项目自动改名为“名称 (2)”。",
        describe(source), describe(existing));
    alert.buttons = {Localization::text("保留两者"), Localization::text("跳过"), Localization::text("替换"),
                     Localization::text("取消")};
    // Positions in the list above: 0 keeps both and stays the default, 2 replaces, 3 cancels.
    // Reordering the buttons means changing both indexes.
    alert.destructiveButton = 2;
    alert.escapeButton = 3;
    alert.checkbox = Localization::text("之后的同名冲突都这样处理");
    return alert;
}

Alert askNoTrashMoveMode(const QString& source)
{
    const std::optional<QString> volume = VolumeInfo::displayName(source);
    // The quotes come with a real name only, so the sentences below insert the disk without adding
    // their own.
    const QString disk = volume ? Localization::format("“%@”", *volume) : Localization::text("这个磁盘");
    Alert alert;
    alert.title = Localization::format("%@是网络磁盘，没有废纸篓。移动后，那里的原件怎么处理？", disk);
    alert.informative = Localization::format(
        "直接删除：文件复制到目标位置、核对大小一致后，从%@删除原件（和文件管理器的移动一致）。\n\n"
        "备份到本机废纸篓：先把原件复制一份到这台电脑的废纸篓，再从%@删除。多一份可找回的备份，但大文件要多传一遍、占用本机空间。\n\n"
        "两种方式都可以按 Ctrl+Z 撤销。这个选择会记住，可以在“设置 › 文件操作”里修改。",
        disk, disk);
    alert.buttons = {Localization::text("移动，并删除原件"), Localization::text("移动，原件备份到本机废纸篓"),
                     Localization::text("取消")};
    alert.escapeButton = 2;
    return alert;
}

Alert reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move)
{
    Alert alert;
    const qsizetype count = failures.size();
    // With one failure the title names the item. The other branch also takes an empty list, which
    // gives a count of 0 and just the closing paragraph.
    if (count == 1) {
        const QString name = fileName(failures.first().path);
        alert.title = move ? Localization::format("“%@”没有移动成功", name)
                           : Localization::format("“%@”没有复制成功", name);
    } else {
        alert.title = move ? Localization::format("有 %lld 个项目没有移动成功", count)
                           : Localization::format("有 %lld 个项目没有复制成功", count);
    }
    QStringList paragraphs;
    if (count >= 2) {
        const QString list = nameList(pathsOf(failures));
        // nameList stops at five names, so from the sixth failure on the sentence adds "等" to show
        // that some are left out.
        paragraphs << (count <= 5 ? Localization::format("%@。", list) : Localization::format("%@ 等。", list));
    }
    // Only the first failure's reason is given, even when the others differ. The check also keeps
    // first() from running on an empty list.
    if (count >= 1)
        paragraphs << Localization::format("原因：%@。", failures.first().description());
    paragraphs << Localization::text("其余项目不受影响。Lumvex 不会覆盖或永久删除已有文件。");
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("好")};
    return alert;
}

Alert reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others)
{
    // Conflicts come first, so with any conflict the folder shown below is that of a conflicting
    // copy.
    const QStringList items = conflicts + pathsOf(others);
    Alert alert;
    // One copy or several: the counted sentences pick their plural by the count, the
    // others their own sentence (Chinese has no plural form to pick).
    const qsizetype count = items.size();
    // With conflicts the title counts those alone, as the others get a sentence of their own
    // below. Two conflicts and one other give 2 here and 3 names in the list.
    alert.title = conflicts.isEmpty()
        ? Localization::text("原件没能放回原处，无法完全撤销，副本已保留在目标位置。", count)
        : Localization::text("由于原位置存在同名文件，无法完全撤销，副本已保留在目标位置。", conflicts.size());

    const QString list = nameList(items);
    // Up to five names the list is complete; from six on the total is added, since nameList drops
    // the rest.
    QStringList lines{count <= 5 ? Localization::fill(Localization::text("保留的副本：%@", count), {}, {list})
                                 : Localization::format("保留的副本：%@ 等 %lld 项", list, count)};
    // One folder stands for the whole list: the first item's.
    if (!items.isEmpty())
        lines << Localization::format("位置：%@", parentFolder(items.first()));
    QStringList paragraphs{lines.join(QLatin1Char('\n'))};
    if (!conflicts.isEmpty()) {
        if (!others.isEmpty())
            paragraphs << Localization::format("另有 %lld 项原件没能放回：%@", others.size(), others.first().description());
        paragraphs << (conflicts.size() == 1
                           ? Localization::text("原件没有放回原处，请保留这个副本。Lumvex 不会覆盖原位置已有的文件。")
                           : Localization::text("原件没有放回原处，请保留这些副本。Lumvex 不会覆盖原位置已有的文件。"));
    } else {
        if (!others.isEmpty())
            paragraphs << Localization::format("原因：%@。", others.first().description());
        paragraphs << (count == 1 ? Localization::text("Lumvex 不会删除这个副本。")
                                  : Localization::text("Lumvex 不会删除这些副本。"));
    }
    alert.informative = paragraphs.join(QStringLiteral("\n\n"));
    alert.buttons = {Localization::text("好")};
    return alert;
}

} // namespace AlertTexts
