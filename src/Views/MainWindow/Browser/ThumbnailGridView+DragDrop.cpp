#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

// Drag and drop: files dragged out as a pile of their tiles, and drops onto
// folder tiles or the shown folder.

// ---- drag out ----

void ThumbnailGridView::execFileDrag(const QList<QUrl>& urls, const QPixmap& pixmap)
{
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
