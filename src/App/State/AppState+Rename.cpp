/*
 * Renames files and creates folders as undoable steps. A prompt yields text that is trimmed and
 * checked; then a perform method changes the disk, registers its inverse with the undo manager,
 * and brings the database or the listing into line. A rename undoes itself by running again with
 * the names swapped, while a created folder is undone through the Trash and redone by creating it
 * again. A renamed file is patched into the current listing in place; a new folder causes a
 * reload.
 */
#include "App/State/AppState.h"

#include "App/Texts/AlertTexts.h"
#include "App/Texts/StepStatusTexts.h"
#include "App/AppPrompts.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Services/FolderScanner.h"
#include "Utilities/Localization.h"

#include <QDir>

namespace {

// Spaces and tabs at both ends; a line break stays part of the name.
QString trimmedName(const QString& text)
{
    // The tab is named separately because Unicode files it under control characters; the space
    // category also takes in no-break and ideographic spaces.
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For text made of blanks alone begin reaches end, the second loop does not run and the result
    // is empty, which callers treat as nothing entered.
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool hasSeparator(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':'));
}

std::optional<QString> extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The name needs something on both sides of its last dot: "a.tar.GZ" gives "gz", while
    // ".profile", "README" and "photo." give nothing.
    if (dot <= 0 || dot == name.size() - 1)
        return std::nullopt;
    return name.mid(dot + 1).toLower();
}

std::optional<QString> askName(AppPrompts& prompts, const AlertTexts::Alert& alert)
{
    return prompts.promptText(alert.title, alert.informative, alert.fieldText, alert.buttons.value(0),
                              alert.fieldSelection);
}

} // namespace

void AppState::promptRename(const QString& id)
{
    const QHash<QString, qsizetype>& rowOfPath = imageRowOfPath();
    const auto found = rowOfPath.constFind(id);
    if (found == rowOfPath.constEnd())
        return;
    // Taken before the prompt opens, so the rename works on the record the user was asked about
    // even if the list changes meanwhile.
    const ImageRecord record = m_images.stored(*found);
    const std::optional<QString> answer = askName(*m_deps.prompts, AlertTexts::renamePrompt(record.filename));
    if (!answer)
        return;
    rename(record, trimmedName(*answer));
}

void AppState::rename(const ImageRecord& record, const QString& name)
{
    // An unchanged name ends here too, so it leaves no undo step and no status.
    if (name.isEmpty() || name == record.filename)
        return;
    if (hasSeparator(name)) {
        showStatus(Localization::text("文件名不能包含 / 或 :"));
        return;
    }
    performRename(record.path, name);
}

// Serves the first run, the undo and the redo alike. Renaming /p/a.jpg to b.jpg registers
// performRename(/p/b.jpg, a.jpg), and running that registers the way forward again.
void AppState::performRename(const QString& path, const QString& name)
{
    const QString oldName = PosixFile::nameOf(path);
    QString newPath;
    try {
        newPath = FileOperations::rename(path, name);
    } catch (const FileOperations::FileError& error) {
        showStatus(Localization::format("重命名失败：%@", error.errorDescription()));
        return;
    }
    // Registered after the disk rename has succeeded: a failed one has returned above and leaves
    // no step behind.
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, newPath, oldName] { performRename(newPath, oldName); });
        m_undoManager->setActionName(Localization::text("重命名"));
    }

    // The row moves in place so its export log stays with the file, also when
    // the file is no longer listed; album entries follow it.
    const DatabaseManager::PathMove move{path, newPath};
    writeRows([move](DatabaseManager& db) { db.updateAlbumPaths({move}); });
    const QHash<QString, qsizetype>& rowOfPath = imageRowOfPath();
    // An undo can run after another folder was opened, so the old path may be missing here; the
    // database is then still updated, in the branch below.
    const auto found = rowOfPath.constFind(path);
    if (found != rowOfPath.constEnd()) {
        ImageRecord updated = m_images.stored(*found);
        updated.path = newPath;
        updated.filename = name;
        // A name without an extension keeps the old format: "a.jpg" renamed to "a" stays "jpg".
        if (const std::optional<QString> format = extensionOf(name))
            updated.format = *format;
        // Noted before the list changes, while the viewer still holds the old path to compare
        // with.
        const bool viewerShowedIt = m_viewerImage && m_viewerImage->path == path;
        // This call can edit or drop the path lookup that found points into, so found must not be
        // read after it.
        replaceListed(*found, updated);
        applyFilterAndSort();
        setSelection({newPath});
        setFocusedID(newPath);
        if (viewerShowedIt)
            setViewerImage(updated);
        // The move comes first so that the upsert meets the row already under its new path. A file
        // renamed to an extension that is no image still has its row moved, but its record is not
        // written.
        writeRows([move, updated](DatabaseManager& db) {
            db.moveImageRows({move});
            if (FolderScanner::isImageExtension(updated.format))
                db.upsert(updated);
        });
    } else {
        writeRows([move](DatabaseManager& db) { db.moveImageRows({move}); });
    }

    // Run as an undo or redo, the status says which, and offers the other key.
    switch (m_undoManager ? m_undoManager->running().run : UndoManager::Run::None) {
    case UndoManager::Run::Undo:
        showStatus(Localization::format("已撤销“%@”：名称改回“%@”，Ctrl+Shift+Z 重做", m_undoManager->running().actionName,
                                        name));
        break;
    case UndoManager::Run::Redo:
        showStatus(Localization::format("已重做“%@”：已重命名为“%@”，Ctrl+Z 撤销", m_undoManager->running().actionName,
                                        name));
        break;
    case UndoManager::Run::None:
        showStatus(Localization::format("已重命名为 %@，Ctrl+Z 撤销", name));
        break;
    }
}

