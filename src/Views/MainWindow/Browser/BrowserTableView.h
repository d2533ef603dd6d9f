#pragma once

#include "App/Browser/DropRules.h"
#include "App/Browser/TypeSelectBuffer.h"
#include "Views/MainWindow/Browser/BrowserCallbacks.h"

#include <QFutureWatcher>
#include <QPoint>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class BrowserRowsModel;
class QMimeData;
class QMenu;

// The table both list presentations draw in: the plain list (one column,
// no header, 40 px rows) and the details table. It turns mouse, keys, drags
// and drops into the browser callbacks and writes the selection back only
// on a user action.
class BrowserTableView : public QTableView {
    Q_OBJECT
public:
    explicit BrowserTableView(BrowserRowsModel* rows, QWidget* parent = nullptr);

    void setCallbacks(BrowserCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    const BrowserCallbacks& callbacks() const { return m_callbacks; }
    void setInputs(const BrowserInputs& inputs) { m_inputs = inputs; }
    const BrowserInputs& inputs() const { return m_inputs; }

    // Puts the inputs' selection into the table without writing it back. A
    // selection the table did not make (type-to-select, a rename, a reset)
    // also moves the current row onto it, so the arrow keys start there.
    void applySelection();
    // Scrolls a type-to-select result into view once the state has answered.
    void scrollToSingleSelection(QAbstractItemView::ScrollHint hint);

    // The table's selection as ids, read as row ranges.
    QSet<QString> selectedIds() const;

    // What a drag out hands to the system; tests replace it.
    using DragStarter = std::function<void(QMimeData* data, const QPixmap& pixmap)>;
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }

    // The folder row lit under a drag, -1 for none.
    int litRow() const { return m_litRow; }

    // The context menu for the rows `ids`, built as the user would open it.
    QMenu* buildContextMenu(const QSet<QString>& ids, QWidget* parent);

    void performKeyCommand(const BrowserKeyCommand& command);

Q_SIGNALS:
    void typeSelected();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // The selected rows as ascending, disjoint spans of whole rows; nothing
    // when some row is selected in part of its columns only.
    struct RowSpans {
        QList<std::pair<int, int>> spans; // first and last row
        qsizetype count = 0;
        bool wholeRows = true;
    };
    RowSpans selectedSpans() const;

    std::optional<BrowserKeyCommand> decide(const QKeyEvent& event, bool keepBuffer);
    // Tells a reader the current row's cell has the focus (the table has the
    // keys); false when there was none to tell.
    bool tellCurrent();
    void readSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void readAllRows();
    bool updateApplied(const QItemSelection& selected, const QItemSelection& deselected);
    void writeSelection(bool allImages);
    void followSelection();
    bool openIds(const QSet<QString>& ids);
    QSet<QString> mergedSelection() const;
    void startDrag(int pressedRow);
    std::optional<DropRules::Drop> decideDrop(const QDropEvent& event) const;
    void setLitRow(int row);
    void clearDrag();

    BrowserRowsModel* m_rows;
    BrowserCallbacks m_callbacks;
    BrowserInputs m_inputs;
    TypeSelectBuffer m_typeSelect;
    bool m_applying = false;
    bool m_movingCurrent = false;
    bool m_landing = false; // the keys landing: the row is told after the table
    bool m_tellQueued = false; // the row is told once for the landings of one turn
    bool m_landingFromMenu = false; // the keys came back as a menu closed
    // The selection model's rows as the state's two selections, as last
    // applied or read. Kept as the state has them (shared, never merged), so
    // comparing with the next inputs is mostly a pointer compare.
    QSet<QString> m_appliedFiles;
    QSet<QString> m_appliedFolders;
    bool m_appliedKnown = false;
    // The applied sets hold exactly the ids of the selected rows, so a change
    // can be applied to them range by range instead of reading every row.
    bool m_appliedExact = false;
    DragStarter m_dragStarter;

    std::optional<QPoint> m_pressPos;
    int m_pressRow = -1;

    int m_litRow = -1;
    QStringList m_dragPaths;
    DropRules::DragPlaces m_dragPlaces;
    bool m_placesRead = false;
    QPointer<QFutureWatcher<DropRules::DragPlaces>> m_placesWatcher;
};
