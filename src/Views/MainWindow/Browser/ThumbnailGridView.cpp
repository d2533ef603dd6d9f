#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "App/AppNotifications.h"
#include "Utilities/FolderIcon.h"
#include "App/Theme/FolderCellLook.h"
#include "App/Browser/GridKeyMap.h"
#include "App/Shell/KeyInput.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThumbnailCellLook.h"
#include "Platform/ThreadPriority.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/BackgroundRelease.h"
#include "Utilities/DisplayName.h"
#include "Views/MainWindow/Pop/PopCellStyle.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <type_traits>

namespace {

constexpr int kDragThreshold = 4;
// A cell's repaint covers its frame plus what a look may draw beyond it.
constexpr int kCellOverdraw = 4;

QFont nameFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

// Clay and Pop bring their cell styles with their themes; Classic until then.
ThemeKind paintedKind()
{
    const ThemeKind kind = LumvexTheme::activeKind();
    return kind == ThemeKind::aurora ? ThemeKind::aurora : ThemeKind::classic;
}

QRectF thumbnailSquare(const QRectF& frame)
{
    const double inset = ThumbnailCellLook::thumbnailInset;
    const double side = frame.width() - 2 * inset;
    return {frame.left() + inset, frame.top() + inset, side, side};
}

QRectF nameRect(const QRectF& frame, double pixelSize)
{
    const QRectF square = thumbnailSquare(frame);
    const double inset = ThumbnailCellLook::labelInset;
    const double top = square.bottom() + ThumbnailCellLook::labelGap;
    return {frame.left() + inset, top, frame.width() - 2 * inset,
            std::max(0.0, std::min(pixelSize * 1.5, frame.bottom() - inset - top))};
}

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

using BandedPainting::drawInBands;

} // namespace

ThumbnailGridView::ThumbnailGridView(BrowserCallbacks callbacks, ThumbnailCache& cache, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_callbacks(std::move(callbacks))
    , m_cache(cache)
{
    setFrameShape(QFrame::NoFrame);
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
    m_dragStarter = [this](const QList<QUrl>& urls, const QPixmap& pixmap) {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        drag->setMimeData(mime);
        if (!pixmap.isNull()) {
            drag->setPixmap(pixmap);
            drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / pixmap.devicePixelRatio());
        }
        // Another application must never take the files away with a move.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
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
    QList<ImageRecord> outgoing = m_rules.images();
    m_inputs = std::move(inputs);
    const GridRules::Update update = m_rules.apply(m_inputs.folders, m_inputs.images, width);
    BackgroundRelease::release(std::move(outgoing));
    if (update.reloadAll) {
        dropAllCells();
        m_maxPixelSize = layout().maxPixelSize();
    } else {
        for (int index : update.reloadItems)
            dropCell(index);
    }
    if (update.reloadAll || oldWidth != width || insetChanged)
        relayout();

    if (m_selection.count() != m_rules.count())
        m_selection.reset(m_rules.count());
    showBoundSelection();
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
}

void ThumbnailGridView::showBoundSelection()
{
    const std::vector<int> wanted = m_rules.selectedIndexes(bindings());
    if (m_selection == wanted)
        return;
    const std::vector<int> before = m_selection.indexes();
    m_selection.assign(wanted);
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

void ThumbnailGridView::relayout()
{
    const GridLayout grid = layout();
    const int height = int(std::ceil(grid.contentHeight(m_rules.count())));
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, height - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(int(grid.itemSize().height() + GridLayout::lineSpacing) / 3);
    // Names are elided to the new width when next drawn.
    updateCells();
    viewport()->update();
}

void ThumbnailGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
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
    // Under Classic the grid paints the window's background itself, which
    // lets a scroll move the pixels instead of repainting everything; the
    // other themes show their panels through it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, LumvexTheme::activeKind() == ThemeKind::classic);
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
        m_pool.start([batch, cache, self, results = m_results] {
            // Decodes give way to the interface thread.
            ThreadPriority::lowerCurrentThread(ThreadPriority::thumbnails);
            for (size_t i = batch->next++; i < batch->requests.size(); i = batch->next++) {
                const Request& request = batch->requests[i];
                if (request.token.isCancelled())
                    continue;
                std::optional<QImage> image;
                if (request.isImage)
                    image = cache->thumbnailFor(request.path, request.modifiedAt, batch->pixelSize, request.token);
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
    const QRect r = visualRect(index).adjusted(-kCellOverdraw, -kCellOverdraw, kCellOverdraw, kCellOverdraw);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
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

QString ThumbnailGridView::elidedName(const QString& name) const
{
    // Made once: a fresh font per name costs a font-engine lookup each time.
    if (!m_nameMetrics)
        m_nameMetrics.emplace(nameFont(ThumbnailCellLook().nameSize, QFont::DemiBold));
    const double width = layout().itemWidth() - 2 * ThumbnailCellLook::labelInset;
    return m_nameMetrics->elidedText(DisplayName::oneLine(name), Qt::ElideMiddle, width);
}

// ---- painting ----

QPixmap ThumbnailGridView::symbol(const QString& name, const QColor& color, int side) const
{
    const qreal dpr = devicePixelRatioF();
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb) + QLatin1Char('/')
                        + QString::number(side) + QLatin1Char('/') + QString::number(dpr);
    if (const auto it = m_symbols.constFind(key); it != m_symbols.cend())
        return *it;
    QPixmap pixmap = Symbols::icon(name).pixmap(QSize(side, side), dpr);
    {
        QPainter p(&pixmap);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(), pixmap.size() / pixmap.devicePixelRatio()), color);
    }
    if (m_symbols.size() > 64)
        m_symbols.clear();
    m_symbols.insert(key, pixmap);
    return pixmap;
}

QPixmap ThumbnailGridView::plate(const QSizeF& size, const QColor& fill, const QColor& border, double borderWidth,
                                 double radius, const QRectF& square, const QColor& squareFill,
                                 double squareRadius) const
{
    const qreal dpr = devicePixelRatioF();
    const PlateKey key{size.width(), size.height(), fill.rgba(),   border.rgba(), borderWidth,
                       radius,       square.width(), squareFill.rgba(), squareRadius, dpr};
    if (const auto it = m_plates.constFind(key); it != m_plates.cend())
        return *it;
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(QPointF(), size).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                                            -borderWidth / 2);
        p.setPen(borderWidth > 0 && border.alpha() > 0 ? QPen(border, borderWidth) : Qt::NoPen);
        p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, radius, radius);
        if (!square.isEmpty() && squareFill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(squareFill);
            p.drawRoundedRect(square, squareRadius, squareRadius);
        }
    }
    if (m_plates.size() > 64)
        m_plates.clear();
    m_plates.insert(key, pixmap);
    return pixmap;
}

void ThumbnailGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // No smooth pixmap transform: thumbnails, plates and symbols are made at
    // device pixels and drawn at whole pixels, and with the hint the raster
    // engine blends every image row by row, splitting tall ones over the
    // global thread pool and waiting for it.
    const GridLayout grid = layout();
    const QRect exposed = event->rect();
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QWidget* shell = window();
        const QBrush background = shell->palette().brush(shell->backgroundRole());
        for (const QRect& r : event->region())
            BandedPainting::fillInBands(painter, r, background, devicePixelRatioF());
    }
    const GridLayout::Range range =
        grid.visibleRange(top() + exposed.top() - kCellOverdraw, exposed.height() + 2 * kCellOverdraw, m_rules.count());
    painter.translate(0, -top());
    for (int index = range.first; index < range.end; ++index) {
        const QRectF frame = grid.frame(index);
        const auto it = m_cells.find(index);
        const Cell* cell = it == m_cells.end() ? nullptr : &it->second;
        if (m_rules.isFolder(index))
            paintFolder(painter, index, frame, cell);
        else
            paintFile(painter, index, frame, cell);
    }
    if (m_bandOrigin && !m_band.isEmpty()) {
        QColor fill = palette().color(QPalette::Highlight);
        QColor edge = fill;
        fill.setAlphaF(0.2f);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRect(m_band.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void ThumbnailGridView::paintFolder(QPainter& painter, int index, const QRectF& frame, const Cell* cell)
{
    const ThemeKind kind = paintedKind();
    const bool dark = LumvexTheme::isDark(palette());
    const FolderCellLook::Look look = FolderCellLook::look(kind, m_selection.contains(index),
                                                           m_dropMark == index, m_hovered == index);
    const QColor fill = look.background ? FolderCellLook::resolve(*look.background, kind, dark, palette())
                                        : QColor(Qt::transparent);
    const QColor border = look.border ? FolderCellLook::resolve(*look.border, kind, dark, palette())
                                      : QColor(Qt::transparent);
    drawInBands(painter, frame.topLeft().toPoint(),
                plate(frame.size(), fill, border, look.border ? look.borderWidth : 0, look.cornerRadius, {},
                      Qt::transparent, 0));

    const QRectF square = thumbnailSquare(frame);
    const double iconSide = square.width() * 0.72;
    // The icon's shadow lands between pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    FolderIcon::draw(painter,
                     QRectF(square.center().x() - iconSide / 2, square.center().y() - iconSide / 2, iconSide, iconSide),
                     m_inputs.folderStyle, dark);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double size = ThumbnailCellLook().nameSize;
    painter.setFont(nameFont(size, QFont::Normal));
    painter.setPen(FolderCellLook::resolve(look.label, kind, dark, palette()));
    const QString name = cell ? cell->name : elidedName(DisplayName::of(m_rules.folderAt(index).value_or(QString())));
    drawName(painter, nameRect(frame, size), name, cell);
}

void ThumbnailGridView::paintFile(QPainter& painter, int index, const QRectF& frame, const Cell* cell)
{
    const bool selected = m_selection.contains(index);
    const ThumbnailCellLook look =
        ThumbnailCellLook::make(paintedKind(), selected, LumvexTheme::isDark(palette()), palette());
    const QRectF square = thumbnailSquare(frame);
    // Pop: a plate and a card under the tile, the tag over it.
    if (look.plate)
        PopCellStyle::paintPlate(painter, frame, *look.plate);
    if (look.card)
        PopCellStyle::paintCard(painter, frame, *look.card);
    // Whole pixels: a fractional position would resample every blit.
    drawInBands(painter, frame.topLeft().toPoint(),
                plate(frame.size(), look.background, look.borderColor, look.borderWidth, look.cornerRadius,
                      square.translated(-frame.topLeft()), look.thumbnailBackground, look.thumbnailRadius));
    const CellImage shown = cell ? cell->image : CellImage::Placeholder;
    if (shown == CellImage::Thumbnail) {
        const QSizeF size = QSizeF(cell->thumbnail.size()) / cell->thumbnail.devicePixelRatio();
        // Drawn at a point, so the image's own pixel ratio maps it 1:1 to the device.
        const QPoint target =
            QPointF(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2).toPoint();
        if (cell->rounded == look.thumbnailRadius) {
            drawInBands(painter, target, cell->thumbnail);
        } else {
            // Rounded for another theme: clip until the cell is made again.
            QPainterPath clip;
            clip.addRoundedRect(square, look.thumbnailRadius, look.thumbnailRadius);
            painter.save();
            painter.setClipPath(clip, Qt::IntersectClip);
            drawInBands(painter, target, cell->thumbnail);
            painter.restore();
        }
    } else {
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(0.35f);
        const int side = int(square.width() * 0.4);
        const QString name = shown == CellImage::Failure ? QStringLiteral("questionmark.square.dashed")
                                                          : QStringLiteral("photo");
        painter.drawPixmap(QPointF(square.center().x() - side / 2.0, square.center().y() - side / 2.0).toPoint(),
                           symbol(name, ink, side));
    }
    if (look.thumbnailBorderWidth > 0) {
        painter.setPen(QPen(look.thumbnailBorderColor, look.thumbnailBorderWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = look.thumbnailBorderWidth / 2;
        painter.drawRoundedRect(square.adjusted(half, half, -half, -half), look.thumbnailRadius,
                                look.thumbnailRadius);
    }
    if (look.showsBadge && selected) {
        const double s = ThumbnailCellLook::badgeSize;
        // Whole pixels, so the symbol drawn on the disc stays sharp.
        const QRectF badge(QPointF(square.left() + ThumbnailCellLook::badgeInset,
                                   square.top() + ThumbnailCellLook::badgeInset)
                               .toPoint(),
                           QSizeF(s, s));
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.badgeMark);
        painter.drawEllipse(badge.adjusted(2, 2, -2, -2));
        painter.drawPixmap(badge.topLeft().toPoint(), symbol(QStringLiteral("checkmark.circle.fill"), look.badgeDisc, int(s)));
    }
    painter.setFont(nameFont(look.nameSize, look.nameWeight));
    painter.setPen(look.nameColor);
    const ImageRecord* record = m_rules.fileAt(index);
    const QString name = cell ? cell->name : elidedName(record ? record->filename : QString());
    drawName(painter, nameRect(frame, look.nameSize), name, cell);
    if (look.tag)
        PopCellStyle::paintTag(painter, frame, *look.tag, devicePixelRatioF());
}

void ThumbnailGridView::drawName(QPainter& painter, const QRectF& rect, const QString& name, const Cell* cell)
{
    // A laid-out name per cell: shaping every name on every frame is the
    // costliest part of a paint. A cell's name comes whole and is elided
    // here, so a name that fits is shaped once.
    if (cell) {
        if (cell->nameFont != painter.font() || cell->nameWidth != rect.width()) {
            // Without the scroll offset: drawStaticText leaves translations
            // out of its comparison, and any other difference lays the text
            // out again.
            const QTransform t = painter.transform();
            const QTransform shape(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0, 0, t.m33());
            const auto layOut = [&](const QString& text) {
                cell->nameText.setTextFormat(Qt::PlainText);
                cell->nameText.setText(text);
                cell->nameText.prepare(shape, painter.font());
            };
            layOut(name);
            if (cell->nameText.size().width() > rect.width())
                layOut(QFontMetricsF(painter.font()).elidedText(name, Qt::ElideMiddle, rect.width()));
            cell->nameFont = painter.font();
            cell->nameWidth = rect.width();
        }
        const QSizeF size = cell->nameText.size();
        if (size.height() <= rect.height() && size.width() <= rect.width()) {
            painter.drawStaticText(QPointF(rect.center().x() - size.width() / 2, rect.top()), cell->nameText);
            return;
        }
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, cell->nameText.text());
        return;
    }
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, name);
}

void ThumbnailGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_nameMetrics.reset();
    } else if (event->type() == QEvent::PaletteChange) {
        m_symbols.clear();
        m_plates.clear();
        viewport()->update();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        setHovered(std::nullopt);
    }
}

// ---- selection write-back ----

void ThumbnailGridView::write(const SelectionWrite& write)
{
    if (write.isEmpty())
        return;
    // Kept here too, so what runs before the next refresh sees it.
    GridBindings b = bindings();
    write.applyTo(b);
    m_inputs.selection = b.selection;
    m_inputs.folderSelection = b.folderSelection;
    m_inputs.focusedID = b.focusedID;
    if (write.selection && m_callbacks.setSelection)
        m_callbacks.setSelection(*write.selection);
    if (write.folderSelection && m_callbacks.setFolderSelection)
        m_callbacks.setFolderSelection(*write.folderSelection);
    if (write.focusedID && m_callbacks.setFocusedID)
        m_callbacks.setFocusedID(*write.focusedID);
}

void ThumbnailGridView::writeChange(const GridSelection::Change& change)
{
    if (change.isEmpty())
        return;
    for (int i : change.selected)
        updateItem(i);
    for (int i : change.deselected)
        updateItem(i);
    write(m_rules.writeBack(bindings(), m_selection.indexes(), change.selected));
}

