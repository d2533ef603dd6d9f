// The state object on a folder of many files: navigating to it (scan, known
// sizes, filter and sort) against the raw listing of FolderScanner, and one
// search keystroke over the whole list. Then the undo of a 10,000-file batch
// replacement and adding 10,000 files to an album, each against the same
// work in a plain loop, with the longest stall of the main thread meanwhile
// (the worst lateness of a 1 ms timer). Last, Ctrl+A and Delete on 10,000
// files and their undo, against the Trash and put back in a plain loop.
//   bench_state [count]     (default 100000)
#include "BenchStubs.h"
#include "App/State/AppState.h"
#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Services/FolderScanner.h"

#include "App/UndoManager.h"
#include "Platform/FreedesktopTrash.h"
#include "Services/FileOperations.h"
#include "Services/FolderScanner.h"
#include "Utilities/FolderBookmark.h"
#include "Utilities/ImageMetadata.h"

#include <QBuffer>
#include <QTimer>

#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs the event loop until `done()`, with a 1 ms timer; returns the
// elapsed and the worst lateness of the timer, in milliseconds.
struct Measured {
    double total = 0;
    double worstStall = 0;
};
Measured runUntil(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    double last = 0, worst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        worst = std::max(worst, now - last - 1);
        last = now;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    clock.start();
    tick.start(1);
    poll.start(1);
    start();
    worst = std::max(worst, clock.nsecsElapsed() / 1e6 - 1); // the call itself stalls too
    last = clock.nsecsElapsed() / 1e6;
    loop.exec();
    return {clock.nsecsElapsed() / 1e6, worst};
}

// Runs both, the reference first in even rounds, so neither always gets the
// colder caches.
void inOrderOf(int round, const std::function<void()>& reference, const std::function<void()>& measured)
{
    if (round % 2 == 0) {
        reference();
        measured();
    } else {
        measured();
        reference();
    }
}

