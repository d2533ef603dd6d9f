/*
 * Keeps the sidebar's rows in step with application state, mounted volumes and folder listings,
 * and answers where a line lies. State and mount signals are gathered by scheduleRefresh and a
 * timer; refresh then flattens sources and pinned folders into m_rows when needed, builds m_lines
 * from the counts, and asks the loader for listings that are missing or old. Results come back
 * through applyListings and reloadSources and start the cycle again when they change the rows.
 * Folder and album lines hold an index into m_rows or m_albums, so flattening has to come before
 * rebuildLines, and painting and input depend on both.
 */
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/AppNotifications.h"
#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "Platform/VolumeMonitor.h"
#include "Utilities/Async.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/BandedScrollBar.h"
#include "Views/Common/FocusLanding.h"
#include "Views/MainWindow/Sidebar/SidebarAccessible.h"
#include "Views/MainWindow/Sidebar/SidebarRowMetrics.h"

#include <QScrollBar>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

// The binding to the state, the sources and the listings, and the geometry
// of the lines; painting, input and drag and drop live in
// SidebarView+Paint.cpp, +Input.cpp and +DragDrop.cpp.

using namespace SidebarRowMetrics;

namespace {

const QString kAlbumPrefix = QStringLiteral("album:");
const QString kNewAlbum = QStringLiteral("new-album");
const QString kThisPC = QStringLiteral("this-pc");

constexpr qreal kIndent = 14;
// Volume sources come in bursts (a disk with several partitions): one read.
constexpr int kSourcesCoalesceMilliseconds = 50;

} // namespace

