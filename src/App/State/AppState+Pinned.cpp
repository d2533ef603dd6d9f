/*
 * Keeps the ordered list of pinned folders and opens them even after they have been moved or
 * renamed. The order lives in m_pinnedFolders, while m_pinnedBookmarks maps a standardized path to
 * bookmark data that can lead to the folder's new place. Edits change the list first, then emit
 * the change signal and call savePinnedFolders, which writes both and drops bookmarks whose pin is
 * gone. Disk checks run through m_probes, and their results are applied in callbacks that look at
 * the pins again, since these may have changed in the meantime.
 */
#include "App/State/AppState.h"

#include "Platform/PosixFile.h"
#include "Utilities/FileWork.h"
#include "Utilities/FolderBookmark.h"
#include "Utilities/Localization.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Works on the text of the path alone, so symbolic links are not resolved: "/a/b/../c/" becomes
// "/a/c", and a link and its target stay two different pins.
QString standardized(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// `key` must already be standardized; the stored entries are standardized here, so a differently
// spelled one still matches. Gives the first match, or -1.
qsizetype indexOfPinned(const QStringList& pinned, const QString& key)
{
    for (qsizetype i = 0; i < pinned.size(); ++i) {
        if (standardized(pinned[i]) == key)
            return i;
    }
    return -1;
}

} // namespace

bool AppState::isPinned(const QString& folder) const
{
    return indexOfPinned(m_pinnedFolders, standardized(folder)) >= 0;
}

// Must run after m_pinnedFolders has its new content: a bookmark whose key is not in the list at
// this moment is erased for good.
void AppState::savePinnedFolders()
{
    JsonSettingsFormat::setValue(*m_deps.settings, QStringLiteral("pinnedFolders"), m_pinnedFolders);
    QSet<QString> keys;
    for (const QString& f : std::as_const(m_pinnedFolders))
        keys.insert(standardized(f));
    // erase() already returns the next entry, so the iterator is advanced only when the entry is
    // kept.
    for (auto it = m_pinnedBookmarks.begin(); it != m_pinnedBookmarks.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = m_pinnedBookmarks.erase(it);
    }
    QVariantMap stored;
    for (auto it = m_pinnedBookmarks.cbegin(); it != m_pinnedBookmarks.cend(); ++it)
        stored.insert(it.key(), it.value());
    JsonSettingsFormat::setValue(*m_deps.settings, QStringLiteral("pinnedFolderBookmarks"), stored);
}

void AppState::pinFolder(const QString& folder)
{
    if (isPinned(folder))
        return;
    const QString key = standardized(folder);
    m_pinnedFolders.append(key);
    Q_EMIT pinnedFoldersChanged();
    // A bookmark left under this key would survive the save, now that the key is pinned, and would
    // make the callback below discard the fresh one.
    m_pinnedBookmarks.remove(key);
    savePinnedFolders();
    showStatus(Localization::format("已固定到快速访问：%@", QFileInfo(key).fileName()));
    // The bookmark reads the folder, which may lie on a mount that does not
    // answer: it is made on the probe worker and kept if the pin still is.
    // Dropped with the probes, it is made when the folder is next opened.
    m_probes->run(this, [key] { return FolderBookmark::create(key); },
                  [this, key](const std::optional<QByteArray>& bookmark) {
        // By now the folder may have been unpinned, or opening it may have stored a bookmark
        // first; that one is kept.
        if (!bookmark || indexOfPinned(m_pinnedFolders, key) < 0 || m_pinnedBookmarks.contains(key))
            return;
        m_pinnedBookmarks.insert(key, *bookmark);
        savePinnedFolders();
    });
}

void AppState::unpinFolder(const QString& folder)
{
    const QString key = standardized(folder);
    m_pinnedFolders.removeIf([&](const QString& f) { return standardized(f) == key; });
    Q_EMIT pinnedFoldersChanged();
    savePinnedFolders();
}

// Swaps two entries instead of shifting those between them. A target outside the list changes
// nothing.
void AppState::movePinnedFolderBy(const QString& folder, int offset)
{
    const qsizetype index = indexOfPinned(m_pinnedFolders, standardized(folder));
    if (index < 0)
        return;
    const qsizetype target = index + offset;
    if (target < 0 || target >= m_pinnedFolders.size())
        return;
    m_pinnedFolders.swapItemsAt(index, target);
    Q_EMIT pinnedFoldersChanged();
    savePinnedFolders();
}

