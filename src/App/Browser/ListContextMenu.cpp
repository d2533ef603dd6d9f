/*
 * Builds the menu in one pass from top to bottom. The clicked ids are first split into folders and
 * files, and the files' records then give the pictures and videos; these sets decide which entries
 * appear, what they count and which ids they carry. What was clicked decides whether an entry is
 * present, while the feature flags and canPaste only enable or disable it.
 */
#include "App/Browser/ListContextMenu.h"

#include "App/State/AppState.h"
#include "Services/FolderScanner.h"
#include "Utilities/Localization.h"

namespace ListContextMenu {

namespace {

// "title" for one item, else the counted title.
QString counted(qsizetype n, const char* one, const char* many)
{
    // Zero also takes the plain title; from 2 on the number is put into the counted one.
    return n < 2 ? Localization::text(one) : Localization::format(many, n);
}

Entry action(Command command, const QString& title)
{
    Entry e;
    e.command = command;
    e.title = title;
    return e;
}

} // namespace

QList<Entry> entries(const Inputs& in)
{
    const QSet<QString>& clicked = in.clicked;
    if (clicked.isEmpty())
        return {};
    const ImageRows& images = in.images;

    QSet<QString> folders; // F
    for (const QString& f : in.folders) {
        if (clicked.contains(f))
            folders.insert(f);
    }
    // Whatever is not a listed subfolder counts as a file, even an id that has no record in the
    // images.
    const QSet<QString> files = clicked - folders; // I
    QSet<QString> pictures;                        // P
    QSet<QString> videos;                          // V
    std::optional<ImageRecord> firstFile;
    std::optional<ImageRecord> single; // the record of the one clicked id
    for (const ImageRecord& r : images) {
        if (!clicked.contains(r.path))
            continue;
        // The set of clicked ids has no order, so the first file is the first in displayed order.
        if (!firstFile && files.contains(r.path))
            firstFile = r;
        if (FolderScanner::isImageExtension(r.format))
            pictures.insert(r.path);
        if (FolderScanner::isVideoExtension(r.format))
            videos.insert(r.path);
        // Stays absent when the one clicked id is a folder or has no record, which later leaves
        // out the markup entry.
        if (clicked.size() == 1)
            single = r;
    }

    const MenuCommands::Features& f = in.features;
    QList<Entry> out;
    Entry open = action(Command::Open, Localization::text("打开"));
    // Only a lone folder is opened as a folder. A folder clicked together with files opens the
    // first file, and two folders alone leave both fields empty, so the entry is disabled.
    if (files.isEmpty() && folders.size() == 1)
        open.folder = *folders.cbegin();
    else
        open.record = firstFile;
    open.enabled = open.folder || (open.record && f.canOpen(*open.record));
    out << open;

    Entry reveal = action(Command::Reveal, Localization::text("在文件管理器中显示"));
    reveal.ids = files;
    reveal.folders = folders;
    out << reveal << Entry::separatorLine();

    // Counts files and folders together, unlike the trash entry: two files and one folder give 3
    // here and 2 there.
    Entry cut = action(Command::Cut, counted(clicked.size(), TEXT_NOOP("剪切"), TEXT_NOOP("剪切（%lld 项）")));
    cut.ids = files;
    cut.folders = folders;
    Entry copy = action(Command::Copy, counted(clicked.size(), TEXT_NOOP("拷贝"), TEXT_NOOP("拷贝（%lld 项）")));
    copy.ids = files;
    copy.folders = folders;
    Entry paste = action(Command::Paste, Localization::text("粘贴"));
    paste.enabled = in.canPaste;
    out << cut << copy << paste;

    if (clicked.size() == 1 && !folders.isEmpty()) {
        const QString folder = *folders.cbegin();
        // Calling an empty std::function throws, so a missing callback is tested first and reads
        // as not pinned.
        const bool pinned = in.isFolderPinned && in.isFolderPinned(folder);
        Entry pin = action(Command::TogglePin, Localization::text(pinned ? "从快速访问取消固定" : "固定到快速访问"));
        pin.folder = folder;
        out << Entry::separatorLine() << pin;
    }
    if (clicked.size() == 1 && folders.isEmpty()) {
        Entry rename = action(Command::Rename, Localization::text("重命名…"));
        rename.ids = clicked;
        out << rename;
        // A file that cannot be edited gets no markup entry at all; an editable one without the
        // feature gets a disabled entry.
        if (single && AppState::isEditableImage(*single)) {
            Entry markup = action(Command::Markup, Localization::text("标注…"));
            markup.record = single;
            markup.enabled = f.markup;
            out << markup;
        }
    }
    if (!pictures.isEmpty()) {
        Entry batch = action(Command::Batch, counted(pictures.size(), TEXT_NOOP("转换 / 调整大小…"), TEXT_NOOP("批量处理（%lld 张）…")));
        batch.ids = pictures;
        batch.enabled = f.batchSheet;
        out << Entry::separatorLine() << batch;
        // Counts pictures, not clicked items, so one picture clicked together with a folder or a
        // video still gets this entry. `single` is empty in that case, which is why the record is
        // looked up again.
        if (pictures.size() == 1) {
            for (const ImageRecord& r : images) {
                if (r.path == *pictures.cbegin() && AppState::isEditableImage(r)) {
                    Entry watermark = action(Command::Watermark, Localization::text("添加水印…"));
                    watermark.record = r;
                    watermark.enabled = f.watermarkEditor;
                    out << watermark;
                    break;
                }
            }
        }
        Entry batchWatermark =
            action(Command::BatchWatermark, counted(pictures.size(), TEXT_NOOP("批量添加水印…"), TEXT_NOOP("批量添加水印（%lld 张）…")));
        batchWatermark.ids = pictures;
        // Depends on the same flag as the batch entry above, not on the watermark editor's.
        batchWatermark.enabled = f.batchSheet;
        out << batchWatermark;
    }
    if (!videos.isEmpty()) {
        Entry compress = action(Command::CompressVideo, counted(videos.size(), TEXT_NOOP("压缩视频…"), TEXT_NOOP("批量压缩视频（%lld）…")));
        compress.ids = videos;
        compress.enabled = f.videoCompressSheet;
        out << Entry::separatorLine() << compress;
    }
    // Both counts are needed: two pictures clicked along with a folder make three items and get no
    // comparison.
    if (clicked.size() == 2 && pictures.size() == 2) {
        Entry compare = action(Command::Compare, Localization::text("对比所选两张图片"));
        compare.ids = clicked;
        compare.enabled = f.compare;
        out << compare;
    }
    if (!files.isEmpty() && in.hasAlbumMenu) {
        // Acts as a placeholder that carries the file ids and has no title of its own.
        Entry albums = action(Command::Albums, QString());
        albums.ids = files;
        out << Entry::separatorLine() << albums;
    }
    // Folders are never passed to the trash entry, so a click on folders alone ends the menu
    // without it.
    if (!files.isEmpty()) {
        Entry trash = action(Command::Trash, counted(files.size(), TEXT_NOOP("移到废纸篓"), TEXT_NOOP("移到废纸篓（%lld 项）")));
        trash.ids = files;
        out << Entry::separatorLine() << trash;
    }
    return out;
}

} // namespace ListContextMenu
