#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThumbnailCellLook.h"
#include "Platform/ThreadPriority.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/BackgroundRelease.h"
#include "Utilities/DisplayName.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/BandedScrollBar.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Browser/ThumbnailGridAccessible.h"
#include "Views/MainWindow/Browser/ThumbnailGridPainting.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>

// The cell pool and its thumbnail requests; painting, input and drag and
// drop live in ThumbnailGridView+Paint.cpp, +Input.cpp and +DragDrop.cpp.

using ThumbnailGridPainting::kCellOverdraw;
using ThumbnailGridPainting::paintedKind;
using ThumbnailGridPainting::thumbnailSquare;

namespace {

// Scales a thumbnail to fit the tile's square in device pixels and rounds
// the square's corners where the image reaches them, ready to draw.
QImage prepared(const QImage& image, int sidePixels, qreal dpr, double radius)
{
    QImage scaled = image;
    if (scaled.width() > sidePixels || scaled.height() > sidePixels)
        scaled = scaled.scaled(sidePixels, sidePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        // The square's rounded outline, placed as the image sits centred in it.
        const QPointF offset((sidePixels - scaled.width()) / 2.0, (sidePixels - scaled.height()) / 2.0);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(-offset, QSizeF(sidePixels, sidePixels)), radius * dpr, radius * dpr);
        p.setClipPath(clip);
        p.drawImage(0, 0, scaled);
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace


ThumbnailGridView::ThumbnailGridView(BrowserCallbacks callbacks, ThumbnailCache& cache, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_callbacks(std::move(callbacks))
    , m_cache(cache)
{
    ThumbnailGridAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_maxPixelSize = layout().maxPixelSize();
    // Workers beside the cache's decode slots for files that need none, but
    // a core stays free for the interface.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 2, ThumbnailCache::kDefaultLimit + 2));
    updateBackground();
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        updateBackground();
        viewport()->update();
    });
    m_dragStarter = [this](const QList<QUrl>& urls, const QPixmap& pixmap) { execFileDrag(urls, pixmap); };
    m_menuPresenter = [](QMenu& menu, const QPoint& pos) { menu.exec(pos); };
    // The first keys work at once.
    QTimer::singleShot(0, this, [this] {
        if (window() && window()->isActiveWindow() && !QApplication::focusWidget())
            setFocus(Qt::OtherFocusReason);
    });
}

ThumbnailGridView::~ThumbnailGridView()
{
    dropAllCells();
    m_closing.cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

GridLayout ThumbnailGridView::layout() const
{
    return GridLayout(m_inputs.itemWidth, viewport()->width(), m_inputs.bottomInset);
}

GridBindings ThumbnailGridView::bindings() const
{
    return {m_inputs.selection, m_inputs.folderSelection, m_inputs.focusedID};
}

int ThumbnailGridView::top() const
{
    return verticalScrollBar()->value();
}

// ---- the update cycle ----

void ThumbnailGridView::setInputs(BrowserInputs inputs)
{
    const double oldWidth = GridLayout::clampedItemWidth(m_inputs.itemWidth);
    const double width = GridLayout::clampedItemWidth(inputs.itemWidth);
    const bool folderStyleChanged = inputs.folderStyle != m_inputs.folderStyle;
    const bool insetChanged = inputs.bottomInset != m_inputs.bottomInset;
    // The list a search replaces is often held here alone.
    ImageRows outgoing = m_rules.images();
    const bool placeChanged = inputs.placeName != m_inputs.placeName || inputs.currentFolder != m_inputs.currentFolder;
    // The focused file in view before a new list: it stays in view where the
    // new list puts it (a search that found it, cleared, moves it far down).
    const std::optional<int> focusBefore = m_inputs.focusedID ? m_rules.indexOfFile(*m_inputs.focusedID) : std::nullopt;
    const bool focusWasShown = focusBefore && isVisible()
                               && std::lround(layout().scrolledToShow(*focusBefore, top(), viewport()->height())) == top();
    const std::optional<QString> focusedBefore = m_inputs.focusedID;
    m_inputs = std::move(inputs);
    const GridRules::Update update = m_rules.apply(m_inputs.folders, m_inputs.images, width);
    BackgroundRelease::release(std::move(outgoing).takeRecords());
    if (update.reloadAll) {
        dropAllCells();
        m_topAnchor.reset(); // another list: its indexes mean other items
        m_maxPixelSize = layout().maxPixelSize();
    } else {
        for (int index : update.reloadItems)
            dropCell(index);
    }
    const bool fromTop = m_placeScroll.startsAtTop(m_inputs.placeSerial, m_inputs.listing, update.reloadAll);
    if (fromTop) {
        // Nothing of the place before: no scroll place, no focus scrolled
        // to (the anchor of a Shift+click goes below).
        m_topAnchor.reset();
        m_pendingScroll.reset();
        m_rules.focusScroll(std::nullopt);
    } else if (update.reloadAll && focusWasShown && m_inputs.focusedID == focusedBefore) {
        m_rules.focusScroll(std::nullopt);
    }
    if (update.reloadAll || oldWidth != width || insetChanged)
        relayout();
    if (fromTop)
        verticalScrollBar()->setValue(0);
    if (update.reloadAll)
        ThumbnailGridAccessible::listChanged(this);
    // The list is named by its folder or album: a reader that stays running hears the new one.
    if (placeChanged && accessibleName().isEmpty()) {
        WhenShown::apply(this, QStringLiteral("place"), [this] {
            if (accessibleName().isEmpty())
                Accessibility::notify(this, QAccessible::NameChanged);
        });
    }

    if (m_selection.count() != m_rules.count())
        m_selection.reset(m_rules.count());
    showBoundSelection();
    if (fromTop) {
        // A Shift+click in the new place extends from nothing of the old one.
        const std::vector<int> shown = m_selection.indexes();
        m_selection.reset(m_rules.count());
        m_selection.assign(shown);
    }
    followRing();
    if (const std::optional<int> focus = m_rules.focusScroll(m_inputs.focusedID)) {
        // Before the first show the viewport has no width, so no columns.
        if (isVisible())
            scrollToItem(*focus);
        else
            m_pendingScroll = m_inputs.focusedID;
    }
    if (m_dropMark && !m_rules.isFolder(*m_dropMark))
        m_dropMark.reset();
    if (m_hovered && !m_rules.isFolder(*m_hovered))
        m_hovered.reset();
    updateCells();
    if (folderStyleChanged || !update.reloadItems.empty())
        viewport()->update();
    // A landing still to be told tells the item itself, once. A file opened
    // from here (Return with nothing current) is told by the viewer taking
    // the keys, not by the grid it covers.
    const bool active = !m_callbacks.isGridActive || m_callbacks.isGridActive();
    if (Accessibility::isActive() && !m_landingTellQueued && !m_landingUntold && active)
        ThumbnailGridAccessible::focusMoved(this);
}

void ThumbnailGridView::showBoundSelection()
{
    const std::vector<int> wanted = m_rules.selectedIndexes(bindings(), m_inputs.allImagesSelected);
    if (m_selection == wanted)
        return;
    const std::vector<int> before = m_selection.indexes();
    m_selection.assign(wanted);
    if (Accessibility::isActive())
        ThumbnailGridAccessible::selectionReplaced(this, before, wanted);
    // Only the cells that changed: a selection step repaints one or two.
    std::vector<int> changed;
    std::set_symmetric_difference(before.begin(), before.end(), wanted.begin(), wanted.end(),
                                  std::back_inserter(changed));
    if (changed.size() > 64) {
        viewport()->update();
        return;
    }
    for (int index : changed)
        updateItem(index);
}

std::optional<int> ThumbnailGridView::ringItem() const
{
    return hasFocus() ? m_rules.keyboardCursor(bindings()) : std::nullopt;
}

void ThumbnailGridView::followRing()
{
    const std::optional<int> ring = ringItem();
    if (ring == m_ringAt)
        return;
    if (m_ringAt && *m_ringAt < m_rules.count())
        updateItem(*m_ringAt);
    if (ring)
        updateItem(*ring);
    m_ringAt = ring;
}

void ThumbnailGridView::relayout()
{
    const GridLayout grid = layout();
    const int height = int(std::ceil(grid.contentHeight(m_rules.count())));
    QScrollBar* bar = verticalScrollBar();
    // Another column count (a wider or narrower pane, another shell, another
    // icon size) keeps the item at the top in place, not the pixel offset,
    // which would land rows away.
    std::optional<TopAnchor> anchor;
    const int count = m_rules.count();
    if (m_shownLayout && m_shownLayout->columns() != grid.columns() && count > 0 && bar->value() > 0) {
        if (m_topAnchor && m_topAnchor->value == bar->value() && m_topAnchor->item < count) {
            anchor = m_topAnchor;
        } else {
            const int top = m_shownLayout->visibleRange(bar->value(), 1, count).first;
            if (top < count)
                anchor = TopAnchor{top, bar->value() - m_shownLayout->frame(top).top(), 0};
        }
    }
    m_shownLayout = grid;
    bar->setRange(0, std::max(0, height - viewport()->height()));
    if (anchor) {
        bar->setValue(int(std::lround(grid.frame(anchor->item).top() + anchor->offset)));
        anchor->value = bar->value();
        m_topAnchor = anchor;
    }
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(int(grid.itemSize().height() + GridLayout::lineSpacing) / 3);
    // Names are elided to the new width when next drawn.
    updateCells();
    viewport()->update();
}

void ThumbnailGridView::resizeEvent(QResizeEvent* event)
{
    // The item the keys are on, when it showed whole before: a pane that
    // grows shorter (the viewer's bar giving way to the browsing header)
    // never hides it.
    std::optional<int> keptInView;
    if (const std::optional<int> cursor = m_rules.keyboardCursor(bindings());
        cursor && m_shownLayout && event->oldSize().isValid()) {
        const int oldHeight = viewport()->height() - (event->size().height() - event->oldSize().height());
        const QRectF frame = m_shownLayout->frame(*cursor);
        if (frame.top() >= top() && frame.bottom() <= top() + oldHeight)
            keptInView = cursor;
    }
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // Another column count keeps the top item (relayout), and the item the
    // keys are on still in view (the scroll bar a longer list brings).
    if (keptInView)
        scrollToItem(*keptInView);
    if (isVisible())
        scrollToPending();
}

void ThumbnailGridView::scrollToPending()
{
    if (!m_pendingScroll)
        return;
    if (const std::optional<int> index = m_rules.indexOfFile(*m_pendingScroll))
        scrollToItem(*index);
    m_pendingScroll.reset();
}

void ThumbnailGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
    scrollToPending();
    ThumbnailGridAccessible::shown(this);
}

void ThumbnailGridView::scrollContentsBy(int dx, int dy)
{
    updateCells();
    // Moves what is drawn and repaints only the rows it uncovers (all of it
    // when the viewport is see-through).
    viewport()->scroll(dx, dy);
}

void ThumbnailGridView::updateBackground()
{
    // Where the theme's ground under the grid is opaque the grid paints it
    // itself, which lets a scroll move the pixels instead of repainting
    // everything; the other themes show their panels through it.
    const bool opaque = ThumbnailGridPainting::opaqueGround(LumvexTheme::activeKind(), false, palette()).has_value();
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void ThumbnailGridView::setFolderDecoration(FolderDecorationFactory factory)
{
    // Only folder cells carry a decoration: they are made again with the new
    // drawing. File cells keep their thumbnails, so a theme switch shows them
    // at once instead of placeholders and asks the cache nothing.
    m_decorate = std::move(factory);
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int index = it->first;
        ++it;
        if (m_rules.folderAt(index))
            dropCell(index);
    }
    updateCells();
}

int ThumbnailGridView::cellOverdraw() const
{
    const ThemeKind kind = paintedKind();
    const bool dark = LumvexTheme::isDark(palette());
    return std::max(ThumbnailGridPainting::overdraw(ThumbnailCellLook::make(kind, false, dark, palette())),
                    ThumbnailGridPainting::overdraw(ThumbnailCellLook::make(kind, true, dark, palette())));
}

void ThumbnailGridView::scrollToItem(int index)
{
    if (index < 0 || index >= m_rules.count())
        return;
    const double to = layout().scrolledToShow(index, top(), viewport()->height());
    verticalScrollBar()->setValue(int(std::lround(to)));
}

std::optional<int> ThumbnailGridView::indexAt(QPoint viewportPoint) const
{
    return layout().indexAt(QPointF(viewportPoint) + QPointF(0, top()), m_rules.count());
}

QRect ThumbnailGridView::visualRect(int index) const
{
    return layout().frame(index).translated(0, -top()).toAlignedRect();
}

// ---- the cell pool ----

void ThumbnailGridView::updateCells()
{
    const GridLayout grid = layout();
    const GridLayout::Range range =
        viewport()->height() > 0 ? grid.visibleRange(top(), viewport()->height(), m_rules.count(), 1)
                                 : GridLayout::Range{};
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first < range.first || it->first >= range.end) {
            const int index = it->first;
            ++it;
            dropCell(index);
        } else {
            ++it;
        }
    }
    // Reading order: the requests leave top left first.
    for (int index = range.first; index < range.end; ++index) {
        if (m_cells.count(index))
            continue;
        Cell& cell = m_cells[index];
        if (const std::optional<QString> folder = m_rules.folderAt(index)) {
            cell.path = *folder;
            cell.name = DisplayName::oneLine(DisplayName::of(*folder));
            if (m_decorate) {
                cell.decoration = m_decorate([this, index] { updateItem(index); });
                if (cell.decoration)
                    cell.decoration->setFolder(*folder);
            }
        } else if (const ImageRecord* record = m_rules.fileAt(index)) {
            cell.path = record->path;
            cell.modifiedAt = record->modifiedAt;
            cell.name = DisplayName::oneLine(record->filename);
            startRequest(index, cell);
        }
    }
    startPendingRequests();
}

