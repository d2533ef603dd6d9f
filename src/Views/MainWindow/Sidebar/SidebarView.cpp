#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Theme/NavRowLook.h"
#include "App/Sidebar/PinnedFolderDrag.h"
#include "App/SettingsManager.h"
#include "App/Sidebar/SidebarMenus.h"
#include "Platform/VolumeMonitor.h"
#include "Utilities/Async.h"
#include "Utilities/DisplayName.h"
#include "Utilities/FolderIcon.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Pop/PopNavRowChrome.h"
#include "Views/MainWindow/Pop/PopSidebarSectionHeader.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolTip>

#include <algorithm>

using Token = LumvexTheme::Token;

namespace {

const QString kAlbumPrefix = QStringLiteral("album:");
const QString kNewAlbum = QStringLiteral("new-album");
const QString kThisPC = QStringLiteral("this-pc");

constexpr qreal kIndent = 14;
constexpr qreal kGap = 4;
constexpr qreal kDisclosureWidth = 14;
constexpr qreal kDisclosureHeight = 18;
constexpr qreal kIconSide = 16;
constexpr qreal kTrailing = 6;
// Volume sources come in bursts (a disk with several partitions): one read.
constexpr int kSourcesCoalesceMilliseconds = 50;

QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

// What the sidebar knows of the drag over it, read once when it enters.
struct SidebarView::DragInfo {
    DropRules::SidebarDrag kind;
    QList<QUrl> fileUrls;            // local file URLs only, in drag order
    QList<DropRules::Place> dragged; // by cleaned path, for the into-itself rule
};

SidebarView::SidebarView(AppState& state, SidebarStyle style, SettingsManager& settings, Services services,
                         QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_state(state)
    , m_style(style)
    , m_settings(settings)
    , m_sourcePool(std::make_unique<QThreadPool>())
{
    setObjectName(QStringLiteral("sidebar"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(m_style == SidebarStyle::classic);
    viewport()->setBackgroundRole(QPalette::Window);
    if (m_style != SidebarStyle::classic) {
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAttribute(Qt::WA_TranslucentBackground);
    }

    m_sourcePool->setMaxThreadCount(1);
    m_loader = std::make_unique<SidebarChildrenLoader>(services.cache ? *services.cache : FolderChildrenCache::shared());
    connect(m_loader.get(), &SidebarChildrenLoader::listed, this, &SidebarView::applyListings);

    m_volumes = services.volumes ? services.volumes : new VolumeMonitor(this);
    m_sourcesTimer.setSingleShot(true);
    m_sourcesTimer.setInterval(kSourcesCoalesceMilliseconds);
    connect(&m_sourcesTimer, &QTimer::timeout, this, &SidebarView::reloadSources);
    connect(m_volumes, &VolumeSource::mountsChanged, this, &SidebarView::scheduleSourcesReload);

    connect(&m_state, &AppState::pinnedFoldersChanged, this, [this] { scheduleRefresh(true); });
    connect(&m_state, &AppState::albumsChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::currentFolderChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::currentAlbumChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::albumMissingItemsChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_settings, &SettingsManager::folderColorStyleChanged, this, &SidebarView::restyle);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &SidebarView::restyle);

    verticalScrollBar()->setSingleStep(qRound(SidebarLines::rowHeight(m_style)));
    refresh();
}

SidebarView::~SidebarView()
{
    m_loader.reset();
    // A source read stuck on a dead mount delivers to nobody once the view
    // is gone (its context): it is left to finish rather than block quitting.
    m_sourcePool->clear();
    if (!m_sourcePool->waitForDone(SidebarChildrenLoader::quitWaitMilliseconds))
        (void)m_sourcePool.release();
}

// ---- binding ----

void SidebarView::scheduleRefresh(bool reflatten)
{
    m_flattenDirty = m_flattenDirty || reflatten;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &SidebarView::refresh, Qt::QueuedConnection);
}

void SidebarView::refresh()
{
    m_refreshQueued = false;
    if (m_flattenDirty)
        flatten();
    if (m_albums != m_state.albums())
        m_albums = m_state.albums();
    rebuildLines();
    requestListings();
    viewport()->update();
}

void SidebarView::flatten()
{
    m_flattenDirty = false;
    // Straight into the one list, noting expanded rows on the way: no copy
    // and no second pass over thousands of rows.
    QList<SidebarRow> rows;
    rows.reserve(m_rows.size());
    QStringList expanded;
    auto section = [&](const QList<SidebarRoot>& roots, const QString& group, int baseDepth) {
        const qsizetype before = rows.size();
        m_tree.flattenInto(rows, roots, group, baseDepth, &expanded);
        return int(rows.size() - before);
    };
    m_placeRows = section(m_sources.places, QStringLiteral("places"), 0);
    m_pinnedRows = section(SidebarTree::pinnedRoots(m_state.pinnedFolders()), QStringLiteral("pinned"), 0);
    m_cloudRows = section(m_sources.cloudPlaces, QStringLiteral("cloud"), 0);
    m_volumeRows = section(m_sources.volumes, QStringLiteral("volumes"), 1);
    m_rows = std::move(rows);

    // Expanded rows need their listing before anything else.
    m_expandedWanted.clear();
    QSet<QString> seen;
    for (const QString& path : std::as_const(expanded)) {
        if (!seen.contains(path)) {
            seen.insert(path);
            m_expandedWanted.append(path);
        }
    }
}

void SidebarView::rebuildLines()
{
    SidebarLines::Counts counts;
    counts.places = m_placeRows;
    counts.pinned = m_pinnedRows;
    counts.albums = int(m_albums.size());
    counts.cloud = m_cloudRows;
    counts.volumes = m_volumeRows;
    counts.thisPCExpanded = m_thisPCExpanded;
    m_lines.build(m_style, counts);
    QScrollBar* bar = verticalScrollBar();
    const int range = std::max(0, int(std::ceil(m_lines.totalHeight())) - viewport()->height());
    if (bar->maximum() != range)
        bar->setRange(0, range);
    bar->setPageStep(viewport()->height());
}

void SidebarView::requestListings()
{
    const double now = m_loader->now();
    auto stale = [&](const QString& path) {
        const SidebarTree::Listing l = m_tree.listing(path);
        return l.state == SidebarTree::Listing::State::unknown || now - l.readAt >= FolderChildrenCache::reuseSeconds;
    };
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& path : std::as_const(m_expandedWanted)) {
        seen.insert(path);
        if (stale(path))
            wanted.append(path);
    }
    const qsizetype wantedExpanded = wanted.size();
    // Rows on screen learn whether they have subfolders; collapsed roots
    // always offer the disclosure and are never listed.
    const qreal top = verticalScrollBar()->value();
    const qreal bottom = top + viewport()->height();
    const QList<SidebarLine>& lines = m_lines.lines();
    for (int i = m_lines.firstFrom(top); i < lines.size() && lines[i].top < bottom; ++i) {
        if (lines[i].kind != SidebarLine::Kind::folder)
            continue;
        const SidebarRow& row = m_rows[lines[i].index];
        if (row.isRoot || seen.contains(row.path))
            continue;
        seen.insert(row.path);
        if (stale(row.path))
            wanted.append(row.path);
    }
    m_loader->want(wanted, int(wantedExpanded));
}

void SidebarView::applyListings(const QList<SidebarChildrenLoader::Result>& results)
{
    bool reflatten = false;
    bool repaint = false;
    const QSet<QString> expandedPaths(m_expandedWanted.cbegin(), m_expandedWanted.cend());
    for (const SidebarChildrenLoader::Result& r : results) {
        if (!m_tree.setListing(r.path, r.children, r.readAt, r.names))
            continue;
        repaint = true;
        if (expandedPaths.contains(r.path))
            reflatten = true;
    }
    if (reflatten) {
        // An unfolded row's subfolders are what the user waits for: shown
        // now rather than a turn of the event loop later.
        m_flattenDirty = true;
        refresh();
    } else if (repaint)
        viewport()->update();
    Q_EMIT listingsApplied();
}

void SidebarView::scheduleSourcesReload()
{
    m_sourcesTimer.start();
}

void SidebarView::reloadSources()
{
    // GIO is asked here, on the main thread; the file system on the worker.
    const QList<VolumeMount> mounts = m_volumes->mounts();
    const quint64 generation = ++m_sourcesGeneration;
    m_sourcesLoading = true;
    Async::run(
        this, m_sourcePool.get(), [mounts] { return SidebarSources::load(mounts); },
        [this, generation](const SidebarSources::Lists& lists) {
            if (generation != m_sourcesGeneration)
                return; // a newer read is under way
            m_sourcesLoading = false;
            if (lists != m_sources) {
                m_sources = lists;
                scheduleRefresh(true);
            }
            Q_EMIT sourcesApplied();
        });
}

void SidebarView::restyle()
{
    m_pixmaps.clear();
    viewport()->update();
}

bool SidebarView::isSettled() const
{
    return !m_sourcesLoading && !m_sourcesTimer.isActive() && !m_refreshQueued && m_loader->isIdle();
}

// ---- geometry and lookups ----

int SidebarView::lineAtViewport(const QPoint& pos) const
{
    return m_lines.lineAt(pos.y() + verticalScrollBar()->value());
}

QString SidebarView::keyOf(int line) const
{
    if (line < 0 || line >= m_lines.lines().size())
        return {};
    const SidebarLine& l = m_lines.lines()[line];
    switch (l.kind) {
    case SidebarLine::Kind::folder:
        return m_rows[l.index].id();
    case SidebarLine::Kind::album:
        return kAlbumPrefix + QString::number(m_albums[l.index].id.value_or(-1));
    case SidebarLine::Kind::newAlbum:
        return kNewAlbum;
    case SidebarLine::Kind::thisPC:
        return kThisPC;
    default:
        return {};
    }
}

int SidebarView::lineOf(const QString& key) const
{
    const QList<SidebarLine>& lines = m_lines.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (keyOf(i) == key)
            return i;
    }
    return -1;
}

