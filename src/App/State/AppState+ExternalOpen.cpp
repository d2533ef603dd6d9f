#include "App/State/AppState.h"

#include "App/State/UnopenedItems.h"
#include "Platform/PosixFile.h"
#include "Services/FolderScanner.h"
#include "Utilities/FileWork.h"
#include "Utilities/Localization.h"
#include "Utilities/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links resolved and ".." folded, so that one file opened under two
// spellings matches itself.
QString resolved(const QString& path)
{
    PosixFile::probe(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString resolvedParent(const QString& path)
{
    return resolved(QFileInfo(QDir::cleanPath(path)).path());
}

} // namespace

namespace {

// The deepest folder above `path` that can be looked at: the one that keeps
// this user from `path` when looking at `path` itself is refused.
QString blockingFolder(const QString& path)
{
    QString folder = QFileInfo(QDir::cleanPath(path)).path();
    struct stat st;
    while (folder != QLatin1String("/") && PosixFile::statPath(folder, &st) == EACCES)
        folder = QFileInfo(folder).path();
    return folder;
}

// What opening items from outside needs from the disk.
struct ExternalProbe {
    QStringList kept;   // the items that exist
    UnopenedItems::Items unopened; // the items that do not, or may not be read
    QString target;     // the folder to show
    std::optional<QStringList> pending; // the items to select there
    QHash<QString, QString> spellings;  // how each appears in the target's listing → resolved
    bool targetShown = false; // the folder shown when asked is the target
};

ExternalProbe probeExternalOpen(const QStringList& paths, const std::optional<QString>& shown)
{
    ExternalProbe probe;
    // In the order given, the folder each item that does not open names.
    QStringList fallbacks;
    for (const QString& p : paths) {
        struct stat st;
        if (p.isEmpty() || !QDir::isAbsolutePath(p))
            continue;
        if (const int error = PosixFile::statPath(p, &st); error != 0) {
            if (error == EACCES) {
                // A folder on the way may not be opened: the item may well
                // be there. That folder shows, with its lock page.
                const QString folder = resolved(blockingFolder(p));
                probe.unopened.hidden.append({p, folder});
                fallbacks << folder;
            } else {
                // A file that is gone still names its folder: that folder
                // opens when it is there.
                probe.unopened.missing.append(p);
                fallbacks << QFileInfo(QDir::cleanPath(p)).path();
            }
            continue;
        }
        probe.kept.append(p);
        // A folder must be listable too; a file that cannot be read still
        // opens its folder, where it shows why it cannot be seen.
        const bool folder = S_ISDIR(st.st_mode);
        if (::access(QFile::encodeName(p).constData(), folder ? R_OK | X_OK : R_OK) != 0 && errno == EACCES)
            (folder ? probe.unopened.lockedFolders : probe.unopened.unreadable).append(p);
    }
    if (probe.kept.isEmpty()) {
        for (const QString& folder : std::as_const(fallbacks)) {
            if (PosixFile::isDirectory(folder)) {
                probe.target = resolved(folder);
                break;
            }
        }
        probe.targetShown = !probe.target.isEmpty() && shown && resolved(*shown) == probe.target;
        return probe;
    }
    const QString first = probe.kept.first();
    if (PosixFile::isDirectory(first)) {
        // A folder opens as it is; the other items of the batch are ignored.
        probe.target = QDir::cleanPath(first);
    } else {
        probe.target = resolvedParent(first);
        QStringList pending;
        for (const QString& p : std::as_const(probe.kept)) {
            if (resolvedParent(p) == probe.target) {
                pending.append(resolved(p));
                probe.spellings.insert(QDir::cleanPath(probe.target + QLatin1Char('/') + PosixFile::nameOf(p)),
                                       pending.last());
            }
        }
        probe.pending = pending;
    }
    probe.targetShown = shown && resolved(*shown) == resolved(probe.target);
    return probe;
}

} // namespace

void AppState::openExternally(const QStringList& paths)
{
    // The items may lie on a mount that no longer answers: they are checked
    // on the probe worker, and the user's next move abandons the check.
    abandonProbes();
    showFolderAhead(paths);
    showVideoAhead(paths);
    // A new batch: what the person did with the last one's viewer is past.
    m_viewerAheadLeft = false;
    auto waiting = std::make_shared<bool>(true);
    m_probeWaiting = waiting;
    m_externalOpenWaiting = waiting;
    // A folder named ahead of its check is not one shown already.
    const std::optional<QString> shown = m_folderAhead ? std::nullopt : m_currentFolder;
    m_probes->run(this, [paths, shown] { return probeExternalOpen(paths, shown); },
                  [this, waiting, shown](const ExternalProbe& probe) {
                      *waiting = false;
                      m_pendingExternalSpellings = probe.spellings;
                      UnopenedItems::remember(*this, probe.unopened);
                      applyExternalOpen(probe.target.isEmpty() ? std::nullopt : std::optional<QString>(probe.target),
                                        probe.pending, probe.targetShown && m_currentFolder == shown);
                  });
    if (!paths.isEmpty())
        showStatusAfterDelay(waiting, Localization::format("正在打开“%@”…", PosixFile::nameOf(paths.first())));
}

void AppState::showVideoAhead(const QStringList& paths)
{
    // Named only: the file is checked with the others on the probe worker.
    const QString name = paths.size() == 1 ? PosixFile::nameOf(paths.first()) : QString();
    const QString format = FolderScanner::formatOf(name);
    if (name.isEmpty() || !QDir::isAbsolutePath(paths.first()) || !FolderScanner::isVideoExtension(format)) {
        if (m_viewerAhead)
            setViewerImage(std::nullopt);
        return;
    }
    if (m_viewerAhead == QDir::cleanPath(paths.first()))
        return;
    ImageRecord record;
    record.path = QDir::cleanPath(paths.first());
    record.filename = name;
    record.format = format;
    setCompareImages(std::nullopt);
    setViewerImage(record);
    m_viewerAhead = record.path;
}

void AppState::showFolderAhead(const QStringList& paths)
{
    if (paths.isEmpty() || !QDir::isAbsolutePath(paths.first()))
        return;
    // Named only: the checks run on the probe worker, as the path may lie on
    // a mount that no longer answers.
    const QString first = QDir::cleanPath(paths.first());
    const QString format = FolderScanner::formatOf(PosixFile::nameOf(first));
    const bool file = FolderScanner::isImageExtension(format) || FolderScanner::isVideoExtension(format);
    setFolderAhead(file ? QFileInfo(first).path() : first);
}

void AppState::applyExternalOpen(const std::optional<QString>& target, const std::optional<QStringList>& pending,
                                 bool targetShown)
{
    // A folder after all, or nothing to list it in: the video shown ahead goes.
    if (m_viewerAhead && (!target || !pending))
        setViewerImage(std::nullopt);
    if (!target) {
        // Nothing to open: the start-up folder comes back if it waited for
        // this, and is named when it does; a folder shown already stays.
        setFolderAhead(std::nullopt);
        if (m_currentFolder || m_currentAlbum)
            UnopenedItems::announce(*this, m_currentFolder);
        if (std::exchange(m_reopenAfterExternalOpen, false)) {
            showLastFolderAhead();
            reopenLastFolder();
        }
        return;
    }
    m_reopenAfterExternalOpen = false;
    UnopenedItems::announceWhenListed(*this);
    setCompareImages(std::nullopt);
    m_pendingExternalOpen = pending;
    qInfo().noquote() << QStringLiteral("Lumvex open from outside: entering folder %1, %2 to select")
                             .arg(*target, LogText::count(m_pendingExternalOpen ? m_pendingExternalOpen->size() : 0,
                                                          "item", "items"));

    if (!m_currentFolder || !targetShown) {
        navigateTo(*target);
    } else if (m_currentAlbum) {
        setFolder(*target);
    } else {
        // Asked for again: shown anew, from its top or at the files asked for.
        showPlaceAnew();
        setSearchText(QString());
        if (!m_viewerAhead)
            setViewerImage(std::nullopt);
        reload();
    }
}

void AppState::consumePendingExternalOpen()
{
    if (!m_pendingExternalOpen)
        return;
    const QStringList pending = *std::exchange(m_pendingExternalOpen, std::nullopt);
    // Listed: a video shown ahead is found among its neighbours or closed;
    // one the person closed meanwhile is only selected.
    const bool ahead = std::exchange(m_viewerAhead, std::nullopt).has_value();
    const bool left = std::exchange(m_viewerAheadLeft, false);
    // Matched by the names the items were opened under, resolved when they
    // were checked: no stat per listed item on the main thread.
    const QHash<QString, QString> spellings = std::exchange(m_pendingExternalSpellings, {});

    QHash<QString, ImageRecord> byPath;
    for (const ImageRecord& r : std::as_const(m_displayedImages)) {
        const auto key = spellings.constFind(r.path);
        if (key != spellings.cend() && !byPath.contains(*key))
            byPath.insert(*key, r);
    }
    QSet<QString> folders;
    for (const QString& f : std::as_const(m_subfolders)) {
        if (spellings.contains(QDir::cleanPath(f)))
            folders.insert(f);
    }
    if (byPath.isEmpty()) {
        qInfo().noquote() << QStringLiteral("Lumvex open from outside: not in the listing: %1").arg(pending.join(QStringLiteral(", ")));
        if (ahead)
            setViewerImage(std::nullopt);
        return;
    }

    // In the order the files were opened, not the display order.
    QList<ImageRecord> ordered;
    QSet<QString> taken;
    for (const QString& p : pending) {
        auto it = byPath.constFind(p);
        if (it != byPath.constEnd() && !taken.contains(p)) {
            taken.insert(p);
            ordered.append(*it);
        }
    }
    auto viewable = left ? ordered.cend() : std::find_if(ordered.cbegin(), ordered.cend(), isViewerItem);
    if (viewable != ordered.cend())
        openViewer(*viewable, std::nullopt);
    else if (ahead)
        setViewerImage(std::nullopt);
    if (viewable == ordered.cend())
        setFocusedID(ordered.first().path);

    QSet<QString> selection;
    for (const ImageRecord& r : std::as_const(ordered))
        selection.insert(r.path);
    setSelection(selection);
    setSelectedFolders(folders);

    qInfo().noquote() << QStringLiteral("Lumvex open from outside: selected %1 and %2, viewer: %3, %4 to page through")
                             .arg(LogText::count(m_selection.size(), "file", "files"),
                                  LogText::count(m_selectedFolders.size(), "folder", "folders"),
                                  m_viewerImage ? m_viewerImage->filename : QStringLiteral("(not opened)"),
                                  LogText::count(viewerItems().size(), "item", "items"));
}
