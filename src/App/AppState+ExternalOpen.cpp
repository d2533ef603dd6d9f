/*
 * Opens files or a folder handed over from outside the window, in two steps. The first picks the
 * folder to show, remembers the files wanted there and starts loading. The second must run once
 * the lists are filled: it matches the remembered paths with the shown records, opens the viewer
 * or sets the focus, and selects the files. Both steps compare resolved paths, so a symbolic link
 * and its target match.
 */
#include "App/AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace {

// Symbolic links resolved and ".." folded, so that one file opened under two
// spellings matches itself.
QString resolved(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist; the cleaned spelling is used
    // then.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString resolvedParent(const QString& path)
{
    // Only the parent is resolved. For a link /a/x that points to /b/y this gives /a, the folder
    // where the link is listed, not /b.
    return resolved(QFileInfo(QDir::cleanPath(path)).path());
}

} // namespace

void AppState::openExternally(const QStringList& paths)
{
    QStringList kept;
    for (const QString& p : paths) {
        if (!p.isEmpty() && QDir::isAbsolutePath(p) && QFileInfo::exists(p))
            kept.append(p);
    }
    if (kept.isEmpty())
        return;

    setCompareImages(std::nullopt);

    // The first item decides the folder; files of the batch that lie elsewhere are dropped.
    const QString first = kept.first();
    QString target;
    if (QFileInfo(first).isDir()) {
        // A folder opens as it is; the other items of the batch are ignored.
        target = QDir::cleanPath(first);
        m_pendingExternalOpen.reset();
    } else {
        target = resolvedParent(first);
        QStringList pending;
        for (const QString& p : std::as_const(kept)) {
            if (resolvedParent(p) == target)
                pending.append(resolved(p));
        }
        m_pendingExternalOpen = pending;
    }
    qInfo().noquote() << QStringLiteral("Lumvex 外部打开：进入文件夹 %1，待选中 %2 项")
                             .arg(target)
                             .arg(m_pendingExternalOpen ? m_pendingExternalOpen->size() : 0);

    // The same folder reached through a link counts as the current one and is not navigated to
    // again.
    if (!m_currentFolder || resolved(*m_currentFolder) != resolved(target)) {
        navigateTo(target);
    } else if (m_currentAlbum) {
        setFolder(target);
    } else {
        // The wanted files are looked up in the displayed list, where a search filter could hide
        // them.
        setSearchText(QString());
        setViewerImage(std::nullopt);
        reload();
    }
}

void AppState::consumePendingExternalOpen()
{
    if (!m_pendingExternalOpen)
        return;
    // Cleared before use, so that a later reload does not select the files again.
    const QStringList pending = *std::exchange(m_pendingExternalOpen, std::nullopt);
    const QSet<QString> wanted(pending.cbegin(), pending.cend());

    QHash<QString, ImageRecord> byPath;
    for (const ImageRecord& r : std::as_const(m_displayedImages)) {
        const QString key = resolved(r.path);
        // If two shown records resolve to the same file, the first one stands for both.
        if (wanted.contains(key) && !byPath.contains(key))
            byPath.insert(key, r);
    }
    QSet<QString> folders;
    for (const QString& f : std::as_const(m_subfolders)) {
        if (wanted.contains(resolved(f)))
            folders.insert(f);
    }
    if (byPath.isEmpty()) {
        qInfo().noquote() << QStringLiteral("Lumvex 外部打开：扫描结果里找不到 %1").arg(pending.join(QStringLiteral(", ")));
        return;
    }

    // In the order the files were opened, not the display order.
    QList<ImageRecord> ordered;
    QSet<QString> taken;
    // A file opened twice in one batch is taken once.
    for (const QString& p : pending) {
        auto it = byPath.constFind(p);
        if (it != byPath.constEnd() && !taken.contains(p)) {
            taken.insert(p);
            ordered.append(*it);
        }
    }
    auto viewable = std::find_if(ordered.cbegin(), ordered.cend(), isViewerItem);
    if (viewable != ordered.cend())
        openViewer(*viewable, std::nullopt);
    else
        setFocusedID(ordered.first().path);

    QSet<QString> selection;
    for (const ImageRecord& r : std::as_const(ordered))
        selection.insert(r.path);
    // Set after the viewer or the focus, so that the whole batch ends up selected whatever those
    // steps select.
    setSelection(selection);
    setSelectedFolders(folders);

    qInfo().noquote() << QStringLiteral("Lumvex 外部打开：选中 %1 个文件、%2 个文件夹，查看器：%3，可翻页 %4 项")
                             .arg(m_selection.size())
                             .arg(m_selectedFolders.size())
                             .arg(m_viewerImage ? m_viewerImage->filename : QStringLiteral("（未进入）"))
                             .arg(viewerItems().size());
}