QRect SidebarView::lineRect(int line)
{
    if (line < 0 || line >= m_lines.lines().size())
        return {};
    const SidebarLine& l = m_lines.lines()[line];
    QScrollBar* bar = verticalScrollBar();
    if (l.top < bar->value() || l.top + l.height > bar->value() + viewport()->height())
        bar->setValue(int(l.top) - viewport()->height() / 2);
    return rowRect(l).toAlignedRect().adjusted(0, 0, -1, -1);
}

QRect SidebarView::disclosureRect(int line)
{
    const QRect r = lineRect(line);
    if (r.isNull())
        return {};
    const SidebarLine& l = m_lines.lines()[line];
    const int depth = l.kind == SidebarLine::Kind::folder ? m_rows[l.index].depth : 0;
    const qreal x = disclosureX(depth);
    return QRectF(x, r.center().y() - kDisclosureHeight / 2, kDisclosureWidth, kDisclosureHeight).toAlignedRect();
}

const SidebarRow* SidebarView::folderRow(int line) const
{
    if (line < 0 || line >= m_lines.lines().size())
        return nullptr;
    const SidebarLine& l = m_lines.lines()[line];
    return l.kind == SidebarLine::Kind::folder ? &m_rows[l.index] : nullptr;
}

std::optional<Album> SidebarView::albumOf(int line) const
{
    if (line < 0 || line >= m_lines.lines().size())
        return std::nullopt;
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind != SidebarLine::Kind::album)
        return std::nullopt;
    return m_albums[l.index];
}