SidebarView::SidebarView(AppState& state, SidebarStyle style, SettingsManager& settings, Services services,
                         QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_state(state)
    , m_style(style)
    , m_settings(settings)
    , m_sourcePool(std::make_unique<QThreadPool>())
{
    SidebarAccessible::install();
    setObjectName(QStringLiteral("sidebar"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    applyBackground();

    m_sourcePool->setMaxThreadCount(1);
    m_loader = std::make_unique<SidebarChildrenLoader>(services.cache ? *services.cache : FolderChildrenCache::shared());
    connect(m_loader.get(), &SidebarChildrenLoader::listed, this, &SidebarView::applyListings);

    m_volumes = services.volumes ? services.volumes : new VolumeMonitor(this);
    m_sourcesTimer.setSingleShot(true);
    m_sourcesTimer.setInterval(kSourcesCoalesceMilliseconds);
    connect(&m_sourcesTimer, &QTimer::timeout, this, &SidebarView::reloadSources);
    connect(m_volumes, &VolumeSource::mountsChanged, this, &SidebarView::scheduleSourcesReload);

    // Pinned folders are part of m_rows and need a reflatten. Albums, the current folder and the
    // current album lie outside it, so for them new lines and a repaint are enough.
    connect(&m_state, &AppState::pinnedFoldersChanged, this, [this] { scheduleRefresh(true); });
    connect(&m_state, &AppState::albumsChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::currentFolderChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::currentAlbumChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_state, &AppState::albumMissingItemsChanged, this, [this] { scheduleRefresh(false); });
    connect(&m_settings, &SettingsManager::folderColorStyleChanged, this, &SidebarView::restyle);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &SidebarView::restyle);

    refresh();
}

SidebarView::~SidebarView()
{
    // The loader goes first, while the members its listed signal would touch still exist.
    m_loader.reset();
    // A source read stuck on a dead mount delivers to nobody once the view
    // is gone (its context): it is left to finish rather than block quitting.
    m_sourcePool->clear();
    // The wait is limited, and on a timeout the pool is released rather than deleted, because
    // QThreadPool's destructor waits for its threads without limit.
    if (!m_sourcePool->waitForDone(SidebarChildrenLoader::quitWaitMilliseconds))
        (void)m_sourcePool.release();
}

// ---- binding ----

void SidebarView::scheduleRefresh(bool reflatten)
{
    // A request for a reflatten is kept even if later ones don't ask for it. Three signals in one
    // turn of the event loop, one of them with true, thus give a single refresh that flattens.
    m_flattenDirty = m_flattenDirty || reflatten;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &SidebarView::refresh, Qt::QueuedConnection);
}

void SidebarView::refresh()
{
    // Cleared before the work, so a change reported during it queues another refresh.
    m_refreshQueued = false;
    if (m_flattenDirty)
        flatten();
    if (m_albums != m_state.albums())
        m_albums = m_state.albums();
    rebuildLines();
    requestListings();
    viewport()->update();
    SidebarAccessible::linesChanged(this);
}

void SidebarView::flatten()
{
    m_flattenDirty = false;
    // Straight into the one list, noting expanded rows on the way: no copy
    // and no second pass over thousands of rows.
    QList<SidebarRow> rows;
    rows.reserve(m_rows.size());
    QStringList expanded;
    QHash<QString, QStringList> rootPaths;
    auto section = [&](const QList<SidebarRoot>& roots, const QString& group, int baseDepth) {
        const qsizetype before = rows.size();
        QStringList& paths = rootPaths[group];
        for (const SidebarRoot& root : roots)
            paths << root.path;
        m_tree.flattenInto(rows, roots, group, baseDepth, &expanded);
        return int(rows.size() - before);
    };
    // The order of these calls fixes the ranges in m_rows: with 5 place, 2 pinned and 1 cloud
    // rows, volumes begin at index 8. Volumes are given a base depth of 1, the other sections 0.
    m_placeRows = section(m_sources.places, QStringLiteral("places"), 0);
    m_pinnedRows = section(SidebarTree::pinnedRoots(m_state.pinnedFolders()), QStringLiteral("pinned"), 0);
    m_cloudRows = section(m_sources.cloudPlaces, QStringLiteral("cloud"), 0);
    m_volumeRows = section(m_sources.volumes, QStringLiteral("volumes"), 1);
    m_rows = std::move(rows);
    m_rootPaths = std::move(rootPaths);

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
    // Rounded up so the last fraction of a pixel can be reached: a height of 812.4 in a viewport
    // of 600 gives a range of 213. Lines shorter than the viewport give 0.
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
    // Expanded paths stand at the head of the list and want is told how many: with 2 stale ones
    // and 4 from the screen it gets 6 paths and the number 2.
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
        // New children of an unfolded folder change the rows; for a folded one just the chevron
        // can change, so a repaint will do.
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
    // Starting a running timer restarts it: changes at 0, 30 and 60 milliseconds lead to one read
    // at 110.
    m_sourcesTimer.start();
}

void SidebarView::reloadSources()
{
    // GIO is asked here, on the main thread; the file system on the worker.
    const QList<VolumeMount> mounts = m_volumes->mounts();
    // Numbers the reads. If read 2 starts before read 1 has delivered, the result of 1 is dropped
    // and m_sourcesLoading stays true until 2 arrives.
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

void SidebarView::applyBackground()
{
    // Classic fills the viewport with the window colour; the other styles leave it translucent,
    // for which the attributes are set on both the view and its viewport.
    const bool opaque = m_style == SidebarStyle::classic;
    viewport()->setAutoFillBackground(opaque);
    for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
        w->setAttribute(Qt::WA_TranslucentBackground, !opaque);
        // Turning translucency off leaves this one set.
        w->setAttribute(Qt::WA_NoSystemBackground, !opaque);
    }
    verticalScrollBar()->setSingleStep(qRound(SidebarLines::rowHeight(m_style)));
}

void SidebarView::setStyle(SidebarStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    applyBackground();
    // The turned pins are keyed by the pixmaps' cache keys, which change once those are made anew,
    // so both caches are emptied together.
    m_pixmaps.clear();
    m_turnedPins.clear();
    // The lines (section titles, separators, row heights) are the style's.
    rebuildLines();
    viewport()->update();
    SidebarAccessible::linesChanged(this);
}

void SidebarView::restyle()
{
    // Colours are baked into the pixmaps, so a theme or palette change needs new ones. Line
    // positions and elided titles don't depend on colours and stay.
    m_pixmaps.clear();
    m_turnedPins.clear();
    viewport()->update();
}

bool SidebarView::isSettled() const
{
    // Settled means nothing is pending at any of four stages: the source read, its delay timer, a
    // queued refresh and the loader.
    return !m_sourcesLoading && !m_sourcesTimer.isActive() && !m_refreshQueued && m_loader->isIdle();
}

// ---- geometry and lookups ----

int SidebarView::lineAtViewport(const QPoint& pos) const
{
    // Only the height decides, so a point in the side padding still hits the line beside it.
    return m_lines.lineAt(pos.y() + verticalScrollBar()->value());
}

QString SidebarView::keyOf(int line) const
{
    if (line < 0 || line >= m_lines.lines().size())
        return {};
    const SidebarLine& l = m_lines.lines()[line];
    switch (l.kind) {
    case SidebarLine::Kind::folder: {
        // A folder can show twice in one section (Pictures as a place and
        // under Home unfolded): a row inside two roots' trees is told apart
        // by its depth, so the keys and a screen reader each name one line.
        const SidebarRow row = m_rows[l.index];
        // Roots keep their plain id; a row below two roots gets its depth added, as in id@2.
        if (row.isRoot || !insideTwoRoots(row))
            return row.id();
        return row.id() + QLatin1Char('@') + QString::number(row.depth);
    }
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

bool SidebarView::insideTwoRoots(const SidebarRow& row) const
{
    int roots = 0;
    for (const QString& root : m_rootPaths.value(row.group)) {
        // The slash keeps /home/ab out of /home/a, and a root of / is left alone, as // would
        // match nothing. With roots /home/a and /home/a/Pictures, the row /home/a/Pictures/x
        // counts 2 and returns true.
        const bool inside = row.path == root
                            || row.path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && ++roots > 1)
            return true;
    }
    return false;
}

int SidebarView::lineOf(const QString& key) const
{
    // Exact keys go first, so that one with a depth finds its own line. An empty key would match
    // the first header or separator, which is why keyboardLine tests for it beforehand.
    const QList<SidebarLine>& lines = m_lines.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (keyOf(i) == key)
            return i;
    }
    // A folder's id alone: its first line.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == SidebarLine::Kind::folder && m_rows[lines[i].index].id() == key)
            return i;
    }
    return -1;
}

