#pragma once

#include "App/Sidebar/SidebarRow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The sidebar's folder trees: which rows are expanded and what is known of
// each folder's subfolders. Listings arrive from the children loader; the
// tree only flattens what it knows, so drawing never touches the disk.
class SidebarTree {
public:
    struct Listing {
        enum class State { unknown, none, subfolders };
        State state = State::unknown;
        QStringList children; // paths, in the listing's order
        QStringList names;    // their rows' names, one line each
        double readAt = 0;
    };

    bool isExpanded(const QString& id) const { return m_expanded.contains(id); }
    // Ids stay when their parent collapses, so its subtree comes back as left.
    void toggle(const QString& id);
    const QSet<QString>& expanded() const { return m_expanded; }

    // What is known of `path`; unknown when it was never listed.
    Listing listing(const QString& path) const { return m_table.value(path); }
    // Records a listing; true when the subfolders differ from what was known
    // (a changed time alone is no change worth a new flattening). `names`,
    // when given, are childName() of each child, made off the main thread.
    bool setListing(const QString& path, const std::optional<QStringList>& children, double readAt,
                    const QStringList& names = {});

    // A subfolder row's name: the path's last component on one line.
    static QString childName(const QString& path);
    static QStringList childNames(const QStringList& paths);

    // The rows of one section, depth first: each root, then its expanded
    // subtree as far as it is known.
    QList<SidebarRow> flatten(const QList<SidebarRoot>& roots, const QString& group, int baseDepth) const;
    // The same, appended to `rows`; the paths of the expanded rows met, in
    // order, are appended to `expandedPaths` when given.
    void flattenInto(QList<SidebarRow>& rows, const QList<SidebarRoot>& roots, const QString& group, int baseDepth,
                     QStringList* expandedPaths = nullptr) const;

    // Whether a row offers a disclosure now. A collapsed root always does
    // (roots are not listed until opened); an expanded root keeps it while
    // its listing is unknown; any other row once it is known to have
    // subfolders.
    bool hasChildren(const SidebarRow& row) const;

    // The shown folder is this row's folder, both cleaned; never while an
    // album is shown (no folder).
    static bool isSelected(const QString& rowPath, const std::optional<QString>& currentFolder);

    // The roots of the pinned section: named by the last component, or the
    // whole path for the root of a volume.
    static QList<SidebarRoot> pinnedRoots(const QStringList& pinnedFolders);

    static QString rowId(const QString& group, const QString& path) { return SidebarRow{group, {}, {}, {}, path}.id(); }

private:
    void append(QList<SidebarRow>& rows, const QString& group, int baseDepth, const QString& name,
                const QString& symbol, LumvexTheme::Token tint, const QString& path, int depth, bool isRoot,
                QSet<QString>& onPath, QStringList* expandedPaths) const;

    QSet<QString> m_expanded;
    QHash<QString, int> m_expandedPaths; // in how many sections each is expanded
    QHash<QString, Listing> m_table;
};