bool SidebarView::hasDisclosure(int line) const
{
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind == SidebarLine::Kind::thisPC)
        return !m_sources.volumes.isEmpty();
    if (l.kind == SidebarLine::Kind::folder)
        return m_tree.hasChildren(m_rows[l.index]);
    return false;
}

bool SidebarView::isExpandedLine(int line) const
{
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind == SidebarLine::Kind::thisPC)
        return m_thisPCExpanded;
    return l.kind == SidebarLine::Kind::folder && m_tree.isExpanded(m_rows[l.index].id());
}

bool SidebarView::isSelectedLine(int line) const
{
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind == SidebarLine::Kind::folder)
        return SidebarTree::isSelected(m_rows[l.index].path, m_state.currentFolder());
    if (l.kind == SidebarLine::Kind::album)
        return m_state.currentAlbum() && m_albums[l.index].id && m_state.currentAlbum()->id == m_albums[l.index].id;
    return false;
}

QRectF SidebarView::rowRect(const SidebarLine& line) const
{
    const qreal y = line.top - verticalScrollBar()->value();
    return QRectF(SidebarLines::sidePadding, y, viewport()->width() - 2 * SidebarLines::sidePadding, line.height);
}

qreal SidebarView::disclosureX(int depth) const
{
    return SidebarLines::sidePadding + depth * kIndent + kGap;
}

