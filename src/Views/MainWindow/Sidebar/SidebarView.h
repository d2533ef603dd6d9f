#pragma once

#include "App/Browser/DropRules.h"
#include "App/Sidebar/SidebarChildrenLoader.h"
#include "App/Sidebar/SidebarLines.h"
#include "App/Sidebar/SidebarSources.h"
#include "App/Sidebar/SidebarStyle.h"
#include "App/Sidebar/SidebarTree.h"
#include "Models/Album.h"
#include "Views/Common/PaintCache.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QDrag;
class SettingsManager;
class QThreadPool;
class VolumeSource;

// The navigation column: library places, pinned folders, albums, cloud
// folders and volumes, each folder a tree the user unfolds. It paints only
// the lines on screen (no widget per row); the trees are flattened when
// pins, sources, expansion or a shown listing change, never while painting,
// and folders are listed by the children loader off the main thread.
class SidebarView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Tests and benchmarks hand in their own; none: the desktop's monitor
    // and the shared cache.
    struct Services {
        VolumeSource* volumes;
        FolderChildrenCache* cache;
    };

    SidebarView(AppState& state, SidebarStyle style, SettingsManager& settings, Services services = {nullptr, nullptr},
                QWidget* parent = nullptr);
    ~SidebarView() override;

    SidebarStyle style() const { return m_style; }
    // The look of the shell that places the sidebar: its lines and row
    // heights, and whether it draws the window background or lets the
    // shell's own background through.
    void setStyle(SidebarStyle style);

    // ---- for tests and benchmarks ----
    const QList<SidebarRow>& rows() const { return m_rows; }
    const SidebarLines& lines() const { return m_lines; }
    const SidebarSources::Lists& sources() const { return m_sources; }
    const SidebarTree& tree() const { return m_tree; }
    bool isThisPCExpanded() const { return m_thisPCExpanded; }
    // The line of a folder row with this id, or of "album:<id>",
    // "new-album", "this-pc"; -1 when not shown.
    int lineOf(const QString& key) const;
    // Viewport rectangle of a line (scrolled into view first).
    QRect lineRect(int line);
    QRect disclosureRect(int line);
    // A line's title as painted: whole, or elided in the middle.
    QString shownTitle(int line);
    // Whether nothing is being loaded (sources or listings).
    bool isSettled() const;
    QString hoveredKey() const { return m_hoverKey; }
    // The row the keys act on while the sidebar has the focus: the one the
    // user moved to, else the open folder or album, else the first row.
    QString keyboardKey() const;
    QString dropTargetKey() const { return m_dropKey; }
    void setHoveredKeyForPicture(const QString& key);
    void setDropTargetKeyForPicture(const QString& key);
    // Runs a pinned row's drag (default: QDrag::exec). Tests deliver their
    // drop events from inside it, as a real drag loop would.
    using DragRunner = std::function<void(QDrag& drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

Q_SIGNALS:
    // The sources were loaded and applied, or a batch of listings was.
    void sourcesApplied();
    void listingsApplied();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Reads the rows and runs their actions for a screen reader.
    friend class SidebarAccessible;

    // What the sidebar knows of the drag over it, read once when it enters.
    struct DragInfo {
        DropRules::SidebarDrag kind;
        QList<QUrl> fileUrls;            // local file URLs only, in drag order
        QList<DropRules::Place> dragged; // by cleaned path, for the into-itself rule
    };

    void scheduleRefresh(bool reflatten);
    void refresh();
    void flatten();
    void rebuildLines();
    void requestListings();
    void applyListings(const QList<SidebarChildrenLoader::Result>& results);
    void scheduleSourcesReload();
    void reloadSources();
    void restyle();
    void applyBackground();

    int lineAtViewport(const QPoint& pos) const;
    QString keyOf(int line) const;
    // Whether the folder of `row` lies in the trees of two roots of its section.
    bool insideTwoRoots(const SidebarRow& row) const;
    const SidebarRow* folderRow(int line) const;
    std::optional<Album> albumOf(int line) const;
    bool hasDisclosure(int line) const;
    bool isExpandedLine(int line) const;
    bool isSelectedLine(int line) const;
    QRectF rowRect(const SidebarLine& line) const;
    qreal disclosureX(int depth) const;
    void activate(int line);
    void toggle(int line);
    int keyboardLine() const;
    void moveKeyboardTo(int line);
    // Tells a reader the row the keys landed on, once, after Qt's own word
    // for the tree was held back.
    void tellLanding();
    // From the keys, the menu opens on its first entry.
    void showMenu(int line, const QPoint& globalPos, bool fromKeys = false);
    void startPinnedDrag(int line);
    DropRules::SidebarDrop dropFor(int line, const DragInfo& drag) const;
    void setDropKey(const QString& key);

    void paintLine(QPainter& p, const SidebarLine& line, int index);
    void paintRow(QPainter& p, const SidebarLine& line, int index);
    QPixmap symbolPixmap(const QString& name, std::optional<LumvexTheme::Token> tint, QSize size,
                         const QColor& forced = QColor());
    // The folder icon, or its silhouette in `forced`.
    QPixmap folderPixmap(const QColor& forced = QColor());
    QFont titleFont(bool semibold) const;
    QString titleOf(const SidebarLine& line) const;
    // Where a row's icon and title are drawn, in viewport coordinates.
    qreal iconX(const SidebarLine& line) const;
    QRectF titleRect(const SidebarLine& line) const;
    bool isSemiboldLine(int line) const;
    // `name` on one line, elided in the middle to `width` in `font`.
    QString elidedTitle(const QString& name, const QFont& font, bool semibold, qreal width);

    AppState& m_state;
    SidebarStyle m_style;
    SettingsManager& m_settings;
    VolumeSource* m_volumes = nullptr;
    std::unique_ptr<SidebarChildrenLoader> m_loader;
    std::unique_ptr<QThreadPool> m_sourcePool;

    SidebarTree m_tree;
    SidebarSources::Lists m_sources;
    bool m_thisPCExpanded = true;
    QList<SidebarRow> m_rows; // places, pinned, cloud, volumes
    QHash<QString, QStringList> m_rootPaths; // each section's root folders, by group
    int m_placeRows = 0, m_pinnedRows = 0, m_cloudRows = 0, m_volumeRows = 0;
    QList<Album> m_albums;
    SidebarLines m_lines;
    QStringList m_expandedWanted; // listings the expanded rows need, first

    bool m_refreshQueued = false;
    bool m_flattenDirty = true;
    QTimer m_sourcesTimer;
    quint64 m_sourcesGeneration = 0;
    bool m_sourcesLoading = false;

    QString m_hoverKey;
    QString m_dropKey;
    QString m_keyboardKey;
    int m_paintKeyboardLine = -1; // while painting: the focused row, -1 unfocused
    bool m_landingTellQueued = false;
    std::unique_ptr<DragInfo> m_drag;
    QPoint m_pressPos;
    int m_pressLine = -1;
    bool m_pressOnDisclosure = false;

    // Symbols and folder icons per look and ratio; a plain key, since
    // spelling one out as text for every row of every paint showed up.
    struct PixmapKey {
        QString name;
        int variant = 0; // the tint, or the folder style
        int side = 0;    // the size, or dark for a folder
        qreal dpr = 1;
        QRgb forced = 0;
        bool isForced = false;
        bool operator==(const PixmapKey&) const = default;
        friend size_t qHash(const PixmapKey& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.name, k.variant, k.side, k.dpr, k.forced, k.isForced);
        }
    };
    QHash<PixmapKey, QPixmap> m_pixmaps;
    PaintCache m_turnedPins{8};
    struct ElidedTitles {
        QFont font;
        QHash<std::pair<QString, qreal>, QString> texts; // by name and width
    };
    std::array<ElidedTitles, 2> m_elidedTitles; // regular, semibold
    DragRunner m_dragRunner;
    // The pinned folder this view is dragging: the payload is taken only
    // from our own drag.
    std::optional<QString> m_pinnedDragInFlight;
};