void AppState::promptNewFolder()
{
    if (!canAddToCurrentFolder())
        return;
    const QString folder = *m_currentFolder;
    // Just a suggestion for the text field; the name the user types goes to createFolder, and a
    // FileError from there becomes the status text.
    const QString proposed = PosixFile::nameOf(FileOperations::uniqueURL(folder, Localization::text("新建文件夹"), false));
    const std::optional<QString> answer = askName(*m_deps.prompts, AlertTexts::newFolderPrompt(folder, proposed));
    if (!answer)
        return;
    const QString name = trimmedName(*answer);
    if (name.isEmpty())
        return;
    if (hasSeparator(name)) {
        showStatus(Localization::text("文件夹名称不能包含 / 或 :"));
        return;
    }
    if (name.startsWith(QLatin1Char('.'))) {
        showStatus(Localization::text("文件夹名称不能以“.”开头（会变成隐藏文件夹）"));
        return;
    }
    performCreateFolder(folder, name);
}

// Also the redo of undoCreateFolder, which is why it takes the folder as an argument instead of
// reading the current one.
void AppState::performCreateFolder(const QString& folder, const QString& name)
{
    QString created;
    try {
        created = FileOperations::createFolder(folder, name);
    } catch (const FileOperations::FileError& error) {
        showStatus(Localization::format("新建文件夹失败：%@", error.errorDescription()));
        return;
    }
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, created] { undoCreateFolder(created); });
        m_undoManager->setActionName(Localization::text("新建文件夹"));
    }
    // A redo may run while another folder is open, and then there is nothing to reload. Cleaning
    // both paths makes "/a/b/" and "/a/b" equal.
    if (m_currentFolder && QDir::cleanPath(*m_currentFolder) == QDir::cleanPath(folder))
        reload();
    const UndoManager::RunContext run = m_undoManager ? m_undoManager->running() : UndoManager::RunContext{};
    showStatus(StepStatusTexts::after(run, Localization::format("已新建文件夹“%@”，Ctrl+Z 撤销", name)));
}

// A folder already gone, a declined question or a failed trashing ends the step without
// registering a redo; the redo is registered once the folder is in the Trash.
void AppState::undoCreateFolder(const QString& folder)
{
    if (!PosixFile::exists(folder))
        return;
    if (!m_deps.prompts->confirmTrash({folder}))
        return;
    const FileOperations::TrashResult result = FileOperations::trash({folder});
    if (!result.failed.empty()) {
        m_deps.prompts->reportTrashFailures(QList<FileOperations::Failure>(result.failed.cbegin(), result.failed.cend()));
        return;
    }
    const QString parent = PosixFile::parentOf(folder);
    const QString name = PosixFile::nameOf(folder);
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, parent, name] { performCreateFolder(parent, name); });
        m_undoManager->setActionName(Localization::text("新建文件夹"));
    }
    reload();
    showStatus(Localization::format("已撤销新建文件夹“%@”，Ctrl+Shift+Z 重做", name));
}

// Takes the index of a stored record, not a position in the listing. The new record may have
// another path, as after a rename, or the same one.
void AppState::replaceListed(qsizetype row, const ImageRecord& record)
{
    // The new record is stored after the others and takes the old one's
    // place in the listing; the lookups and the sorted rows are mended for
    // this one row instead of made again for the folder.
    const QString oldPath = m_images.stored(row).path;
    ImageRows images = m_images.withAdded(record);
    const qsizetype added = images.storedCount() - 1;
    QList<qsizetype> rows = images.rows();
    // With row 2 replaced and the new record stored as 3, a listing of 0, 2, 1 becomes 0, 3, 1, so
    // the order on screen does not change here.
    for (qsizetype& listed : rows) {
        if (listed == row)
            listed = added;
    }
    m_images = images.withRows(std::move(rows));

    if (m_imageRowOfPath) {
        // A path leads to one row, so the lookup cannot be patched when paths repeat or the new
        // path is already in it, as when a file keeps its path. It is dropped instead.
        if (m_imagesRepeatPaths || m_imageRowOfPath->contains(record.path)) {
            m_imageRowOfPath.reset();
        } else {
            m_imageRowOfPath->remove(oldPath);
            m_imageRowOfPath->insert(record.path, added);
        }
    }
    // The folded names are indexed by stored row. Appending is right just when they cover every
    // earlier record; a shorter list would put this name at the wrong index.
    if (m_foldedNames.size() == size_t(added))
        m_foldedNames.push_back(record.filename.toCaseFolded());
    if (m_sortedRows) {
        // The old row has to leave both lists before the new one is inserted, or the file would be
        // sorted in twice.
        m_sortedRows->rows.removeOne(row);
        m_sortedRows->lastPicked.removeOne(row);
    }
    insertSortedRow(added);
    publishImages(m_images, false);
}