// ---- actions ----

void SidebarView::toggle(int line)
{
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind == SidebarLine::Kind::thisPC) {
        m_thisPCExpanded = !m_thisPCExpanded;
        scheduleRefresh(false);
        return;
    }
    if (l.kind != SidebarLine::Kind::folder)
        return;
    m_tree.toggle(m_rows[l.index].id());
    scheduleRefresh(true);
}

void SidebarView::activate(int line)
{
    const SidebarLine& l = m_lines.lines()[line];
    switch (l.kind) {
    case SidebarLine::Kind::folder: {
        const SidebarRow row = m_rows[l.index];
        if (row.isPinnedRoot())
            m_state.openPinnedFolder(row.path);
        else
            m_state.navigateTo(row.path);
        ContentView::focusBrowser(this);
        break;
    }
    case SidebarLine::Kind::album:
        m_state.openAlbum(m_albums[l.index]);
        ContentView::focusBrowser(this);
        break;
    case SidebarLine::Kind::newAlbum:
        // The name question is modal: never inside the mouse handler.
        QTimer::singleShot(0, this, [this] { m_state.promptNewAlbum({}); });
        break;
    case SidebarLine::Kind::thisPC:
        toggle(line);
        break;
    default:
        break;
    }
}

// ---- mouse, menus, tooltips ----

void SidebarView::mousePressEvent(QMouseEvent* event)
{
    m_pressLine = -1;
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const int line = lineAtViewport(pos);
    if (line < 0 || keyOf(line).isEmpty())
        return;
    m_pressLine = line;
    m_pressPos = pos;
    const QRectF box(disclosureX(folderRow(line) ? folderRow(line)->depth : 0),
                     rowRect(m_lines.lines()[line]).center().y() - kDisclosureHeight / 2, kDisclosureWidth,
                     kDisclosureHeight);
    m_pressOnDisclosure = box.contains(pos);
    if (m_pressOnDisclosure) {
        // The box is its own target: it toggles or does nothing, never selects.
        if (hasDisclosure(line))
            toggle(line);
        m_pressLine = -1;
    }
}

void SidebarView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_pressLine >= 0
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int line = m_pressLine;
        m_pressLine = -1;
        if (const SidebarRow* row = folderRow(line); row && row->isPinnedRoot())
            startPinnedDrag(line);
        return;
    }
    const QString key = keyOf(lineAtViewport(pos));
    if (key != m_hoverKey) {
        m_hoverKey = key;
        viewport()->update();
    }
}

