#pragma once

#include "Views/Common/ItemsAccessible.h"

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class ThumbnailGridView;

// The thumbnail grid as a screen reader reads it: a list of its folders and
// files, each a named item with its selected and focused states and its
// rectangle on screen, one column of rows as Qt's own lists are. Items are
// made when asked for and keep their identity (the folder or the file) when
// the list changes around them; one whose file leaves the list is forgotten.
class ThumbnailGridAccessible : public ItemsAccessible, public QAccessibleTableInterface {
public:
    explicit ThumbnailGridAccessible(ThumbnailGridView* grid);

    // Registers the factory; the grid calls it when it is made.
    static void install();

    // The grid's hooks. The selection and focus ones are called only while
    // Accessibility::isActive(); listChanged always (it forgets stale items).
    static void selectionChanged(ThumbnailGridView* grid, const std::vector<int>& selected,
                                 const std::vector<int>& deselected);
    static void selectionReplaced(ThumbnailGridView* grid, const std::vector<int>& before,
                                  const std::vector<int>& after);
    // The keyboard's item or the grid's focus may have changed.
    static void focusMoved(ThumbnailGridView* grid);
    // The keys landed on the grid: its item is told even when it was the
    // last one told (a popup in between need not have taken the focus).
    // False when there was no item to tell.
    static bool focusLanded(ThumbnailGridView* grid);
    static void listChanged(ThumbnailGridView* grid);
    // The grid shows again: a selection it changed out of sight is told.
    static void shown(ThumbnailGridView* grid);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface: a row per item, one column.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    class Item;

    ThumbnailGridView* grid() const;
    static ThumbnailGridAccessible* existing(const ThumbnailGridView* grid);
    QAccessibleInterface* item(int index) const;
    // Items are kept by "d:" or "f:" and the path.
    KeyedItem* makeItem(const QString& key) const override;
    // Unnamed by the window, the list is named by the folder it shows.
    std::optional<QString> defaultName() const override;
    // Forgets the items whose folder or file is no longer shown.
    void forgetStale();

    // The selection changed while the grid was out of sight.
    bool m_selectionUntold = false;

    // What the items read of the grid (the grid's friend is this class).
    static int count(const ThumbnailGridView* grid);
    static QString keyAt(const ThumbnailGridView* grid, int index);
    static std::optional<int> indexOfKey(const ThumbnailGridView* grid, const QString& key);
    static QString nameAt(const ThumbnailGridView* grid, int index);
    static bool isFolderAt(const ThumbnailGridView* grid, int index);
    static bool isSelectedAt(const ThumbnailGridView* grid, int index);
    // The keyboard's item, while the grid has the focus.
    static std::optional<int> focusedIndex(const ThumbnailGridView* grid);
    static QRect screenRect(const ThumbnailGridView* grid, int index);
    static bool isOnScreen(const ThumbnailGridView* grid, int index);
    static void activate(ThumbnailGridView* grid, int index);
    static void focusItem(ThumbnailGridView* grid, int index);
    static void toggle(ThumbnailGridView* grid, int index);
};
