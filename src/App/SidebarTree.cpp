/*
 * Holds the expanded row ids and the known listings, and builds a section's rows from them on
 * request. A folder contributes child rows when its id is expanded and its listing has subfolders,
 * whichever of the two came first. Names of child rows are made during the walk, and the listings
 * keep paths alone. An id covers one section, while a listing is shared by all sections that show
 * the path.
 */
#include "App/SidebarTree.h"

#include "Utilities/DisplayName.h"

#include <QDir>

void SidebarTree::toggle(const QString& id)
{
    // remove() returns false when the id was not expanded, and that is the case in which it is
    // added.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
}

bool SidebarTree::setListing(const QString& path, const std::optional<QStringList>& children, double readAt)
{
    Listing& entry = m_table[path];
    // A missing value and an empty list both count as none, so a first listing is a change from
    // unknown either way.
    const Listing::State state = children && !children->isEmpty() ? Listing::State::subfolders : Listing::State::none;
    const QStringList list = state == Listing::State::subfolders ? *children : QStringList();
    // Must be worked out before the entry is overwritten below.
    const bool changed = entry.state != state || entry.children != list;
    entry.state = state;
    entry.children = list;
    entry.readAt = readAt;
    return changed;
}

QList<SidebarRow> SidebarTree::flatten(const QList<SidebarRoot>& roots, const QString& group, int baseDepth) const
{
    QList<SidebarRow> rows;
    QSet<QString> onPath;
    for (const SidebarRoot& root : roots)
        append(rows, group, baseDepth, root.name, root.symbol, root.tint, root.path, baseDepth, true, onPath);
    return rows;
}

void SidebarTree::append(QList<SidebarRow>& rows, const QString& group, int baseDepth, const QString& name,
                         const QString& symbol, LumvexTheme::Token tint, const QString& path, int depth,
                         bool isRoot, QSet<QString>& onPath) const
{
    const QString id = rowId(group, path);
    rows.append(SidebarRow{id, group, name, symbol, tint, path, depth, isRoot, baseDepth});
    // The row is already in the list, so a collapsed folder still shows without its subtree.
    if (!m_expanded.contains(id))
        return;
    const auto it = m_table.constFind(path);
    // An expanded folder without a known listing also ends here; its children appear in a
    // flattening made after setListing().
    if (it == m_table.constEnd() || it->state != Listing::State::subfolders)
        return;
    // Listings never follow links, but a bind mount can still show a folder
    // inside itself: never descend into a folder already on the path.
    if (onPath.contains(path))
        return;
    onPath.insert(path);
    rows.reserve(rows.size() + it->children.size());
    for (const QString& child : it->children) {
        // Listed paths are clean already: the name is the last component.
        const QString name = DisplayName::oneLine(child.mid(child.lastIndexOf(QLatin1Char('/')) + 1));
        // The child takes its parent's tint and an empty symbol, and sits one level deeper.
        append(rows, group, baseDepth, name, QString(), tint, child, depth + 1, false, onPath);
    }
    // The set holds ancestors alone, so a folder that has been left can unfold again in another
    // branch.
    onPath.remove(path);
}

bool SidebarTree::hasChildren(const SidebarRow& row) const
{
    const Listing::State state = m_table.value(row.path).state;
    // A root at first offers a disclosure, and loses it when it is expanded and its listing turns
    // out to be none. Collapsing it brings the disclosure back.
    if (row.isRoot)
        return !m_expanded.contains(row.id) || state != Listing::State::none;
    return state == Listing::State::subfolders;
}

bool SidebarTree::isSelected(const QString& rowPath, const std::optional<QString>& currentFolder)
{
    if (!currentFolder)
        return false;
    return QDir::cleanPath(rowPath) == QDir::cleanPath(*currentFolder);
}

QList<SidebarRoot> SidebarTree::pinnedRoots(const QStringList& pinnedFolders)
{
    QList<SidebarRoot> roots;
    for (const QString& folder : pinnedFolders) {
        QString name = folder.section(QLatin1Char('/'), -1);
        // "/home/ann/Trips" is named "Trips"; "/" has nothing after its last slash and keeps the
        // whole path.
        if (name.isEmpty() || name == QLatin1String("/"))
            name = folder;
        roots.append({DisplayName::oneLine(name), QString(), LumvexTheme::Token::textSecondary, folder});
    }
    return roots;
}