void SidebarView::mouseReleaseEvent(QMouseEvent* event)
{
    const int line = m_pressLine;
    m_pressLine = -1;
    if (event->button() != Qt::LeftButton || line < 0)
        return;
    if (lineAtViewport(event->position().toPoint()) == line)
        activate(line);
}

void SidebarView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (!m_hoverKey.isEmpty()) {
        m_hoverKey.clear();
        viewport()->update();
    }
}

void SidebarView::contextMenuEvent(QContextMenuEvent* event)
{
    const int line = lineAtViewport(event->pos()); // viewport coordinates, as forwarded
    QList<MenuEntry> entries;
    if (const SidebarRow* row = folderRow(line))
        entries = SidebarMenus::folderMenu(m_state, row->path, row->isPinnedRoot());
    else if (const std::optional<Album> album = albumOf(line))
        entries = SidebarMenus::albumMenu(m_state, *album);
    if (entries.isEmpty())
        return;
    QMenu menu(this);
    for (const MenuEntry& e : std::as_const(entries)) {
        if (e.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(e.title);
        action->setObjectName(e.id);
        action->setEnabled(e.enabled);
        connect(action, &QAction::triggered, this, [action = e.action] {
            if (action)
                action();
        });
    }
    menu.exec(event->globalPos());
}

bool SidebarView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const SidebarRow* row = folderRow(lineAtViewport(help->pos())))
            QToolTip::showText(help->globalPos(), row->path, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SidebarView::startPinnedDrag(int line)
{
    const SidebarRow row = m_rows[m_lines.lines()[line].index];
    auto* mime = new QMimeData;
    mime->setData(PinnedFolderDrag::mimeType, PinnedFolderDrag::encode(row.path));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect rect = rowRect(m_lines.lines()[line]).toAlignedRect();
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(m_pressPos - rect.topLeft());
    m_pinnedDragInFlight = row.path;
    if (m_dragRunner)
        m_dragRunner(*drag);
    else
        drag->exec(Qt::MoveAction);
    m_pinnedDragInFlight.reset();
    drag->deleteLater();
}

// ---- drops ----

DropRules::SidebarDrop SidebarView::dropFor(int line, const DragInfo& drag) const
{
    using DropRules::SidebarTarget;
    SidebarTarget target = SidebarTarget::Refused;
    const SidebarRow* row = folderRow(line);
    if (row)
        target = row->isPinnedRoot() ? SidebarTarget::PinnedRoot : SidebarTarget::FolderRow;
    else if (albumOf(line))
        target = SidebarTarget::AlbumRow;
    DropRules::SidebarDrop drop = DropRules::sidebarDrop(target, drag.kind);
    // A folder never receives itself or a folder around it, as in the list.
    if (drop == DropRules::SidebarDrop::Files) {
        const QString path = QDir::cleanPath(row->path);
        if (!DropRules::canReceive(DropRules::Place{path, path, std::nullopt}, drag.dragged))
            drop = DropRules::SidebarDrop::Refused;
    }
    return drop;
}

void SidebarView::setDropKey(const QString& key)
{
    if (key == m_dropKey)
        return;
    m_dropKey = key;
    viewport()->update();
}

void SidebarView::dragEnterEvent(QDragEnterEvent* event)
{
    auto info = std::make_unique<DragInfo>();
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            const QStringList local = DropRules::localPaths({url});
            if (local.isEmpty())
                continue; // web links are dropped
            info->fileUrls.append(url);
            info->dragged.append(DropRules::Place{local.first(), local.first(), std::nullopt});
        }
    }
    info->kind.hasLocalFiles = !info->fileUrls.isEmpty();
    info->kind.hasPinnedPayload = mime->hasFormat(PinnedFolderDrag::mimeType);
    // Only our own drag may reorder: another process's drag has no source
    // here, and the payload must name the row this view is dragging.
    if (info->kind.hasPinnedPayload) {
        const std::optional<QString> payload = PinnedFolderDrag::decode(mime->data(PinnedFolderDrag::mimeType));
        info->kind.fromThisProcess = event->source() != nullptr
            || (payload && m_pinnedDragInFlight && *payload == *m_pinnedDragInFlight);
    }
    if (!info->kind.hasLocalFiles && !(info->kind.hasPinnedPayload && info->kind.fromThisProcess)) {
        event->ignore();
        return;
    }
    m_drag = std::move(info);
    event->acceptProposedAction();
}

