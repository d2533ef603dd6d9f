/*
 * Holds the steps shared by tests that change files: making a state that already shows a folder or
 * an album, running an undo, redo or trashing until it has settled, and reading back the disk, the
 * Trash and the database. The states made here are all attached to the same `undo`, so undoAndWait
 * and redoAndWait must be given the state whose steps are on it.
 */
#pragma once

#include "App/State/AppStateTestSupport.h"
#include "TempHome.h"

#include "App/UndoManager.h"
#include "Services/FileOperations.h"
#include "Services/FolderScanner.h"

#include <QFile>

#include <sys/stat.h>

// The state object over real files, with the real Trash under a temporary
// XDG data home and an undo manager.
class FilesFixture : public TrashHomeFixture {
protected:
    QString trashFiles() const { return home->trashFiles(); }
    QString trashInfo() const { return home->trashInfo(); }
    QStringList trashed() const { return home->trashedNames(); }
    void emptyTrash() const
    {
        // Files and info records go together, along with the two directories themselves.
        QDir(trashFiles()).removeRecursively();
        QDir(trashInfo()).removeRecursively();
    }

    std::unique_ptr<AppState> stateIn(const QString& folder)
    {
        auto state = std::make_unique<AppState>(dependencies());
        navigateAndWait(*state, folder);
        state->setUndoManager(&undo);
        return state;
    }

    std::unique_ptr<AppState> stateShowing(const Album& album)
    {
        auto state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
        // Opening the album only starts the loading; without the wait after it a test could read
        // an incomplete list.
        state->openAlbum(album);
        waitForScan(*state);
        return state;
    }
    // The paths shown, sorted.
    static QStringList shownPaths(const AppState& state)
    {
        QStringList out;
        for (const ImageRecord& r : state.displayedImages())
            out << r.path;
        // Sorted by path, so comparisons do not depend on the state's own sort order.
        out.sort();
        return out;
    }

    void write(const QString& file, const QByteArray& bytes) const { TestSupport::writeFile(file, bytes); }
    static QByteArray read(const QString& file) { return TestSupport::readFile(file); }
    static bool exists(const QString& p) { return TestSupport::entryExists(p); }

    // Undo or redo whose result needs file work and the folder scanned again.
    void undoAndWait(AppState& state)
    {
        undo.undo();
        waitForFileWork(state);
    }
    void redoAndWait(AppState& state)
    {
        undo.redo();
        waitForFileWork(state);
    }
    void trashAndWait(AppState& state, const QSet<QString>& ids)
    {
        state.trash(ids);
        waitForFileWork(state);
    }
    static void waitForFileWork(AppState& state)
    {
        // File work is awaited before the scan, because its end may be what starts the scan. On a
        // timeout the assertion leaves only this helper: the failure is recorded, the scan is not
        // awaited and the calling test runs on.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return !state.isSwappingBatch() && !state.isTransferring() && !state.isTrashing(); }));
        waitForScan(state);
    }

    // The stored row of `file` and the number of its export records.
    std::optional<qint64> rowID(const QString& file)
    {
        // Gives nullopt when the file has no row.
        return database->read([&](SqliteConnection& db) -> std::optional<qint64> {
            const auto v = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ?"), {file});
            return v ? std::optional<qint64>(v->toLongLong()) : std::nullopt;
        });
    }
    int exportCount(qint64 id)
    {
        return database->read([&](SqliteConnection& db) {
            // COUNT(*) yields a row even when nothing matches, so there is a value to dereference
            // and the result is then 0.
            return db.fetchValue(QStringLiteral("SELECT COUNT(*) FROM export_records WHERE image_id = ?"), {id})->toInt();
        });
    }
    qint64 storeWithExport(const QString& file)
    {
        // `file` must exist, as its record is made from disk. The export's target is only named in
        // the database, not written.
        const ImageRecord row = database->upsert(*FolderScanner::recordFor(file));
        database->insertExportRecords({{file, file + QStringLiteral(".out.jpg")}}, QStringLiteral("crop"),
                                      QStringLiteral("copy"), std::nullopt);
        return *row.recordID;
    }
    QStringList albumPaths(qint64 albumID)
    {
        QStringList out;
        for (const AlbumItem& item : database->albumItems(albumID))
            out << item.path;
        out.sort();
        return out;
    }
    static QSet<QString> ids(std::initializer_list<QString> paths) { return QSet<QString>(paths); }
};
