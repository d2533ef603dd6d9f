/*
 * Gives tests an application state working on real files, with trash, undo and database within
 * reach. SetUp points the home and data directories into the test's temporary folder before it
 * makes the trash, so trashed files land where trashFiles() and trashInfo() look. Tests usually
 * get a state from stateIn(), act on it, and then check the disk, the trash or the database with
 * the helpers here.
 */
#pragma once

#include "AppStateTestSupport.h"

#include "App/UndoManager.h"
#include "Platform/FreedesktopTrash.h"
#include "Services/FileOperations.h"
#include "Services/FolderScanner.h"

#include <QFile>

#include <sys/stat.h>

// The state object over real files, with the real Trash under a temporary
// XDG data home and an undo manager.
class FilesFixture : public AppStateFixture {
protected:
    // States made by stateIn() hold a pointer to this one manager, so they must not outlive the
    // fixture.
    UndoManager undo;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("home")));
        // Both variables are set before the trash object is made, so it finds the temporary home
        // whenever it reads them.
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/.local/share")).toUtf8());
        FileOperations::setTrash(std::make_shared<FreedesktopTrash>());
    }
    // The trash is set through a static function and would otherwise stay in place for the tests
    // that follow.
    void TearDown() override { FileOperations::setTrash(nullptr); }

    QString trashFiles() const { return path(QStringLiteral("home/.local/share/Trash/files")); }
    QString trashInfo() const { return path(QStringLiteral("home/.local/share/Trash/info")); }
    // Hidden names are left out, as the filter lacks QDir::Hidden: a trashed .a.jpg would not be
    // listed.
    QStringList trashed() const { return QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    void emptyTrash() const
    {
        // A trashed item is a file plus an info record under the other folder; both go, so neither
        // half is left without its partner.
        QDir(trashFiles()).removeRecursively();
        QDir(trashInfo()).removeRecursively();
    }

    std::unique_ptr<AppState> stateIn(const QString& folder)
    {
        auto state = std::make_unique<AppState>(dependencies());
        // The folder is scanned before the undo manager is attached, so the test starts with a
        // loaded state.
        navigateAndWait(*state, folder);
        state->setUndoManager(&undo);
        return state;
    }

    void write(const QString& file, const QByteArray& bytes) const { TestSupport::writeFile(file, bytes); }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from an empty one, which reads as no
        // bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static bool exists(const QString& p)
    {
        struct stat st;
        // lstat does not follow links, so a symbolic link counts as existing even when its target
        // is gone.
        return ::lstat(p.toUtf8().constData(), &st) == 0;
    }

    // Undo or redo whose result needs the folder scanned again.
    void undoAndWait(AppState& state)
    {
        undo.undo();
        waitForScan(state);
    }
    void redoAndWait(AppState& state)
    {
        undo.redo();
        waitForScan(state);
    }

    // The stored row of `file` and the number of its export records.
    std::optional<qint64> rowID(const QString& file)
    {
        return database->read([&](SqliteConnection& db) -> std::optional<qint64> {
            const auto v = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ?"), {file});
            return v ? std::optional<qint64>(v->toLongLong()) : std::nullopt;
        });
    }
    int exportCount(qint64 id)
    {
        return database->read([&](SqliteConnection& db) {
            // COUNT(*) yields a row even when nothing matches, so the value can be dereferenced
            // and an unknown id gives 0.
            return db.fetchValue(QStringLiteral("SELECT COUNT(*) FROM export_records WHERE image_id = ?"), {id})->toInt();
        });
    }
    qint64 storeWithExport(const QString& file)
    {
        // The file must be one that recordFor() accepts, since its result is dereferenced
        // unchecked. The image row is stored first because the export record names the image only
        // by its path.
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
        // Sorting lets a test compare the paths without depending on the album's own order.
        out.sort();
        return out;
    }
    static QSet<QString> ids(std::initializer_list<QString> paths) { return QSet<QString>(paths); }
};