void SidebarView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_drag)
        return event->ignore();
    const int line = lineAtViewport(event->position().toPoint());
    const DropRules::SidebarDrop drop = dropFor(line, *m_drag);
    if (drop == DropRules::SidebarDrop::Refused) {
        setDropKey(QString());
        event->ignore();
        return;
    }
    setDropKey(keyOf(line));
    // The proposal only chooses the cursor; the drop decides for itself.
    Qt::DropAction action = Qt::MoveAction;
    if (drop != DropRules::SidebarDrop::Pinned && DropRules::forcesCopy(event->modifiers()))
        action = Qt::CopyAction;
    if (!(event->possibleActions() & action))
        action = Qt::CopyAction;
    event->setDropAction(action);
    event->accept();
}

void SidebarView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_drag.reset();
    setDropKey(QString());
    event->accept();
}

void SidebarView::dropEvent(QDropEvent* event)
{
    setDropKey(QString());
    const std::unique_ptr<DragInfo> drag = std::move(m_drag);
    if (!drag)
        return event->ignore();
    const int line = lineAtViewport(event->position().toPoint());
    const DropRules::SidebarDrop drop = dropFor(line, *drag);
    if (drop == DropRules::SidebarDrop::Refused)
        return event->ignore();

    const bool forceCopy = DropRules::forcesCopy(event->modifiers());
    std::function<void()> handOff;
    switch (drop) {
    case DropRules::SidebarDrop::Files: {
        const QString folder = folderRow(line)->path;
        handOff = [this, urls = drag->fileUrls, folder, forceCopy] { m_state.dropFiles(urls, folder, forceCopy); };
        break;
    }
    case DropRules::SidebarDrop::AlbumFiles: {
        QStringList paths;
        for (const DropRules::Place& p : drag->dragged)
            paths.append(p.path);
        handOff = [this, album = *albumOf(line), paths] { m_state.addToAlbum(album, paths); };
        break;
    }
    case DropRules::SidebarDrop::Pinned: {
        const std::optional<QString> source =
            PinnedFolderDrag::decode(event->mimeData()->data(PinnedFolderDrag::mimeType));
        if (!source)
            return event->ignore();
        handOff = [this, source = *source, target = folderRow(line)->path] {
            m_state.movePinnedFolderOnto(source, target);
        };
        break;
    }
    case DropRules::SidebarDrop::Refused:
        break;
    }
    // Whatever the state does with the files, the source hears "copied", so
    // no other application deletes what it dragged after a reported move.
    event->setDropAction(drop == DropRules::SidebarDrop::Pinned ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    QTimer::singleShot(0, this, std::move(handOff));
}

// ---- painting ----

void SidebarView::setHoveredKeyForPicture(const QString& key)
{
    m_hoverKey = key;
    viewport()->update();
}

void SidebarView::setDropTargetKeyForPicture(const QString& key)
{
    setDropKey(key);
}

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    rebuildLines();
    requestListings();
}

void SidebarView::scrollContentsBy(int dx, int dy)
{
    viewport()->update();
    requestListings();
}

void SidebarView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    scheduleSourcesReload();
}

void SidebarView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    if (event->type() == QEvent::LanguageChange) {
        m_lines.invalidate();
        scheduleRefresh(false);
    }
}

QFont SidebarView::titleFont(bool semibold) const
{
    QFont f = font();
    f.setPointSizeF(12.5 * 72.0 / std::max(1, logicalDpiY()));
    f.setWeight(semibold ? QFont::Bold : QFont::Normal);
    return f;
}