void ThumbnailGridView::dropCell(int index)
{
    const auto it = m_cells.find(index);
    if (it == m_cells.end())
        return;
    it->second.request.cancel();
    m_cells.erase(it);
    updateItem(index);
}

void ThumbnailGridView::dropAllCells()
{
    for (auto& [index, cell] : m_cells) {
        cell.request.cancel();
    }
    m_cells.clear();
}

void ThumbnailGridView::startRequest(int index, Cell& cell)
{
    const ImageRecord* record = m_rules.fileAt(index);
    if (!record)
        return;
    cell.serial = m_nextSerial++;
    ++m_requestsStarted;
    cell.image = CellImage::Placeholder;
    m_pending.push_back({index, cell.serial, cell.request, record->path, record->modifiedAt,
                         FolderScanner::isImageExtension(record->format)});
}

void ThumbnailGridView::startPendingRequests()
{
    if (m_pending.empty())
        return;
    // One batch for all cells that came into view together: a few workers
    // drain it in reading order instead of one wake-up per cell.
    struct Batch {
        std::vector<Request> requests;
        std::atomic<size_t> next{0};
        int side = 1;
        qreal dpr = 1;
        double radius = 0;
        int pixelSize = 0;
    };
    auto batch = std::make_shared<Batch>();
    batch->requests = std::move(m_pending);
    m_pending.clear();
    batch->dpr = devicePixelRatioF();
    batch->side = std::max(1, int(std::lround(thumbnailSquare(layout().frame(0)).width() * batch->dpr)));
    batch->radius = ThumbnailCellLook::make(paintedKind(), false, LumvexTheme::isDark(palette()), palette())
                        .thumbnailRadius;
    batch->pixelSize = m_maxPixelSize;
    for (const Request& request : batch->requests)
        if (const auto it = m_cells.find(request.index); it != m_cells.end() && it->second.serial == request.serial)
            it->second.rounded = batch->radius;
    ThumbnailCache* cache = &m_cache;
    QPointer<ThumbnailGridView> self(this);
    const int workers = std::min(int(batch->requests.size()), std::max(1, m_pool.maxThreadCount()));
    for (int w = 0; w < workers; ++w) {
        m_pool.start([batch, cache, self, results = m_results, closing = m_closing] {
            // Decodes give way to the interface thread.
            ThreadPriority::lowerCurrentThread(ThreadPriority::thumbnails);
            for (size_t i = batch->next++; i < batch->requests.size(); i = batch->next++) {
                const Request& request = batch->requests[i];
                if (request.token.isCancelled())
                    continue;
                std::optional<QImage> image;
                if (request.isImage)
                    image = cache->thumbnailFor(request.path, request.modifiedAt, batch->pixelSize, request.token,
                                                closing);
                else
                    image = cache->fileThumbnailFor(request.path, batch->pixelSize);
                if (request.token.isCancelled())
                    continue;
                // Scaled here; the main thread only draws.
                if (image && !image->isNull())
                    image = prepared(*image, batch->side, batch->dpr, batch->radius);
                else
                    image.reset();
                bool first = false;
                {
                    QMutexLocker lock(&results->mutex);
                    first = results->items.empty();
                    results->items.push_back({request.index, request.serial, std::move(image)});
                }
                // The call already queued takes this result along.
                if (first)
                    QMetaObject::invokeMethod(
                        qApp,
                        [self] {
                            if (self)
                                self->applyResults();
                        },
                        Qt::QueuedConnection);
            }
        });
    }
}