void ThumbnailGridView::selectSingle(int index)
{
    const std::optional<SelectionWrite> w = m_rules.selectSingle(index);
    if (!w)
        return;
    const GridSelection::Change change = m_selection.click(index);
    for (int i : change.selected)
        updateItem(i);
    for (int i : change.deselected)
        updateItem(i);
    write(*w);
}

void ThumbnailGridView::perform(const GridRules::Activation& activation)
{
    if (const auto* folder = std::get_if<GridRules::OpenFolder>(&activation)) {
        if (m_callbacks.onNavigateToFolder)
            m_callbacks.onNavigateToFolder(folder->folder);
    } else if (const auto* file = std::get_if<GridRules::OpenFile>(&activation)) {
        if (m_callbacks.onActivate)
            m_callbacks.onActivate(file->record);
    }
}

// ---- mouse ----

bool ThumbnailGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

void ThumbnailGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const std::optional<int> index = indexAt(pos);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool toggles = mods & Qt::ControlModifier;
    const bool extends = mods & Qt::ShiftModifier;
    if (!index) {
        if (!toggles && !extends)
            writeChange(m_selection.clear());
        m_selection.beginBand(toggles || extends);
        m_bandOrigin = QPointF(pos) + QPointF(0, top());
        m_band = {};
        return;
    }
    if (toggles || extends) {
        writeChange(extends ? m_selection.extendTo(*index) : m_selection.toggle(*index));
        return;
    }
    // A press on an unselected item selects it at once, so a drag carries it;
    // one on a selected item waits for the release, so a drag carries them all.
    Press press{pos, *index, m_selection.contains(*index)};
    if (!press.wasSelected)
        selectSingle(*index);
    m_press = press;
}

void ThumbnailGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_press && (event->buttons() & Qt::LeftButton)) {
        if (QLineF(m_press->origin, pos).length() >= kDragThreshold) {
            const int index = m_press->index;
            m_press.reset();
            startFileDrag(index);
        }
        return;
    }
    if (m_bandOrigin && (event->buttons() & Qt::LeftButton)) {
        const QRectF old = m_band;
        m_band = QRectF(*m_bandOrigin, QPointF(pos) + QPointF(0, top())).normalized();
        writeChange(m_selection.updateBand(layout().indexesIn(m_band, m_rules.count())));
        viewport()->update(old.united(m_band).translated(0, -top()).toAlignedRect().adjusted(-2, -2, 2, 2));
        return;
    }
    if (!event->buttons()) {
        const std::optional<int> index = indexAt(pos);
        setHovered(index && m_rules.isFolder(*index) && isActiveWindow() ? index : std::nullopt);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ThumbnailGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    if (m_press) {
        const Press press = *m_press;
        m_press.reset();
        if (press.wasSelected)
            selectSingle(press.index);
    }
    if (m_bandOrigin) {
        m_selection.endBand();
        m_bandOrigin.reset();
        m_band = {};
        viewport()->update();
    }
}

void ThumbnailGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const std::optional<int> index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index) {
        m_press.reset();
        perform(m_rules.activateItem(*index));
        return;
    }
    mousePressEvent(event);
}

void ThumbnailGridView::setHovered(std::optional<int> index)
{
    if (index == m_hovered)
        return;
    if (m_hovered)
        updateItem(*m_hovered);
    m_hovered = index;
    if (m_hovered)
        updateItem(*m_hovered);
}

// ---- drag out ----

void ThumbnailGridView::startFileDrag(int index)
{
    const std::vector<GridRules::DragItem> items = m_rules.dragItems(bindings(), index);
    if (items.empty() || !m_dragStarter)
        return;
    QList<QUrl> urls;
    for (const GridRules::DragItem& item : items)
        urls << QUrl::fromLocalFile(item.path);
    // The pressed item in front.
    std::vector<GridRules::DragItem> pile;
    for (const GridRules::DragItem& item : items)
        if (item.index == index)
            pile.push_back(item);
    for (const GridRules::DragItem& item : items)
        if (item.index != index && pile.size() < 5)
            pile.push_back(item);
    m_dragStarter(urls, dragPixmap(pile));
}