QPixmap SidebarView::symbolPixmap(const QString& name, std::optional<Token> tint, QSize size, const QColor& forced)
{
    const qreal dpr = devicePixelRatioF();
    const QString key = name + QLatin1Char('|') + QString::number(tint ? int(*tint) : -1) + QLatin1Char('|')
        + QString::number(size.width()) + QLatin1Char('|') + QString::number(dpr) + QLatin1Char('|') + forced.name(QColor::HexArgb);
    auto it = m_pixmaps.constFind(key);
    if (it != m_pixmaps.constEnd())
        return *it;
    QPixmap pixmap = Symbols::icon(name, tint).pixmap(size, dpr);
    if (forced.isValid())
        pixmap = PopNavRowChrome::silhouette(pixmap, forced);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

QPixmap SidebarView::folderPixmap(const QColor& forced)
{
    const qreal dpr = devicePixelRatioF();
    const bool dark = LumvexTheme::isDark(palette());
    const QString key = QStringLiteral("folder|%1|%2|%3|%4")
                            .arg(int(m_settings.folderColorStyle()))
                            .arg(dark)
                            .arg(dpr)
                            .arg(forced.isValid() ? forced.name(QColor::HexArgb) : QString());
    auto it = m_pixmaps.constFind(key);
    if (it != m_pixmaps.constEnd())
        return *it;
    QPixmap pixmap = QPixmap::fromImage(FolderIcon::render(kIconSide, m_settings.folderColorStyle(), dark, dpr));
    pixmap.setDevicePixelRatio(dpr);
    if (forced.isValid())
        pixmap = PopNavRowChrome::silhouette(pixmap, forced);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

void SidebarView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = verticalScrollBar()->value() + event->rect().top();
    const qreal bottom = verticalScrollBar()->value() + event->rect().bottom() + 1;
    const QList<SidebarLine>& lines = m_lines.lines();
    for (int i = m_lines.firstFrom(top); i < lines.size() && lines[i].top < bottom; ++i)
        paintLine(p, lines[i], i);
}

void SidebarView::paintLine(QPainter& p, const SidebarLine& line, int index)
{
    const QRectF rect = rowRect(line);
    switch (line.kind) {
    case SidebarLine::Kind::header: {
        if (m_style == SidebarStyle::pop) {
            PopSidebarSectionHeader::paint(p, rect, line.title, PopSidebarSectionHeader::font(font(), logicalDpiY()));
            break;
        }
        QFont f = font();
        f.setPointSizeF(10.5 * 72.0 / std::max(1, logicalDpiY()));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ThemeColor::color(Token::textSecondary, this));
        p.drawText(rect.adjusted(8, 10, 0, -3), Qt::AlignLeft | Qt::AlignVCenter, line.title);
        break;
    }
    case SidebarLine::Kind::separator: {
        const qreal y = std::floor(rect.top() + 6) + 0.5;
        p.setPen(QPen(ThemeColor::color(Token::line, this), 1));
        p.drawLine(QPointF(rect.left() + 6, y), QPointF(rect.right() - 6, y));
        break;
    }
    default:
        paintRow(p, line, index);
        break;
    }
}