QRect SidebarView::lineRect(int line)
{
    if (line < 0 || line >= m_lines.lines().size())
        return {};
    const SidebarLine& l = m_lines.lines()[line];
    // Asking for a row that isn't fully visible scrolls it, so this is no plain lookup: a top of
    // 900 in a viewport of 600 asks for the value 600, which puts the row's top at 300. rowRect
    // has to come after, as it reads the new value.
    QScrollBar* bar = verticalScrollBar();
    if (l.top < bar->value() || l.top + l.height > bar->value() + viewport()->height())
        bar->setValue(int(l.top) - viewport()->height() / 2);
    return rowRect(l).toAlignedRect().adjusted(0, 0, -1, -1);
}

QRect SidebarView::disclosureRect(int line)
{
    // lineRect may scroll, so it runs before anything is measured. The box is given whether or not
    // the row has a chevron.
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
    // The pointer reaches into m_rows and holds until the next flatten, so it mustn't be kept
    // across a refresh.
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
    // Unlike folderRow, this and the next two lookups don't check the index; callers have to pass
    // a line that exists.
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
    // Compared by path, so a folder shown in two places is highlighted in both.
    if (l.kind == SidebarLine::Kind::folder)
        return SidebarTree::isSelected(m_rows[l.index].path, m_state.currentFolder());
    // Both ids must be present: two empty optionals compare equal, and albums without ids would
    // otherwise match.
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
    // With an indent of 14, a row at depth 2 stands 28 pixels further right than one at depth 0.
    return SidebarLines::sidePadding + depth * kIndent + kGap;
}

// ---- the viewport ----

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    rebuildLines();
    requestListings();
}

void SidebarView::scrollContentsBy(int dx, int dy)
{
    // Repaints the whole viewport instead of shifting its pixels; paintEvent reads the new scroll
    // value. Rows scrolled into view may need listing.
    viewport()->update();
    requestListings();
}

void SidebarView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The constructor sets up the timer without starting a read, so showing the view is what first
    // asks for the sources if no mount change came before.
    scheduleSourcesReload();
}

void SidebarView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    if (!Accessibility::isActive())
        return;
    // Qt tells the tree itself once this returns, and again as a menu closes
    // over it: held, so the row told on the next turn is the one landing a
    // reader hears (the tree, when it has no row). A reader that heard the
    // row before the menu opened hears it again: the keys came back.
    SidebarAccessible::focusEntered(this);
    FocusLanding::hold(this);
    if (!m_landingTellQueued) {
        m_landingTellQueued = true;
        QMetaObject::invokeMethod(this, [this] { tellLanding(); }, Qt::QueuedConnection);
    }
}

void SidebarView::tellLanding()
{
    m_landingTellQueued = false;
    // Focus may have left again since the call was queued. If no row was told, release gets true.
    const bool told = hasFocus() && SidebarAccessible::focusLanded(this);
    FocusLanding::release(this, !told);
}

void SidebarView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    if (Accessibility::isActive())
        SidebarAccessible::focusMoved(this);
}

void SidebarView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    if (event->type() == QEvent::LanguageChange) {
        // Section titles are stored in the lines in the old language, and the counts the refresh
        // builds from haven't changed, so the lines are invalidated first.
        m_lines.invalidate();
        scheduleRefresh(false);
    }
}
