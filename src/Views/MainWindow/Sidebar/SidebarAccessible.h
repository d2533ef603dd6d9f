#pragma once

#include "Views/Common/ItemsAccessible.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class SidebarView;

// The sidebar as a screen reader reads it: a tree of its rows (places,
// pinned folders, albums, "此电脑" and its volumes), each unfolded folder
// holding its subfolders, so an item's level is its depth in the tree. An
// item has a name, its selected, focused, expanded or collapsed states and
// its rectangle on screen, and keeps its identity (the row's key) when the
// lines change around it. The tree is built from the view's lines only
// while a reader asks for it.
class SidebarAccessible : public ItemsAccessible {
public:
    explicit SidebarAccessible(SidebarView* view);

    // Registers the factory; the sidebar calls it when it is made.
    static void install();

    // The sidebar's hooks: after it rebuilt its lines (always: it forgets
    // rows that are gone, and tells a listening reader what changed), and
    // when it gains or loses the focus (only while one listens).
    static void linesChanged(SidebarView* view);
    static void focusMoved(SidebarView* view);
    // The keys came (back) to the sidebar: its row is told again, though a
    // reader heard it before they left (for a menu). Then, on the next
    // turn, focusLanded() tells it unless told since; true when a row was.
    static void focusEntered(SidebarView* view);
    static bool focusLanded(SidebarView* view);

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    class Item;

    struct Node {
        QString key;
        int line = -1;
        int depth = 0;
        int parent = -1; // a node, or -1 under the tree itself
        std::vector<int> children;
    };
    struct Structure {
        std::vector<Node> nodes;
        std::vector<int> roots;
        QHash<QString, int> byKey;
        // The row the user is on: the first selected one, where a folder
        // shows in two sections. Selection changes rebuild the structure
        // (they reach the view's refresh), so it is read once per build.
        std::optional<int> firstSelected;
    };

    SidebarView* view() const;
    static SidebarAccessible* existing(const SidebarView* view);
    const Structure& structure() const;
    Structure build() const;
    QAccessibleInterface* item(int node) const;
    KeyedItem* makeItem(const QString& key) const override;
    std::optional<QString> defaultName() const override;
    std::optional<int> nodeOf(const QString& key) const;
    // The node under a screen point whose parent is `parent` (-1: the tree).
    QAccessibleInterface* childAtPoint(int parent, int x, int y) const;
    // Forgets the items of rows no longer shown; after a build.
    void forgetStale() const;
    QStringList selectedKeys() const;
    std::optional<QString> focusedKey() const;

    // What the items read of the view (the view's friend is this class).
    static QString nameOf(const SidebarView* view, int line);
    static QString descriptionOf(const SidebarView* view, int line);
    static bool isSelected(const SidebarView* view, int line);
    static bool hasDisclosure(const SidebarView* view, int line);
    static bool isExpanded(const SidebarView* view, int line);
    static QRect screenRect(const SidebarView* view, int line);
    static bool isOnScreen(const SidebarView* view, int line);
    static void activate(SidebarView* view, int line);
    static void toggle(SidebarView* view, int line);

    mutable std::optional<Structure> m_structure;
    QStringList m_reportedSelection;
};