void ThumbnailGridView::applyResults()
{
    std::vector<Results::Item> items;
    {
        QMutexLocker lock(&m_results->mutex);
        items.swap(m_results->items);
    }
    for (Results::Item& item : items)
        applyThumbnail(item.index, item.serial, std::move(item.image));
}

void ThumbnailGridView::applyThumbnail(int index, quint64 serial, std::optional<QImage> image)
{
    // A result for a cell that scrolled away or was made again is dropped.
    const auto it = m_cells.find(index);
    if (it == m_cells.end() || it->second.serial != serial)
        return;
    Cell& cell = it->second;
    if (image) {
        cell.thumbnail = std::move(*image);
        cell.image = CellImage::Thumbnail;
    } else {
        cell.thumbnail = {};
        cell.image = CellImage::Failure;
    }
    updateItem(index);
    Q_EMIT cellImageChanged(index);
}

void ThumbnailGridView::updateItem(int index)
{
    const int m = cellOverdraw();
    const QRect r = visualRect(index).adjusted(-m, -m, m, m);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void ThumbnailGridView::updateItems(const GridSelection::Change& change)
{
    // A click after select all deselects every file: one repaint, not a
    // rectangle for each.
    if (change.selected.size() + change.deselected.size() > 64) {
        viewport()->update();
        return;
    }
    for (int i : change.selected)
        updateItem(i);
    for (int i : change.deselected)
        updateItem(i);
}

void ThumbnailGridView::moveMark(std::optional<int>& mark, std::optional<int> index)
{
    if (index == mark)
        return;
    if (mark)
        updateItem(*mark);
    mark = index;
    if (mark)
        updateItem(*mark);
}

ThumbnailGridView::CellImage ThumbnailGridView::cellImage(int index) const
{
    const auto it = m_cells.find(index);
    return it == m_cells.end() ? CellImage::None : it->second.image;
}

QImage ThumbnailGridView::cellThumbnail(int index) const
{
    const auto it = m_cells.find(index);
    return it == m_cells.end() ? QImage() : it->second.thumbnail;
}

qint64 ThumbnailGridView::cellBytes() const
{
    qint64 bytes = 0;
    for (const auto& [index, cell] : m_cells)
        bytes += cell.thumbnail.sizeInBytes();
    return bytes;
}