QPixmap ThumbnailGridView::dragPixmap(const std::vector<GridRules::DragItem>& items) const
{
    if (items.empty())
        return {};
    const GridLayout grid = layout();
    const QSizeF tile = grid.itemSize();
    const double step = 6;
    const int behind = int(items.size()) - 1;
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap((QSizeF(tile.width() + behind * step, tile.height() + behind * step) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.85);
    auto* self = const_cast<ThumbnailGridView*>(this);
    for (int i = behind; i >= 0; --i) {
        const GridRules::DragItem& item = items[size_t(i)];
        const QRectF frame = grid.frame(item.index);
        painter.save();
        painter.translate(QPointF(i * step, i * step) - frame.topLeft());
        const auto it = m_cells.find(item.index);
        const Cell* cell = it == m_cells.end() ? nullptr : &it->second;
        if (m_rules.isFolder(item.index))
            self->paintFolder(painter, item.index, frame, cell);
        else
            self->paintFile(painter, item.index, frame, cell);
        painter.restore();
    }
    return pixmap;
}

// ---- keys ----

bool ThumbnailGridView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_callbacks.isGridActive || m_callbacks.isGridActive()) {
            TypeSelectBuffer probe = m_typeSelect;
            const GridKeyAction action = GridKeyMap::decide(KeyInput::from(*key), probe, m_inputs.ctrlActsAsCommand);
            // The menus keep their own shortcuts (trash, select all, the
            // clipboard, undo); the grid claims the keys only it decides.
            using Kind = GridKeyAction::Kind;
            const bool claim = action.kind == Kind::Move || action.kind == Kind::Jump
                               || action.kind == Kind::Activate || action.kind == Kind::Consume
                               || (action.kind == Kind::Command && action.command
                                   && action.command->kind == BrowserKeyCommand::Kind::TypeSelect);
            if (claim) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void ThumbnailGridView::keyPressEvent(QKeyEvent* event)
{
    if (m_callbacks.isGridActive && !m_callbacks.isGridActive()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const GridKeyAction action = GridKeyMap::decide(KeyInput::from(*event), m_typeSelect, m_inputs.ctrlActsAsCommand);
    using Kind = GridKeyAction::Kind;
    switch (action.kind) {
    case Kind::PassOn: {
        // The Edit menu takes these first; without it they still act here.
        using K = BrowserKeyCommand::Kind;
        const std::pair<QKeySequence::StandardKey, K> editKeys[] = {
            {QKeySequence::Copy, K::Copy}, {QKeySequence::Cut, K::Cut}, {QKeySequence::Paste, K::Paste}};
        for (const auto& [sequence, kind] : editKeys) {
            if (event->matches(sequence)) {
                performCommand({kind});
                event->accept();
                return;
            }
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    case Kind::Consume:
        break;
    case Kind::SelectAll:
        if (m_callbacks.onSelectAll)
            m_callbacks.onSelectAll();
        break;
    case Kind::Activate:
        perform(m_rules.activateFocused(bindings()));
        break;
    case Kind::Jump:
        if (const std::optional<int> to = m_rules.jumpTarget(action.toEnd)) {
            selectSingle(*to);
            scrollToItem(*to);
        }
        break;
    case Kind::Move:
        if (const std::optional<int> to = m_rules.navigationTarget(bindings(), action.step(layout().columns()))) {
            selectSingle(*to);
            scrollToItem(*to);
        }
        break;
    case Kind::Command:
        if (action.command)
            performCommand(*action.command);
        break;
    }
    event->accept();
}

void ThumbnailGridView::performCommand(const BrowserKeyCommand& command)
{
    const GridRules::CommandEffect effect = GridRules::commandEffect(command, bindings());
    if (const auto* trash = std::get_if<GridRules::Trash>(&effect)) {
        if (m_callbacks.onTrash)
            m_callbacks.onTrash(trash->ids);
    } else if (const auto* rename = std::get_if<GridRules::Rename>(&effect)) {
        if (m_callbacks.onRename)
            m_callbacks.onRename(rename->id);
    } else if (const auto* transfer = std::get_if<GridRules::Transfer>(&effect)) {
        const auto& call = transfer->cut ? m_callbacks.onCut : m_callbacks.onCopy;
        if (call)
            call(transfer->targets.ids, transfer->targets.folders);
    } else if (std::holds_alternative<GridRules::SelectAll>(effect)) {
        if (m_callbacks.onSelectAll)
            m_callbacks.onSelectAll();
    } else if (std::holds_alternative<GridRules::Paste>(effect)) {
        if (m_callbacks.onPaste)
            m_callbacks.onPaste();
    } else if (const auto* typed = std::get_if<GridRules::TypeSelect>(&effect)) {
        if (!m_callbacks.onTypeSelect)
            return;
        // A file match comes back as a focus, which the update scrolls to.
        if (const std::optional<QString> folder = m_callbacks.onTypeSelect(typed->prefix))
            if (const std::optional<int> index = m_rules.indexOfFolder(*folder))
                scrollToItem(*index);
    } else if (const auto* pass = std::get_if<GridRules::PassOn>(&effect)) {
        if (m_callbacks.onKeyCommand)
            m_callbacks.onKeyCommand(pass->command);
    }
}

// ---- context menus ----

void ThumbnailGridView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<int> index = indexAt(event->pos());
    const QSet<QString> albumIds = GridRules::currentSelection(bindings());
    GridMenus::Inputs menuInputs;
    menuInputs.isFolderPinned = m_callbacks.isFolderPinned;
    menuInputs.hasAlbumItems = bool(m_callbacks.albumMenuItems);
    const std::optional<GridMenus::Menu> menu = GridMenus::contextMenu(m_rules, bindings(), index, menuInputs);
    if (!menu)
        return;
    // The entries act on what the user sees selected.
    write(menu->write);
    showBoundSelection();

    QMenu qmenu(this);
    // Actions capture the command and the folder, never an index: the menu
    // runs its own event loop, and the items may change meanwhile.
    const std::optional<QString> menuFolder = menu->menuFolder;
    for (const GridMenus::Entry& entry : menu->entries) {
        switch (entry.kind) {
        case GridMenus::Entry::Kind::Separator:
            qmenu.addSeparator();
            break;
        case GridMenus::Entry::Kind::AlbumItems: {
            const AlbumMenus::Entries album =
                m_callbacks.albumMenuItems(GridRules::currentSelection(bindings()), &qmenu);
            if (album.isEmpty())
                break;
            qmenu.addSeparator();
            if (!album.submenu.isEmpty()) {
                QMenu* sub = qmenu.addMenu(album.submenuTitle);
                sub->addActions(album.submenu);
            }
            if (album.remove)
                qmenu.addAction(album.remove);
            break;
        }
        case GridMenus::Entry::Kind::Command: {
            QAction* action = qmenu.addAction(DisplayName::forMenu(entry.title, 0));
            action->setEnabled(entry.enabled);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            const GridMenus::Command command = *entry.command;
            QPointer<ThumbnailGridView> self(this);
            connect(action, &QAction::triggered, this, [self, command, menuFolder] {
                if (self)
                    self->runMenuCommand(command, menuFolder);
            });
            break;
        }
        }
    }
    m_menuPresenter(qmenu, event->globalPos());
}

void ThumbnailGridView::runMenuCommand(GridMenus::Command command, const std::optional<QString>& menuFolder)
{
    const GridBindings b = bindings();
    using C = GridMenus::Command;
    const auto& c = m_callbacks;
    switch (command) {
    case C::Open:
        perform(m_rules.activateFocused(b));
        break;
    case C::OpenFolder:
        if (menuFolder && c.onNavigateToFolder)
            c.onNavigateToFolder(*menuFolder);
        break;
    case C::TogglePin:
        if (menuFolder && c.onTogglePin)
            c.onTogglePin(*menuFolder);
        break;
    case C::Reveal:
        if (c.onReveal)
            c.onReveal(GridRules::currentSelection(b), b.folderSelection);
        break;
    case C::Copy:
    case C::Cut:
        if (const auto targets = GridRules::transferTargets(b)) {
            const auto& call = command == C::Cut ? c.onCut : c.onCopy;
            if (call)
                call(targets->ids, targets->folders);
        }
        break;
    case C::Paste:
        if (c.onPaste)
            c.onPaste();
        break;
    case C::NewFolder:
        if (c.onNewFolder)
            c.onNewFolder();
        break;
    case C::Batch:
        if (c.onBatch)
            c.onBatch();
        break;
    case C::Compare:
        if (c.onCompare)
            c.onCompare(GridRules::currentSelection(b));
        break;
    case C::Trash:
        if (const auto ids = GridRules::trashTargets(b); ids && c.onTrash)
            c.onTrash(*ids);
        break;
    case C::Rename:
        if (const auto id = GridRules::renameTarget(b); id && c.onRename)
            c.onRename(*id);
        break;
    case C::BatchWatermark:
        if (c.onBatchWatermark)
            c.onBatchWatermark();
        break;
    case C::CompressVideo:
        if (c.onCompressVideo)
            c.onCompressVideo();
        break;
    case C::Watermark:
    case C::Markup:
        if (const ImageRecord* record = GridMenus::singleTarget(m_rules, b)) {
            const ImageRecord copy = *record;
            const auto& call = command == C::Watermark ? c.onWatermark : c.onMarkup;
            if (call)
                call(copy);
        }
        break;
    }
}

// ---- drops ----

void ThumbnailGridView::readDragAsync(const QStringList& paths)
{
    const quint64 serial = ++m_dragSerial;
    const QStringList folders = m_rules.folders();
    const std::optional<QString> shown = m_inputs.currentFolder;
    QPointer<ThumbnailGridView> self(this);
    // Devices and resolved paths of a whole drag: one read, off the main thread.
    QtConcurrent::run([paths, folders, shown] {
        DragRead read;
        read.dragged = DropRules::readDrag(paths);
        for (const QString& folder : folders)
            read.folders.emplace(folder, DropRules::readFolder(folder));
        if (shown)
            read.shown = DropRules::readFolder(*shown);
        return read;
    }).then(this, [this, serial](DragRead read) {
        if (serial == m_dragSerial && !m_dragPaths.isEmpty())
            m_dragRead = std::move(read);
    });
}

std::optional<ThumbnailGridView::DropDecision> ThumbnailGridView::decideDrop(const QDropEvent& event) const
{
    if (m_dragPaths.isEmpty())
        return std::nullopt;
    // Until the worker answers, places without devices: the drop copies.
    auto unread = [](const QString& path) { return DropRules::Place{QDir::cleanPath(path), QDir::cleanPath(path), {}}; };
    QList<DropRules::Place> dragged;
    if (m_dragRead) {
        dragged = m_dragRead->dragged;
    } else {
        for (const QString& p : m_dragPaths)
            dragged << unread(p);
    }
    std::optional<DropRules::Place> under;
    std::optional<int> underIndex;
    if (const std::optional<int> index = indexAt(event.position().toPoint())) {
        if (const std::optional<QString> folder = m_rules.folderAt(*index)) {
            underIndex = index;
            if (m_dragRead) {
                const auto it = m_dragRead->folders.find(*folder);
                under = it != m_dragRead->folders.end() ? it->second : unread(*folder);
            } else {
                under = unread(*folder);
            }
        }
    }
    std::optional<DropRules::Place> shown;
    if (m_inputs.currentFolder)
        shown = m_dragRead && m_dragRead->shown ? *m_dragRead->shown : unread(*m_inputs.currentFolder);
    const std::optional<DropRules::Target> target = DropRules::target(under, shown, dragged);
    if (!target)
        return std::nullopt;
    // Our own views let the rules choose; others offer what they offer.
    const Qt::DropActions actions = event.source() ? Qt::DropActions(Qt::CopyAction | Qt::MoveAction)
                                                   : event.possibleActions();
    const std::optional<DropRules::Operation> op = DropRules::operation(
        dragged, target->folder, DropRules::forcesCopy(event.modifiers()), actions);
    if (!op)
        return std::nullopt;
    return DropDecision{target->folder.path, target->lit ? underIndex : std::nullopt, *op};
}

void ThumbnailGridView::setDropMark(std::optional<int> index)
{
    if (index == m_dropMark)
        return;
    if (m_dropMark)
        updateItem(*m_dropMark);
    m_dropMark = index;
    if (m_dropMark)
        updateItem(*m_dropMark);
}

void ThumbnailGridView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragUrls = event->mimeData()->urls();
    m_dragPaths = DropRules::localPaths(m_dragUrls);
    m_dragRead.reset();
    if (m_dragPaths.isEmpty()) {
        event->ignore();
        return;
    }
    readDragAsync(m_dragPaths);
    dragMoveEvent(event);
    // Entering is taken even where no drop lands, so the moves keep coming.
    event->accept();
}

void ThumbnailGridView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<DropDecision> decision = decideDrop(*event);
    if (!decision) {
        setDropMark(std::nullopt);
        event->ignore();
        return;
    }
    setDropMark(decision->mark);
    event->setDropAction(decision->operation == DropRules::Operation::Move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void ThumbnailGridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropMark(std::nullopt);
    m_dragPaths.clear();
    m_dragRead.reset();
    event->accept();
}

void ThumbnailGridView::dropEvent(QDropEvent* event)
{
    setDropMark(std::nullopt);
    const std::optional<DropDecision> decision = decideDrop(*event);
    const QList<QUrl> urls = m_dragUrls;
    m_dragPaths.clear();
    m_dragRead.reset();
    if (!decision) {
        event->ignore();
        return;
    }
    const bool copy = decision->operation == DropRules::Operation::Copy;
    const QString folder = decision->folder;
    // The transfer starts after the drop returns, so no question opens
    // inside it; the source is told copy, so it never deletes anything.
    QTimer::singleShot(0, this, [this, urls, folder, copy] {
        if (m_callbacks.onDropFiles)
            m_callbacks.onDropFiles(urls, folder, copy);
    });
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
