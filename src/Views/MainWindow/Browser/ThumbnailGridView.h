#pragma once

#include "App/Browser/BrowserKeyCommands.h"
#include "App/Browser/DropRules.h"
#include "App/Browser/GridLayout.h"
#include "App/Browser/GridMenus.h"
#include "App/Browser/GridRules.h"
#include "App/Browser/GridSelection.h"
#include "App/Browser/PlaceScroll.h"
#include "App/Browser/TypeSelectBuffer.h"
#include "Models/ImageRecord.h"
#include "Utilities/Cancellation.h"
#include "Views/MainWindow/Browser/BrowserCallbacks.h"
#include "Views/MainWindow/Browser/FolderDecoration.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QStaticText>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class ThumbnailCache;

// The thumbnail grid: folders first, then files, as tiles in rows. One
// scroll area lays the tiles out by arithmetic, keeps the selection as a
// bit-set and paints only the exposed rows from a small pool of cells; each
// cell of a file asks the thumbnail cache for its image and gives the
// request up when it scrolls away. The grid owns no selection: it shows the
// state's and writes the user's changes back through the callbacks.
class ThumbnailGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailGridView(BrowserCallbacks callbacks, ThumbnailCache& cache, QWidget* parent = nullptr);
    ~ThumbnailGridView() override;

    // The update cycle: reloads what changed, takes the selection without
    // writing it back and scrolls to a new focus once.
    void setInputs(BrowserInputs inputs);
    const BrowserInputs& inputs() const { return m_inputs; }

    // While files go to the Trash the keys coming back here (the question
    // closing) are not told: the item may be one of them. Told once the
    // move has ended and the list has caught up.
    void setLandingWaits(bool waits);

    // A file drag leaving the grid. Tests replace it; the default runs a
    // QDrag offering copy.
    using DragStarter = std::function<void(const QList<QUrl>& urls, const QPixmap& pixmap)>;
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }
    // Shows a context menu at a global position. Tests replace it; the
    // default runs QMenu::exec.
    using MenuPresenter = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setMenuPresenter(MenuPresenter presenter) { m_menuPresenter = std::move(presenter); }

    GridLayout layout() const;
    int count() const { return m_rules.count(); }
    // The item under a viewport point.
    std::optional<int> indexAt(QPoint viewportPoint) const;
    // An item's frame in viewport coordinates.
    QRect visualRect(int index) const;
    void scrollToItem(int index);

    // What a cell shows, for tests and the benchmark.
    enum class CellImage { None, Placeholder, Thumbnail, Failure };
    CellImage cellImage(int index) const;
    QImage cellThumbnail(int index) const;
    int liveCells() const { return int(m_cells.size()); }
    qint64 cellBytes() const;
    // Requests started since the grid was made (reloads count again).
    int requestsStarted() const { return m_requestsStarted; }
    std::optional<int> dropMark() const { return m_dropMark; }
    // The devices of the current drag have been read.
    bool hasDragRead() const { return m_dragRead.has_value(); }
    std::optional<int> hoveredFolder() const { return m_hovered; }

    // A theme's drawing in place of the folder icons; empty: the icons.
    void setFolderDecoration(FolderDecorationFactory factory);
    bool hasFolderDecoration() const { return bool(m_decorate); }
    // How far a tile's drawing reaches beyond its frame in the look painted.
    int cellOverdraw() const;
    // The item the keyboard's ring marks: the keyboard's item while the grid
    // has the focus, else none.
    std::optional<int> ringItem() const;