// `count` small JPEGs in `folder`, each replaced by a batch output whose
// original went to the Trash.
QList<AppState::ReplacedFile> replacedBatch(const QString& folder, const QByteArray& jpeg, int count)
{
    QDir().mkpath(folder);
    QList<AppState::ReplacedFile> files;
    for (int i = 0; i < count; ++i) {
        const QString stem = folder + QStringLiteral("/IMG_%1").arg(i);
        QFile original(stem + QStringLiteral(".jpg"));
        original.open(QIODevice::WriteOnly);
        original.write(jpeg);
        original.close();
        const QString trashed = FileOperations::trashOrBackupToLocalTrash(original.fileName());
        QFile output(stem + QStringLiteral("-out.jpg"));
        output.open(QIODevice::WriteOnly);
        output.write(jpeg);
        output.close();
        files.append({original.fileName(), output.fileName(), trashed});
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QByteArray root = folder.toUtf8();
    for (int i = 0; i < count; ++i) {
        char name[512];
        snprintf(name, sizeof name, "%s/IMG_%d%s", root.constData(), (i * 7919) % count, i % 3 ? ".jpg" : ".HEIC");
        const int fd = ::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

    // Reference: the scanner alone, warmed up, best of five.
    FolderScanner::scanFiles(folder);
    double listing = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        FolderScanner::scanFiles(folder);
        listing = std::min(listing, t.nsecsElapsed() / 1e6);
    }

    BenchHome benchHome(dir.path());
    AppState::Dependencies deps = benchHome.dependencies();
    // Only the listing, filtering and sorting are measured here.
    deps.pixelSizeReader = [](const QString&) { return std::optional<QSize>(); };
    deps.imageRowWriter = [](const QList<ImageRecord>&) {};
    AppState state(deps);

    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    double navigate = 1e9;
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        QObject::connect(&state, &AppState::scanApplied, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        state.navigateTo(i % 2 ? empty : folder);
        loop.exec();
        if (i % 2 == 0)
            navigate = std::min(navigate, t.nsecsElapsed() / 1e6);
    }

    double keystroke = 1e9;
    const char* texts[] = {"IMG_1", "IMG_12", "img_1", "", "I"};
    for (const char* text : texts) {
        QElapsedTimer t;
        t.start();
        state.setSearchText(QString::fromLatin1(text));
        keystroke = std::min(keystroke, t.nsecsElapsed() / 1e6);
    }
    double fullSort = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        state.setSearchText(QString());
        fullSort = std::min(fullSort, t.nsecsElapsed() / 1e6);
    }

    // The pixel-size pass over 10,000 JPEGs (hard links to one 4000x3000
    // file, so the disk cache holds them): header reads only.
    const QString jpegs = dir.filePath(QStringLiteral("jpegs"));
    QDir().mkpath(jpegs);
    QImage source(4000, 3000, QImage::Format_RGB888);
    source.fill(Qt::darkCyan);
    const QString original = dir.filePath(QStringLiteral("original.jpg"));
    source.save(original, "JPEG", 85);
    const int jpegCount = 10000;
    for (int i = 0; i < jpegCount; ++i) {
        const QString link = jpegs + QStringLiteral("/P%1.jpg").arg(i);
        // A folder short of its files would time a smaller listing.
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(link).constData()) != 0) {
            std::perror(qPrintable(link));
            return 1;
        }
    }
    AppState::Dependencies passDeps = deps;
    passDeps.pixelSizeReader = [](const QString& path) { return ImageMetadata::pixelSizeOf(path); };
    AppState passState(passDeps);
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    QEventLoop passLoop;
    QObject::connect(&passState, &AppState::dimensionPassFinished, &passLoop, &QEventLoop::quit);
    QElapsedTimer passTimer;
    passTimer.start();
    passState.navigateTo(jpegs);
    passLoop.exec();
    const double passMs = passTimer.nsecsElapsed() / 1e6;
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    int sized = 0;
    for (const ImageRecord& r : passState.images())
        sized += r.width ? 1 : 0;

    // Batch undo and album additions over 10,000 small JPEGs, with the real
    // Trash of a temporary home.
    const int batchCount = 10000;
    const QString home = dir.filePath(QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    FileOperations::setTrash(std::make_shared<FreedesktopTrash>());
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage small(64, 48, QImage::Format_RGB888);
        small.fill(Qt::darkYellow);
        small.save(&buffer, "JPEG", 85);
    }
    // Two rounds in alternating order; the best time and the worst stall.
    double loopSwaps = 1e9;
    Measured batchUndo {1e9, 0};
    int back = 0;
    benchHome.settingsManager.setBulkConfirmThreshold(batchCount); // no question in the measured run
    for (int round = 0; round < 2; ++round) {
        const QString suffix = QString::number(round);
        const QList<AppState::ReplacedFile> plain =
            replacedBatch(dir.filePath(QStringLiteral("plain") + suffix), jpeg, batchCount);
        const QList<AppState::ReplacedFile> undone =
            replacedBatch(dir.filePath(QStringLiteral("undone") + suffix), jpeg, batchCount);
        auto reference = [&] {
            QElapsedTimer loopTimer;
            loopTimer.start();
            std::vector<DatabaseManager::PathMove> moves;
            for (const AppState::ReplacedFile& f : plain) {
                // The same checks and exchanges, one after another.
                if (!QFileInfo::exists(f.trashedOriginal) || !QFileInfo::exists(f.output))
                    continue;
                FileOperations::trashOrBackupToLocalTrash(f.output);
                FileOperations::restoreFromTrash(f.trashedOriginal, f.original);
                moves.push_back({f.output, f.original});
            }
            benchHome.database.updateAlbumPaths(moves);
            loopSwaps = std::min(loopSwaps, loopTimer.nsecsElapsed() / 1e6);
        };
        auto measured = [&] {
            UndoManager undo;
            AppState batchState(deps);
            batchState.setUndoManager(&undo);
            batchState.registerBatchReplaceUndo(undone);
            const Measured m = runUntil([&] { undo.undo(); }, [&] { return !batchState.isSwappingBatch(); });
            batchUndo = {std::min(batchUndo.total, m.total), std::max(batchUndo.worstStall, m.worstStall)};
            back = 0;
            for (const AppState::ReplacedFile& f : undone)
                back += QFileInfo::exists(f.original) ? 1 : 0;
        };
        inOrderOf(round, reference, measured);
    }

    // Album additions: the checks, bookmarks and one insert in a plain loop,
    // against addToAlbum until its status says it is done.
    const QString albumFolder = dir.filePath(QStringLiteral("album"));
    QDir().mkpath(albumFolder);
    QStringList albumFiles;
    for (int i = 0; i < batchCount; ++i) {
        albumFiles << albumFolder + QStringLiteral("/IMG_%1.jpg").arg(i);
        QFile f(albumFiles.last());
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    double loopAlbum = 1e9;
    Measured albumAdd {1e9, 0};
    for (int round = 0; round < 2; ++round) {
        const Album plainAlbum = benchHome.database.createAlbum(QStringLiteral("plain %1").arg(round));
        const Album stateAlbum = benchHome.database.createAlbum(QStringLiteral("state %1").arg(round));
        auto reference = [&] {
            QElapsedTimer albumTimer;
            albumTimer.start();
            std::vector<AlbumItem> items;
            const double now = FolderScanner::currentTime();
            for (const QString& path : std::as_const(albumFiles)) {
                const QFileInfo info(path);
                if (info.exists() && !info.isDir())
                    items.push_back(AlbumItem{*plainAlbum.id, path, FolderBookmark::create(path), now});
            }
            benchHome.database.insertAlbumItems(items);
            loopAlbum = std::min(loopAlbum, albumTimer.nsecsElapsed() / 1e6);
        };
        auto measured = [&] {
            AppState albumState(deps);
            const Measured m = runUntil([&] { albumState.addToAlbum(stateAlbum, albumFiles); }, [&] {
                return albumState.statusMessage() && albumState.statusMessage()->startsWith(QStringLiteral("已添加"));
            });
            albumAdd = {std::min(albumAdd.total, m.total), std::max(albumAdd.worstStall, m.worstStall)};
        };
        inOrderOf(round, reference, measured);
    }

    // Ctrl+A and Delete on 10,000 files, then Ctrl+Z: the state's trash and
    // its put back until done, against FileOperations' trash and put back of
    // the same files in a plain loop.
    struct TrashingPrompts : NoPrompts {
        bool confirmTrash(const QStringList&) override { return true; }
    } trashingPrompts;
    AppState::Dependencies trashDeps = deps;
    trashDeps.prompts = &trashingPrompts;
    const auto filledFolder = [&](const QString& name) {
        const QString at = dir.filePath(name);
        QDir().mkpath(at);
        QStringList files;
        for (int i = 0; i < batchCount; ++i) {
            files << at + QStringLiteral("/IMG_%1.jpg").arg(i);
            QFile f(files.last());
            f.open(QIODevice::WriteOnly);
            f.write(jpeg);
        }
        return files;
    };
    double loopTrash = 1e9, loopPutBack = 1e9;
    Measured trashRun {1e9, 0}, putBackRun {1e9, 0};
    int trashedByState = 0;
    for (int round = 0; round < 2; ++round) {
        const QStringList plainFiles = filledFolder(QStringLiteral("trash-plain%1").arg(round));
        const QStringList stateFiles = filledFolder(QStringLiteral("trash-state%1").arg(round));
        auto reference = [&] {
            QElapsedTimer t;
            t.start();
            const FileOperations::TrashResult result = FileOperations::trash(plainFiles);
            loopTrash = std::min(loopTrash, t.nsecsElapsed() / 1e6);
            t.restart();
            FileOperations::putBack(result.trashed);
            loopPutBack = std::min(loopPutBack, t.nsecsElapsed() / 1e6);
        };
        auto measured = [&] {
            UndoManager undo;
            AppState trashState(trashDeps);
            trashState.setUndoManager(&undo);
            QEventLoop loop;
            QObject::connect(&trashState, &AppState::scanApplied, &loop, &QEventLoop::quit);
            trashState.navigateTo(QFileInfo(stateFiles.first()).absolutePath());
            loop.exec();
            trashState.selectAll();
            const Measured gone = runUntil([&] { trashState.trashActiveTarget(); },
                                           [&] { return !trashState.isTrashing(); });
            trashedByState = int(std::count_if(stateFiles.cbegin(), stateFiles.cend(),
                                               [](const QString& f) { return !QFileInfo::exists(f); }));
            const Measured back = runUntil([&] { undo.undo(); }, [&] { return !trashState.isTrashing(); });
            trashRun = {std::min(trashRun.total, gone.total), std::max(trashRun.worstStall, gone.worstStall)};
            putBackRun = {std::min(putBackRun.total, back.total), std::max(putBackRun.worstStall, back.worstStall)};
            trashState.shutdown();
        };
        inOrderOf(round, reference, measured);
    }

    printf("files: %d\n", count);
    printf("scanFiles alone: %.1f ms\n", listing);
    printf("navigate to displayed list: %.1f ms (%.2fx the listing)\n", navigate, navigate / listing);
    printf("search keystroke (filter + sort): %.1f ms\n", keystroke);
    printf("clearing the search (all records sorted): %.1f ms\n", fullSort);
    printf("pixel-size pass, %d JPEGs: %.0f ms (%.0f files/s, %d sized), peak RSS %.1f MB -> %.1f MB\n", jpegCount,
           passMs, jpegCount / (passMs / 1000), sized, before.ru_maxrss / 1024.0, after.ru_maxrss / 1024.0);
    printf("undo of a %d-file batch replacement: %.0f ms against %.0f ms in a plain loop (%.2fx), %d put back; "
           "longest main-thread stall %.1f ms\n",
           batchCount, batchUndo.total, loopSwaps, batchUndo.total / loopSwaps, back, batchUndo.worstStall);
    printf("adding %d files to an album: %.0f ms against %.0f ms in a plain loop (%.2fx); longest main-thread stall "
           "%.1f ms\n",
           batchCount, albumAdd.total, loopAlbum, albumAdd.total / loopAlbum, albumAdd.worstStall);
    printf("trashing %d selected files: %.0f ms against %.0f ms in a plain loop (%.2fx), %d trashed; longest "
           "main-thread stall %.1f ms\n",
           batchCount, trashRun.total, loopTrash, trashRun.total / loopTrash, trashedByState, trashRun.worstStall);
    printf("putting them back (undo): %.0f ms against %.0f ms in a plain loop (%.2fx); longest main-thread stall "
           "%.1f ms\n",
           putBackRun.total, loopPutBack, putBackRun.total / loopPutBack, putBackRun.worstStall);
    return 0;
}