void SidebarView::paintRow(QPainter& p, const SidebarLine& line, int index)
{
    const QRectF rect = rowRect(line);
    const QString key = keyOf(index);
    const bool selected = isSelectedLine(index);
    const bool hovered = key == m_hoverKey;
    const bool dropTargeted = key == m_dropKey;
    const QColor accent = ThemeColor::color(Token::accent, this);
    // Pop draws all of the content in one colour; the others in their own.
    QColor content;
    bool semibold = false;
    if (m_style == SidebarStyle::pop) {
        const PopNavRowChrome chrome(selected, hovered, dropTargeted);
        chrome.paintBackground(p, rect, LumvexTheme::isDark(palette()));
        content = chrome.contentColor(accent);
        semibold = chrome.look().semibold;
    } else {
        const NavRowLook look = NavRowLook::decide(m_style, selected, hovered, dropTargeted);
        semibold = look.semibold;
        // Background shape over the whole row, indent included.
        QPainterPath shape;
        shape.addRoundedRect(rect, look.cornerRadius, look.cornerRadius);
        if (look.shadow)
            p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 20));
        if (look.fill == NavRowLook::Fill::token)
            p.fillPath(shape, withOpacity(ThemeColor::color(*look.fillToken, this), look.fillOpacity));
        if (look.outline) {
            QPainterPath inner;
            const QRectF in = rect.adjusted(0.75, 0.75, -0.75, -0.75);
            inner.addRoundedRect(in, look.cornerRadius - 0.75, look.cornerRadius - 0.75);
            p.strokePath(inner, QPen(accent, 1.5));
        }
        if (look.selectionCapsule) {
            const QRectF mark(rect.left(), rect.center().y() - 7, 3, 14);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(mark, 1.5, 1.5);
            p.setBrush(Qt::NoBrush);
        }
    }

    // Content: indent, disclosure box, icon, title, pin.
    const QColor text = content.isValid() ? content : ThemeColor::color(Token::textPrimary, this);

    const SidebarRow* row = line.kind == SidebarLine::Kind::folder ? &m_rows[line.index] : nullptr;
    const int depth = row ? row->depth : 0;
    const qreal cy = rect.center().y();
    qreal x = disclosureX(depth);
    if (hasDisclosure(index)) {
        const QPixmap chevron = symbolPixmap(isExpandedLine(index) ? QStringLiteral("chevron.down")
                                                                   : QStringLiteral("chevron.right"),
                                             Token::textSecondary, QSize(9, 9), content);
        p.drawPixmap(QPointF(x + (kDisclosureWidth - 9) / 2, cy - 4.5), chevron);
    }
    x += kDisclosureWidth + kGap;

    const QRectF iconRect(x, cy - kIconSide / 2, kIconSide, kIconSide);
    QString symbol;
    std::optional<Token> tint;
    QString name;
    switch (line.kind) {
    case SidebarLine::Kind::folder:
        symbol = row->symbol;
        tint = row->tint;
        name = row->name;
        break;
    case SidebarLine::Kind::album:
        symbol = QStringLiteral("photo.on.rectangle");
        tint = Token::systemPink;
        name = m_albums[line.index].name;
        break;
    case SidebarLine::Kind::newAlbum:
        symbol = QStringLiteral("plus.circle");
        tint = Token::textSecondary;
        name = Localization::text("新建相册…");
        break;
    case SidebarLine::Kind::thisPC:
        symbol = QStringLiteral("desktopcomputer");
        tint = Token::textSecondary;
        name = Localization::text("此电脑");
        break;
    default:
        break;
    }
    if (symbol.isEmpty()) {
        p.drawPixmap(iconRect.topLeft(), folderPixmap(content));
    } else {
        p.drawPixmap(iconRect.adjusted(1, 1, -1, -1).topLeft(), symbolPixmap(symbol, tint, QSize(14, 14), content));
    }
    x += kIconSide + kGap + 2;

    qreal right = rect.right() - kTrailing;
    if (row && row->isPinnedRoot()) {
        const QPixmap pin = symbolPixmap(QStringLiteral("pin.fill"), Token::tertiaryText, QSize(10, 10), content);
        p.save();
        p.translate(right - 5, cy);
        p.rotate(45);
        p.drawPixmap(QPointF(-5, -5), pin);
        p.restore();
        right -= 10 + kGap;
    }
    const QFont f = titleFont(semibold);
    p.setFont(f);
    p.setPen(text);
    const QFontMetricsF metrics(f);
    const qreal width = std::max<qreal>(0, right - x);
    const QString shown = metrics.elidedText(DisplayName::oneLine(name), Qt::ElideMiddle, width);
    p.drawText(QRectF(x, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               shown);
}