Q_SIGNALS:
    // A thumbnail reached its cell (tests and the benchmark wait for it).
    void cellImageChanged(int index);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Reads the items and runs their actions for a screen reader.
    friend class ThumbnailGridAccessible;

    struct Cell {
        QString path;
        double modifiedAt = 0;
        QString name; // one line, whole
        // The name laid out as drawn, elided to the tile, for this font and
        // width.
        mutable QStaticText nameText;
        mutable QFont nameFont;
        mutable double nameWidth = -1;
        CellImage image = CellImage::None;
        QImage thumbnail;   // scaled for the tile, corners rounded at `rounded`
        double rounded = 0;
        quint64 serial = 0;
        CancellationToken request;
        std::shared_ptr<FolderDecoration> decoration;
    };

    GridBindings bindings() const;
    int top() const;
    void relayout();
    // The selection of the bindings, repainting the tiles that changed.
    void showBoundSelection();
    void updateCells();
    void dropCell(int index);
    void dropAllCells();
    // Queues a cell's request; startPendingRequests sends the queue off.
    void startRequest(int index, Cell& cell);
    void startPendingRequests();
    void applyResults();
    void applyThumbnail(int index, quint64 serial, std::optional<QImage> image);
    void updateItem(int index);
    void updateItems(const GridSelection::Change& change);
    // Moves a marked tile (hovered, drop target), repainting the tile it
    // leaves and the one it reaches.
    void moveMark(std::optional<int>& mark, std::optional<int> index);
    void updateBackground();

    // User changes of the selection.
    void write(const SelectionWrite& write);
    void writeChange(const GridSelection::Change& change);
    void selectSingle(int index);
    // False when there was nothing it could open.
    bool perform(const GridRules::Activation& activation);
    void performCommand(const BrowserKeyCommand& command);
    void runMenuCommand(GridMenus::Command command, const std::optional<QString>& menuFolder);
    void startFileDrag(int index);
    // The default drag starter.
    void execFileDrag(const QList<QUrl>& urls, const QPixmap& pixmap);
    QPixmap dragPixmap(const std::vector<GridRules::DragItem>& items) const;

    // Drops.
    void readDragAsync(const QStringList& paths);
    struct DropDecision {
        QString folder;
        std::optional<int> mark;
        DropRules::Operation operation;
    };
    std::optional<DropDecision> decideDrop(const QDropEvent& event) const;
    void setDropMark(std::optional<int> index);
    // Repaints the ring's old and new places when it moved.
    void followRing();
    void setHovered(std::optional<int> index);

    void paintFolder(QPainter& painter, int index, const QRectF& frame, const Cell* cell);
    void paintPopFolder(QPainter& painter, int index, const QRectF& frame, const Cell* cell);
    void paintFile(QPainter& painter, int index, const QRectF& frame, const Cell* cell);
    static void drawName(QPainter& painter, const QRectF& rect, const QString& name, const Cell* cell);
    QPixmap symbol(const QString& name, const QColor& color, int side) const;
    // A tile's plate (fill, border, thumbnail square) drawn once per look and
    // size: antialiased rounded fills are the costliest part of a frame.
    QPixmap plate(const QSizeF& size, const QColor& fill, const QColor& border, double borderWidth, double radius,
                  const QRectF& square, const QColor& squareFill, double squareRadius) const;
    QString elidedName(const QString& name) const;

    BrowserCallbacks m_callbacks;
    ThumbnailCache& m_cache;
    BrowserInputs m_inputs;
    GridRules m_rules;
    GridSelection m_selection;
    TypeSelectBuffer m_typeSelect;
    bool m_landingTellQueued = false; // the item is told once for the landings of one turn
    bool m_landingWaits = false;      // a landing is told only after the trash has ended
    bool m_landingUntold = false;     // a landing happened while it waited
    bool m_landingFromMenu = false;   // the keys came back as a menu closed
    void tellLanding();
    void tellLandingNow(bool tell);
    std::map<int, Cell> m_cells;
    FolderDecorationFactory m_decorate;
    struct Request {
        int index = 0;
        quint64 serial = 0;
        CancellationToken token;
        QString path;
        double modifiedAt = 0;
        bool isImage = true;
    };
    std::vector<Request> m_pending;
    // Finished requests wait here and are applied together: one queued call
    // per batch, not one per cell. Shared with the workers, which may
    // outlive the grid.
    struct Results {
        struct Item {
            int index = 0;
            quint64 serial = 0;
            std::optional<QImage> image;
        };
        QMutex mutex;
        std::vector<Item> items;
    };
    std::shared_ptr<Results> m_results = std::make_shared<Results>();
    quint64 m_nextSerial = 1;
    int m_requestsStarted = 0;
    int m_maxPixelSize = 240;
    // A folder or album shown anew starts at the top.
    PlaceScroll m_placeScroll;
    // A focus to scroll to once the grid has its size.
    std::optional<QString> m_pendingScroll;
    // The layout last shown, so a new column count keeps the top item.
    std::optional<GridLayout> m_shownLayout;
    // The item a column change kept at the top, and the scroll value it left:
    // while nothing else scrolls, the next change keeps the same item, not
    // the first of its row, so switching back and forth does not drift.
    struct TopAnchor {
        int item = 0;
        double offset = 0;
        int value = 0;
    };
    std::optional<TopAnchor> m_topAnchor;
    void scrollToPending();

    // The press, move and release of one click.
    struct Press {
        QPoint origin; // viewport
        int index = -1;
        bool wasSelected = false;
    };
    std::optional<Press> m_press;
    std::optional<QPointF> m_bandOrigin; // content coordinates
    QRectF m_band;                       // content coordinates
    DragStarter m_dragStarter;
    MenuPresenter m_menuPresenter;

    QStringList m_dragPaths;
    QList<QUrl> m_dragUrls;
    std::optional<DropRules::DragPlaces> m_dragRead;
    quint64 m_dragSerial = 0;
    std::optional<int> m_dropMark;
    // Where the ring was painted last, so a move repaints the place it left.
    std::optional<int> m_ringAt;
    std::optional<int> m_hovered;
    mutable QHash<QString, QPixmap> m_symbols;
    // Plates are looked up for every tile of every frame: a plain key.
    struct PlateKey {
        double width, height;
        QRgb fill, border;
        double borderWidth, radius, squareSide;
        QRgb squareFill;
        double squareRadius, dpr;
        bool operator==(const PlateKey&) const = default;
        friend size_t qHash(const PlateKey& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.width, k.height, k.fill, k.border, k.borderWidth, k.radius, k.squareSide,
                              k.squareFill, k.squareRadius, k.dpr);
        }
    };
    mutable QHash<PlateKey, QPixmap> m_plates;
    mutable std::optional<QFontMetricsF> m_nameMetrics;
    // Cell requests, first in first out; the cache's own limiter decides how
    // many decode at once.
    QThreadPool m_pool;
    // Cancelled as the grid goes: a read stuck on a dead mount is no longer
    // waited for.
    CancellationToken m_closing;
};
