/*
 * Builds the grid's context menus as lists of entries from the click position, the current
 * selection and what the application can do at the moment. A click on an item first yields the
 * selection change it implies; the builder applies that to its own copy of the bindings and takes
 * titles and counts from the result. The caller's bindings stay untouched, and the change travels
 * back in the menu's `write`, which has to be applied before the menu opens for the counts to
 * match what is seen.
 */
#include "App/Browser/GridMenus.h"

#include "App/State/AppState.h"
#include "Services/FolderScanner.h"
#include "Utilities/Localization.h"
#include "Utilities/MimeTypes.h"

namespace GridMenus {

namespace {

Entry command(const QString& title, Command c, bool enabled = true)
{
    return {Entry::Kind::Command, title, enabled, false, c};
}

Entry separator()
{
    return {Entry::Kind::Separator, {}, true, false, std::nullopt};
}

QString counted(const char* single, const char* several, qsizetype n)
{
    // Zero and one both take the plain title; the numbered one starts at two.
    return n < 2 ? Localization::text(single) : Localization::format(several, n);
}

bool isVideo(const ImageRecord& record)
{
    // Lowered once for both lookups; a match in either table is enough.
    const QString format = record.format.toLower();
    return FolderScanner::isVideoExtension(format) || MimeTypes::extensionIsVideo(format);
}

Menu fileMenu(const GridRules& rules, GridBindings bindings, const ImageRecord& clicked, const Inputs& inputs)
{
    Menu menu;
    menu.kind = Menu::Kind::File;
    // A click inside the selection keeps it and at most moves the focus. A click outside replaces
    // it with the clicked file alone and clears the folders.
    if (bindings.selection.contains(clicked.path)) {
        if (bindings.focusedID != clicked.path)
            menu.write.focusedID = clicked.path;
    } else {
        menu.write = SelectionWrite::focus(clicked.path);
    }
    // Must come before the counting below, or a click outside the selection would be titled with
    // the old counts.
    menu.write.applyTo(bindings);

    const qsizetype files = bindings.selection.size();
    const qsizetype folders = bindings.folderSelection.size();
    qsizetype images = 0;
    qsizetype videos = 0;
    for (const QString& id : GridRules::currentSelection(bindings)) {
        // A selected file that is not shown has no record to inspect, so it counts in `files` but
        // not as an image or a video.
        const std::optional<int> index = rules.indexOfFile(id);
        if (!index)
            continue;
        const ImageRecord& record = *rules.fileAt(*index);
        images += AppState::isImage(record) ? 1 : 0;
        videos += isVideo(record) ? 1 : 0;
    }
    // Cut and copy take folders along, trash takes files only. With 3 files and 2 folders
    // selected, cut and copy say 5 and trash says 3.
    const qsizetype n = std::max<qsizetype>(files, 1) + folders;
    const qsizetype t = std::max<qsizetype>(files, 1);
    const bool clickedIsImage = AppState::isImage(clicked);
    const bool clickedIsEditable = AppState::isEditableImage(clicked);
    const MenuCommands::Features& f = inputs.features;

    QList<Entry>& e = menu.entries;
    e << command(Localization::text("打开"), Command::Open, f.canOpen(clicked))
      << command(Localization::text("在文件管理器中显示"), Command::Reveal) << separator()
      << command(counted(TEXT_NOOP("剪切"), TEXT_NOOP("剪切（%lld 项）"), n), Command::Cut)
      << command(counted(TEXT_NOOP("拷贝"), TEXT_NOOP("拷贝（%lld 项）"), n), Command::Copy)
      << command(Localization::text("粘贴"), Command::Paste, inputs.canPaste);
    if (files < 2) {
        e << command(Localization::text("重命名…"), Command::Rename);
        if (clickedIsImage)
            e << command(Localization::text("标注…"), Command::Markup, f.markup && clickedIsEditable);
    }
    if (images >= 1) {
        e << separator();
        e << command(images == 1 ? Localization::text("转换 / 调整大小…")
                                 : Localization::format("批量处理（%lld 张）…", images),
                     Command::Batch, f.batchSheet);
        // One image beside one video also gives images == 1, so the file count is checked as well:
        // the single watermark entry is left out there, while the batch entries stay.
        if (images == 1 && files < 2 && clickedIsImage)
            e << command(Localization::text("添加水印…"), Command::Watermark, f.watermarkEditor && clickedIsEditable);
        e << command(images == 1 ? Localization::text("批量添加水印…")
                                 : Localization::format("批量添加水印（%lld 张）…", images),
                     Command::BatchWatermark, f.batchSheet);
    }
    if (videos >= 1) {
        e << separator();
        e << command(videos == 1 ? Localization::text("压缩视频…")
                                 : Localization::format("批量压缩视频（%lld）…", videos),
                     Command::CompressVideo, f.videoCompressSheet);
    }
    // Exactly two files, both images: two images and a video give files == 3 and no compare entry.
    if (files == 2 && images == 2)
        e << command(Localization::text("对比所选两张图片"), Command::Compare, f.compare);
    if (inputs.hasAlbumItems)
        e << Entry{Entry::Kind::AlbumItems, {}, true, false, std::nullopt};
    e << separator() << command(counted(TEXT_NOOP("移到废纸篓"), TEXT_NOOP("移到废纸篓（%lld 项）"), t), Command::Trash);
    return menu;
}

Menu folderMenu(GridBindings bindings, const QString& folder, const Inputs& inputs)
{
    Menu menu;
    menu.kind = Menu::Kind::Folder;
    if (!bindings.folderSelection.contains(folder))
        menu.write = SelectionWrite::folderOnly(folder);
    menu.write.applyTo(bindings);
    menu.menuFolder = folder;

    const qsizetype m = bindings.folderSelection.size() + bindings.selection.size();
    // An empty std::function throws when called, so it is tested first; without one the folder
    // counts as not pinned.
    const bool pinned = inputs.isFolderPinned && inputs.isFolderPinned(folder);
    menu.entries << command(Localization::text("打开"), Command::OpenFolder)
                 << command(counted(TEXT_NOOP("在文件管理器中显示"), TEXT_NOOP("在文件管理器中显示（%lld 项）"), m), Command::Reveal)
                 << separator() << command(counted(TEXT_NOOP("剪切"), TEXT_NOOP("剪切（%lld 项）"), m), Command::Cut)
                 << command(counted(TEXT_NOOP("拷贝"), TEXT_NOOP("拷贝（%lld 项）"), m), Command::Copy) << separator()
                 << command(Localization::text(pinned ? "从快速访问取消固定" : "固定到快速访问"),
                            Command::TogglePin);
    return menu;
}

Menu backgroundMenu(const Inputs& inputs)
{
    // `write` stays empty here, so a click on the background leaves the selection as it is.
    Menu menu;
    menu.kind = Menu::Kind::Background;
    menu.entries << command(Localization::text("粘贴"), Command::Paste, inputs.canPaste) << separator()
                 << command(Localization::text("新建文件夹…"), Command::NewFolder, inputs.canAddFolder);
    return menu;
}

} // namespace

std::optional<Menu> contextMenu(const GridRules& rules, const GridBindings& bindings, std::optional<int> index,
                                const Inputs& inputs)
{
    if (!index)
        return backgroundMenu(inputs);
    // Folders come first in the grid's numbering, files after them; an index that is neither falls
    // through to no menu.
    if (const std::optional<QString> folder = rules.folderAt(*index))
        return folderMenu(bindings, *folder, inputs);
    if (const ImageRecord* record = rules.fileAt(*index))
        return fileMenu(rules, bindings, *record, inputs);
    return std::nullopt;
}

const ImageRecord* singleTarget(const GridRules& rules, const GridBindings& bindings)
{
    const QSet<QString> ids = GridRules::currentSelection(bindings);
    if (ids.isEmpty())
        return nullptr;
    // A set has no order, so the pick is definite only for a single id. The result points into the
    // rules' own list and must not be kept past the next GridRules::apply.
    const std::optional<int> index = rules.indexOfFile(*ids.cbegin());
    return index ? rules.fileAt(*index) : nullptr;
}

} // namespace GridMenus
