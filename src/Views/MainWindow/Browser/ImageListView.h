#pragma once

#include "App/Browser/PlaceScroll.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Browser/BrowserCallbacks.h"

#include <QFont>
#include <QList>
#include <QWidget>

#include <utility>

class BrowserRowDelegate;
class BrowserRowsModel;
class BrowserTableView;
class FolderDateCache;
class QSettings;
class RowThumbnails;
class QVBoxLayout;

// The plain list and the details table over the browser's inputs: rows,
// sort, column widths (remembered in the user defaults) and the selection,
// written back only on a user action.
class ImageListView : public QWidget {
    Q_OBJECT
public:
    ImageListView(QSettings& userDefaults, BrowserCallbacks callbacks, QWidget* parent = nullptr);
    ~ImageListView() override;

    void setCallbacks(BrowserCallbacks callbacks);
    // Shows `inputs`: same ids in the same order update the changed rows;
    // anything else resets the rows, keeping the first visible row on top,
    // except in a folder or album shown anew, which starts at its top or at
    // the item the state marks.
    void setInputs(const BrowserInputs& inputs);

    // Restyles for another theme: the background and every row.
    void themeChanged();

    BrowserTableView* table() const { return m_table; }
    BrowserRowsModel* rows() const { return m_rows; }

    // The file icon source for the rows (thumbnails when they are known).
    static QIcon fileIcon(const ImageRecord& record);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureColumns();
    void applyRows();
    void restoreWidths();
    void saveWidths();
    // Each column's least width: the date and size columns' widest values.
    QList<int> columnMinimums() const;
    // The wanted widths fitted to the pane (DetailsColumnWidths::fitted).
    void fitColumns();
    void sectionResized(int section, int oldSize, int newSize);
    void headerClicked(int section);
    void updateBackground();
    void requestThumbnails();
    // The first and last row on screen.
    std::pair<int, int> visibleRows() const;

    QSettings& m_defaults;
    BrowserRowsModel* m_rows;
    BrowserTableView* m_table;
    BrowserRowDelegate* m_plainDelegate;
    FolderDateCache* m_folderDates;
    RowThumbnails* m_thumbnails;
    CoalescedCall m_thumbnailRequest;
    CoalescedCall m_widthSave;
    QVBoxLayout* m_layout;
    BrowserInputs m_inputs;
    // A folder or album shown anew starts at the top.
    PlaceScroll m_placeScroll;
    bool m_hasInputs = false;
    bool m_configured = false;
    bool m_restoringWidths = false;
    // The widths the user set (or the stored or ideal ones), before a narrow
    // pane takes from them; what is saved.
    QList<int> m_wantedWidths;
    mutable QFont m_measuredFont;
    mutable QString m_measuredLanguage;
    mutable int m_measuredDate = 0;
    mutable int m_measuredSize = 0;
    bool m_scrolledOnShow = false;
};