// The moved folder takes the index the target had before the move. With A B C D, A onto C gives B
// C A D (after the target), and D onto B gives A D B C (before it).
void AppState::movePinnedFolderOnto(const QString& source, const QString& target)
{
    const QString sourceKey = standardized(source);
    const QString targetKey = standardized(target);
    if (sourceKey == targetKey)
        return;
    const qsizetype from = indexOfPinned(m_pinnedFolders, sourceKey);
    const qsizetype to = indexOfPinned(m_pinnedFolders, targetKey);
    if (from < 0 || to < 0)
        return;
    const QString moved = m_pinnedFolders.takeAt(from);
    // Taking the entry out shortened the list: moving A onto D above leaves three entries and `to`
    // at 3, which means the end.
    if (to >= m_pinnedFolders.size())
        m_pinnedFolders.append(moved);
    else
        m_pinnedFolders.insert(to, moved);
    Q_EMIT pinnedFoldersChanged();
    savePinnedFolders();
}

namespace {

// What opening a pinned folder needs from the disk.
struct PinnedProbe {
    bool isFolder = false;
    std::optional<QByteArray> bookmark;  // of the folder, made when none was stored
    std::optional<QString> resolved;     // where a stored bookmark leads now
    std::optional<QByteArray> resolvedBookmark;
};

} // namespace

void AppState::openPinnedFolder(const QString& folder)
{
    const QString key = standardized(folder);
    const std::optional<QByteArray> stored = m_pinnedBookmarks.contains(key)
        ? std::optional<QByteArray>(m_pinnedBookmarks.value(key))
        : std::nullopt;
    // The folder may lie on a mount that no longer answers: the checks run on
    // the probe worker, and navigating elsewhere abandons them.
    abandonProbes();
    // Shared with the delayed status message; the callback sets it to false once the probe has
    // answered.
    auto waiting = std::make_shared<bool>(true);
    m_probeWaiting = waiting;
    // Captures copies only, so the worker never touches the members.
    m_probes->run(this, [folder, key, stored] {
        PinnedProbe probe;
        probe.isFolder = PosixFile::isDirectory(folder);
        if (probe.isFolder) {
            if (!stored)
                probe.bookmark = FolderBookmark::create(key);
        } else if (stored) {
            probe.resolved = FolderBookmark::resolve(*stored);
            if (probe.resolved)
                probe.resolvedBookmark = FolderBookmark::create(standardized(*probe.resolved));
        }
        return probe;
    }, [this, folder, key, waiting](const PinnedProbe& probe) {
        *waiting = false;
        applyPinnedProbe(folder, key, probe.isFolder, probe.bookmark, probe.resolved, probe.resolvedBookmark);
    });
    showStatusAfterDelay(waiting, Localization::format("正在打开“%@”…", PosixFile::nameOf(key)));
}

void AppState::applyPinnedProbe(const QString& folder, const QString& key, bool isFolder,
                                const std::optional<QByteArray>& bookmark, const std::optional<QString>& resolved,
                                const std::optional<QByteArray>& resolvedBookmark)
{
    if (isFolder) {
        // A bookmark is stored only while the folder is still pinned and has none.
        if (!m_pinnedBookmarks.contains(key) && bookmark && indexOfPinned(m_pinnedFolders, key) >= 0) {
            m_pinnedBookmarks.insert(key, *bookmark);
            savePinnedFolders();
        }
        navigateTo(folder);
        return;
    }

    const qsizetype index = indexOfPinned(m_pinnedFolders, key);
    if (!resolved || index < 0 || !m_pinnedBookmarks.contains(key)) {
        showStatus(Localization::format("找不到文件夹：%@（可能已被删除、移到废纸篓，或所在磁盘未连接；可右键取消固定）", folder));
        return;
    }

    const QString found = standardized(*resolved);
    const QByteArray oldBookmark = m_pinnedBookmarks.value(key);
    // The new place may have a pin of its own: the old entry then goes, as renaming it would list
    // the folder twice.
    if (isPinned(found)) {
        m_pinnedFolders.removeAt(index);
    } else {
        m_pinnedFolders[index] = found;
        // Without a new bookmark the old one, which did lead here, moves to the new key. The entry
        // under the old key is dropped by the save below.
        m_pinnedBookmarks.insert(found, resolvedBookmark.value_or(oldBookmark));
    }
    Q_EMIT pinnedFoldersChanged();
    savePinnedFolders();
    navigateTo(found);
    showStatus(Localization::format("“%@”已改名或移动到 %@，快速访问已更新", QFileInfo(key).fileName(), found));
}
