#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "Platform/PosixFile.h"
#include "Views/Common/DragImage.h"

#include <algorithm>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// Drag and drop: files dragged out as a pile of their tiles, and drops onto
// folder tiles or the shown folder.

// ---- drag out ----

void ThumbnailGridView::execFileDrag(const QList<QUrl>& urls, const QPixmap& pixmap)
{
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    drag->setMimeData(mime);
    DragImage::apply(*drag, pixmap);
    // Another application must never take the files away with a move.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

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

// ---- drops ----

void ThumbnailGridView::readDragAsync(const QStringList& paths)
{
    const quint64 serial = ++m_dragSerial;
    QStringList folders = m_rules.folders();
    if (m_inputs.currentFolder)
        folders.append(*m_inputs.currentFolder);
    // Devices and resolved paths of a whole drag: one read, off the main thread.
    QtConcurrent::run([paths, folders] { return DropRules::readPlaces(paths, folders); })
        .then(this, [this, serial](DropRules::DragPlaces read) {
            if (serial == m_dragSerial && !m_dragPaths.isEmpty())
                m_dragRead = std::move(read);
        });
}

std::optional<ThumbnailGridView::DropDecision> ThumbnailGridView::decideDrop(const QDropEvent& event) const
{
    if (m_dragPaths.isEmpty())
        return std::nullopt;
    const DropRules::DragPlaces* read = m_dragRead ? &*m_dragRead : nullptr;
    std::optional<DropRules::Place> under;
    std::optional<int> underIndex;
    if (const std::optional<int> index = indexAt(event.position().toPoint())) {
        if (const std::optional<QString> folder = m_rules.folderAt(*index)) {
            underIndex = index;
            under = DropRules::placeOf(*folder, read);
        }
    }
    std::optional<DropRules::Place> shown;
    if (m_inputs.currentFolder)
        shown = DropRules::placeOf(*m_inputs.currentFolder, read);
    const std::optional<DropRules::Drop> drop =
        DropRules::decide(under, shown, DropRules::draggedPlaces(m_dragPaths, read),
                          DropRules::forcesCopy(event.modifiers()),
                          DropRules::sourceActions(event.source() != nullptr, event.possibleActions()));
    if (!drop)
        return std::nullopt;
    return DropDecision{drop->target.folder.path, drop->target.lit ? underIndex : std::nullopt, drop->operation};
}

void ThumbnailGridView::setDropMark(std::optional<int> index)
{
    moveMark(m_dropMark, index);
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
    const QStringList paths = m_dragPaths;
    const bool placesRead = m_dragRead.has_value();
    m_dragPaths.clear();
    m_dragRead.reset();
    if (!decision) {
        event->ignore();
        return;
    }
    bool copy = decision->operation == DropRules::Operation::Copy;
    const QString folder = decision->folder;
    // The drag's devices may still be read on a stalled mount: without them
    // the state object, which checks the volumes off the main thread, decides
    // between move and copy instead of the drop turning into a copy.
    if (!placesRead) {
        copy = DropRules::forcesCopy(event->modifiers())
            || !(event->source() || (event->possibleActions() & Qt::MoveAction));
        const bool allThere = std::all_of(paths.cbegin(), paths.cend(),
                                          [&](const QString& p) { return PosixFile::parentOf(p) == folder; });
        if (!copy && allThere) {
            event->ignore();
            return;
        }
    }
    // The transfer starts after the drop returns, so no question opens
    // inside it; the source is told copy, so it never deletes anything.
    QTimer::singleShot(0, this, [this, urls, folder, copy] {
        if (m_callbacks.onDropFiles)
            m_callbacks.onDropFiles(urls, folder, copy);
    });
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
