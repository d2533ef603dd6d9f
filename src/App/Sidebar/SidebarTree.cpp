/*
 * Keeps which rows are open and which subfolders are known, and turns both into a flat list of
 * rows. Opening a row and recording its listing are independent and may come in either order:
 * children appear once the row is expanded and its listing holds subfolders. Expansion is kept per
 * section and path, whereas a listing is kept per path and serves all sections. Flattening walks
 * depth first and changes neither.
 */
#include "App/Sidebar/SidebarTree.h"

#include "Utilities/DisplayName.h"

#include <QDir>

#include <algorithm>

void SidebarTree::toggle(const QString& id)
{
    // Groups hold no "|": the path follows the first one.
    const QString path = id.mid(id.indexOf(QLatin1Char('|')) + 1);
    // remove() tells whether the id was there, so one call both tests and collapses.
    if (m_expanded.remove(id)) {
        // A path open in two sections counts 2, and collapsing one leaves 1. At 0 the key itself
        // must go, because append() asks whether the path is present, not what its count is.
        if (--m_expandedPaths[path] <= 0)
            m_expandedPaths.remove(path);
    } else {
        m_expanded.insert(id);
        ++m_expandedPaths[path];
    }
}

bool SidebarTree::setListing(const QString& path, const std::optional<QStringList>& children, double readAt,
                             const QStringList& names)
{
    // A path not seen before starts as unknown, so its first listing is reported as a change even
    // when it has no subfolders.
    Listing& entry = m_table[path];
    entry.readAt = readAt;
    // No value and an empty list are both recorded as none.
    const Listing::State state = children && !children->isEmpty() ? Listing::State::subfolders : Listing::State::none;
    const QStringList list = state == Listing::State::subfolders ? *children : QStringList();
    if (entry.state == state && entry.children == list)
        return false;
    entry.state = state;
    entry.children = list;
    // append() reads names by the index of the child, so the two lists must have equal length. A
    // list of another length, such as the default empty one, is replaced by names made here.
    entry.names = names.size() == list.size() ? names : childNames(list);
    return true;
}

QString SidebarTree::childName(const QString& path)
{
    // Listed paths are clean already: the name is the last component.
    return DisplayName::oneLine(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

QStringList SidebarTree::childNames(const QStringList& paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString& p : paths)
        names.append(childName(p));
    return names;
}

QList<SidebarRow> SidebarTree::flatten(const QList<SidebarRoot>& roots, const QString& group, int baseDepth) const
{
    QList<SidebarRow> rows;
    flattenInto(rows, roots, group, baseDepth);
    return rows;
}

void SidebarTree::flattenInto(QList<SidebarRow>& rows, const QList<SidebarRoot>& roots, const QString& group,
                              int baseDepth, QStringList* expandedPaths) const
{
    // Holds the folders between a root and the current row. It is empty again after each root, so
    // roots do not block one another.
    QSet<QString> onPath;
    for (const SidebarRoot& root : roots)
        append(rows, group, baseDepth, root.name, root.symbol, root.tint, root.path, baseDepth, true, onPath,
               expandedPaths);
}

void SidebarTree::append(QList<SidebarRow>& rows, const QString& group, int baseDepth, const QString& name,
                         const QString& symbol, LumvexTheme::Token tint, const QString& path, int depth,
                         bool isRoot, QSet<QString>& onPath, QStringList* expandedPaths) const
{
    rows.append(SidebarRow{group, name, symbol, tint, path, depth, isRoot, baseDepth});
    // Most rows are no expanded folder in any section: known without
    // making their id.
    if (!m_expandedPaths.contains(path) || !m_expanded.contains(rowId(group, path)))
        return;
    // Noted before the listing is looked up, so an expanded folder that is not listed yet is
    // reported too.
    if (expandedPaths)
        expandedPaths->append(path);
    const auto it = m_table.constFind(path);
    if (it == m_table.constEnd() || it->state != Listing::State::subfolders)
        return;
    // Listings never follow links, but a bind mount can still show a folder
    // inside itself: never descend into a folder already on the path.
    if (onPath.contains(path))
        return;
    onPath.insert(path);
    // Grown geometrically: many expanded siblings must not copy the rows
    // once each.
    const qsizetype needed = rows.size() + it->children.size();
    // With 1,000 rows in a capacity of 1,000 and 10 children to come, this reserves 2,000 and not
    // 1,010.
    if (rows.capacity() < needed)
        rows.reserve(std::max(needed, 2 * rows.capacity()));
    // Children take the root's tint and an empty symbol. The recursion leaves m_table alone, so
    // the iterator stays valid throughout.
    for (qsizetype i = 0; i < it->children.size(); ++i) {
        append(rows, group, baseDepth, it->names[i], QString(), tint, it->children[i], depth + 1, false, onPath,
               expandedPaths);
    }
    // Taken off again on the way out: the set holds ancestors, not all folders visited, so the
    // same folder may still unfold elsewhere in the section.
    onPath.remove(path);
}

bool SidebarTree::hasChildren(const SidebarRow& row) const
{
    // A path that was never listed gives a default Listing, whose state is unknown.
    const Listing::State state = m_table.value(row.path).state;
    if (row.isRoot)
        return !m_expanded.contains(row.id()) || state != Listing::State::none;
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
        // "/mnt/usb/Photos" gives "Photos". "/" and paths ending in a slash give an empty part,
        // and the whole path is used.
        QString name = folder.section(QLatin1Char('/'), -1);
        if (name.isEmpty() || name == QLatin1String("/"))
            name = folder;
        roots.append({DisplayName::oneLine(name), QString(), LumvexTheme::Token::textSecondary, folder});
    }
    return roots;
}
