#include "Views/MainWindow/Browser/BrowserTableView.h"

#include "App/Browser/BrowserKeyCommands.h"
#include "App/Shell/KeyRouting.h"
#include "App/Browser/ListContextMenu.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Browser/SelectionRules.h"
#include "Platform/PosixFile.h"
#include "Views/Common/Accessibility.h"
#include "Utilities/FolderIcon.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/MenuEndLanding.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/Common/ScrollAreaAccessible.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/MainWindow/Browser/DetailsHeaderView.h"
#include "Views/Common/DragImage.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/ValueMenu.h"
#include "Views/Common/WhenShown.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

constexpr int kDragThreshold = 4;
constexpr int kDragIconSize = 32;
constexpr int kDragIconOffset = 3;
constexpr int kDragIconCount = 5;

QPixmap dragPile(const QStringList& paths, const QSet<QString>& folders, qreal scale)
{
    const int count = int(std::min<qsizetype>(paths.size(), kDragIconCount));
    const int side = kDragIconSize + (count - 1) * kDragIconOffset;
    QPixmap pile(QSize(side, side) * scale);
    pile.setDevicePixelRatio(scale);
    pile.fill(Qt::transparent);
    QPainter p(&pile);
    static const QMimeDatabase mimes;
    // The first item lies on top, the others piled behind it.
    for (int i = count - 1; i >= 0; --i) {
        const QRect box(i * kDragIconOffset, i * kDragIconOffset, kDragIconSize, kDragIconSize);
        const QString& path = paths.at(i);
        if (folders.contains(path)) {
            FolderIcon::draw(p, box, SettingsManager::FolderColorStyle{}, false);
            continue;
        }
        QIcon icon = QIcon::fromTheme(mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).iconName());
        if (icon.isNull())
            icon = Symbols::icon(QStringLiteral("doc"));
        icon.paint(&p, box);
    }
    return pile;
}

} // namespace

BrowserTableView::BrowserTableView(BrowserRowsModel* rows, QWidget* parent)
    : QTableView(parent)
    , m_rows(rows)
{
    // Its header views are scroll areas to a reader: Qt's own interface for
    // them reads a child index past its list's end when the model resets
    // under a reader (a crash); this one checks it. The main window installs
    // it too; the table does not count on being in one.
    ScrollAreaAccessible::install();
    setModel(rows);
    // A reset empties the selection model: the next apply selects again.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        m_appliedKnown = false;
        m_appliedExact = false;
    });
    // Other row changes move ids under the selection.
    const auto rowsMoved = [this] { m_appliedExact = false; };
    connect(rows, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(rows, &QAbstractItemModel::rowsMoved, this, rowsMoved);
    connect(rows, &QAbstractItemModel::layoutChanged, this, rowsMoved);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    // The rows show the selection, not whether the keys are here.
    FocusRingOverlay::attach(this);
    setDragEnabled(false); // drags start in our own mouse handlers
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setHorizontalHeader(new DetailsHeaderView(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Out of sight (another view, or under the viewer), the table follows
    // the listing without a word and tells it as it shows.
    WhenShown::quietWhileHidden(this);
}

std::optional<BrowserKeyCommand> BrowserTableView::decide(const QKeyEvent& event, bool keepBuffer)
{
    if (keepBuffer)
        return BrowserKeyCommands::command(KeyInput::from(event), m_typeSelect, m_inputs.ctrlActsAsCommand);
    TypeSelectBuffer probe = m_typeSelect;
    return BrowserKeyCommands::command(KeyInput::from(event), probe, m_inputs.ctrlActsAsCommand);
}

bool BrowserTableView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<BrowserKeyCommand> command = decide(*key, false);
        if (command && BrowserKeyCommands::claims(*command)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void BrowserTableView::focusInEvent(QFocusEvent* event)
{
    // The keys land on a row, as in the grid and Qt's own lists: the current
    // one, else the first, told to a reader (Qt's table tells only the table,
    // and after a reset it would leave the first row current unheard). A
    // click makes its own row current.
    if (event->reason() != Qt::MouseFocusReason && selectionModel()) {
        if (!currentIndex().isValid() && m_rows->rowCount() > 0) {
            m_landing = true;
            selectionModel()->setCurrentIndex(m_rows->index(0, 0), QItemSelectionModel::NoUpdate); // told below
            m_landing = false;
        }
        // The row the keys land on shows before it is told.
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        // Qt tells the table itself once this returns, and again as a menu
        // that chose the view closes over it: held, so the row told after
        // them is the one landing a reader hears (the table, when no row is).
        FocusLanding::hold(this);
        m_landingFromMenu = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason;
        if (!m_tellQueued) {
            m_tellQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_tellQueued = false;
                    // Back from a menu, the choice runs first: one that opens
                    // a window over the table leaves this landing untold.
                    QPointer<BrowserTableView> self(this);
                    const auto tell = [self](bool heard) {
                        if (self)
                            FocusLanding::release(self, heard && !self->tellCurrent());
                    };
                    if (!std::exchange(m_landingFromMenu, false) || !MenuEndLanding::tellsLandingOf(this, tell))
                        tell(true);
                },
                Qt::QueuedConnection);
        }
    }
    QTableView::focusInEvent(event);
}

bool BrowserTableView::tellCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !hasFocus() || !isVisible() || !Accessibility::isActive())
        return false;
    // A row of the folder just left, kept until the new one's listing comes:
    // gone by the time a reader asks for it. The new rows tell their own.
    if (m_inputs.currentFolder && QFileInfo(m_rows->idAt(current.row())).absolutePath() != *m_inputs.currentFolder)
        return false;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
    const int child = cell ? table->indexOfChild(cell) : -1;
    if (child < 0)
        return false;
    QAccessibleEvent told(this, QAccessible::Focus);
    told.setChild(child);
    Accessibility::send(told);
    return true;
}

void BrowserTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() && KeyRouting::ignoresAutoRepeat(event->key())) {
        event->accept();
        return;
    }
    // With nothing chosen, the row the keys landed on is only marked: the
    // first Up or Down chooses it, as the grid's first arrow chooses its
    // first item, so the first file is never stepped over.
    const bool plainArrow = (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
                            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainArrow && currentIndex().isValid() && selectionModel() && !selectionModel()->hasSelection()) {
        const QModelIndex current = m_rows->index(currentIndex().row(), 0);
        const bool moved = current != currentIndex(); // a move is told by currentChanged
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(current);
        if (!moved)
            tellCurrent();
        event->accept();
        return;
    }
    if (const std::optional<BrowserKeyCommand> command = decide(*event, true)) {
        performKeyCommand(*command);
        event->accept();
        return;
    }
    // The Edit menu takes these first; without it they still act here.
    using K = BrowserKeyCommand::Kind;
    const std::pair<QKeySequence::StandardKey, K> editKeys[] = {
        {QKeySequence::SelectAll, K::SelectAll}, {QKeySequence::Copy, K::Copy},
        {QKeySequence::Cut, K::Cut}, {QKeySequence::Paste, K::Paste}};
    for (const auto& [sequence, kind] : editKeys) {
        if (event->matches(sequence)) {
            performKeyCommand({kind});
            event->accept();
            return;
        }
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QSet<QString> ids = mergedSelection();
        // Before any row is chosen, the one the focus frame marks.
        if (ids.isEmpty() && currentIndex().isValid())
            ids.insert(m_rows->idAt(currentIndex().row()));
        if (openIds(ids))
            event->accept();
        else
            event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BrowserTableView::performKeyCommand(const BrowserKeyCommand& command)
{
    using K = BrowserKeyCommand::Kind;
    const bool hasTransfer = !m_inputs.selection.isEmpty() || !m_inputs.folderSelection.isEmpty();
    switch (command.kind) {
    case K::Trash:
        if (!m_inputs.selection.isEmpty() && m_callbacks.onTrash)
            m_callbacks.onTrash(m_inputs.selection);
        break;
    case K::Rename:
        // The one selected file, never the table's current row.
        if (m_inputs.selection.size() == 1 && m_callbacks.onRename)
            m_callbacks.onRename(*m_inputs.selection.cbegin());
        break;
    case K::SelectAll: {
        // The state's kept set of these very files, else one made here.
        std::optional<QSet<QString>> all;
        if (m_callbacks.displayedIds)
            all = m_callbacks.displayedIds(m_inputs.images);
        const bool kept = all.has_value();
        if (!kept) {
            all.emplace();
            all->reserve(m_inputs.images.size());
            for (const ImageRecord& r : std::as_const(m_inputs.images))
                all->insert(r.path);
        }
        if (*all != m_inputs.selection) {
            m_inputs.selection = *all;
            if (kept && m_callbacks.setAllImagesSelected) {
                m_inputs.allImagesSelected = true;
                m_callbacks.setAllImagesSelected();
            } else if (m_callbacks.setSelection) {
                m_callbacks.setSelection(*all);
            }
        }
        break;
    }
    case K::Copy:
        if (hasTransfer && m_callbacks.onCopy)
            m_callbacks.onCopy(m_inputs.selection, m_inputs.folderSelection);
        break;
    case K::Cut:
        if (hasTransfer && m_callbacks.onCut)
            m_callbacks.onCut(m_inputs.selection, m_inputs.folderSelection);
        break;
    case K::Paste:
        if (m_callbacks.onPaste)
            m_callbacks.onPaste();
        break;
    case K::TypeSelect:
        if (m_callbacks.onTypeSelect)
            m_callbacks.onTypeSelect(command.prefix);
        // After the browser's refresh has brought the new selection in.
        QTimer::singleShot(0, this, [this] {
            scrollToSingleSelection(QAbstractItemView::EnsureVisible);
            Q_EMIT typeSelected();
        });
        break;
    default:
        if (m_callbacks.onKeyCommand)
            m_callbacks.onKeyCommand(command);
        break;
    }
}

bool BrowserTableView::openIds(const QSet<QString>& ids)
{
    const SelectionRules::OpenTarget target = SelectionRules::openTarget(ids, m_rows->folders(), m_rows->images());
    if (target.folder && m_callbacks.onNavigateToFolder) {
        m_callbacks.onNavigateToFolder(*target.folder);
        return true;
    }
    // No window to show the file in: the key or click is not taken.
    if (target.record && m_callbacks.onActivate && m_inputs.features.canOpen(*target.record)) {
        m_callbacks.onActivate(*target.record);
        return true;
    }
    return false;
}

void BrowserTableView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos.reset();
    m_pressRow = -1;
    if (event->button() == Qt::RightButton) {
        // A right press keeps the selection; the menu decides what it acts on.
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::AltModifier;
    if (event->button() == Qt::LeftButton && mods == Qt::NoModifier) {
        m_pressRow = rowAt(event->position().toPoint().y());
        if (m_pressRow >= 0)
            m_pressPos = event->position().toPoint();
    }
    QTableView::mousePressEvent(event);
}

void BrowserTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressPos && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressPos).manhattanLength() >= kDragThreshold) {
        const int row = m_pressRow;
        m_pressPos.reset();
        m_pressRow = -1;
        startDrag(row);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void BrowserTableView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressPos.reset();
    m_pressRow = -1;
    QTableView::mouseReleaseEvent(event);
}

void BrowserTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (event->button() != Qt::LeftButton || row < 0) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const QString id = m_rows->idAt(row);
    const QSet<QString> selected = mergedSelection();
    openIds(selected.contains(id) ? selected : QSet<QString>{id});
    event->accept();
}

void BrowserTableView::startDrag(int pressedRow)
{
    const QString id = m_rows->idAt(pressedRow);
    const SelectionRules::DragCarry carry =
        SelectionRules::dragCarry(id, m_inputs.selection, m_inputs.folderSelection, m_rows->folders(), m_rows->images());
    if (carry.paths.isEmpty())
        return;
    if (carry.folderSelection && *carry.folderSelection != m_inputs.folderSelection) {
        m_inputs.folderSelection = *carry.folderSelection;
        if (m_callbacks.setFolderSelection)
            m_callbacks.setFolderSelection(m_inputs.folderSelection);
    }
    if (carry.selection && *carry.selection != m_inputs.selection) {
        m_inputs.selection = *carry.selection;
        m_inputs.allImagesSelected = false;
        if (m_callbacks.setSelection)
            m_callbacks.setSelection(m_inputs.selection);
    }
    applySelection();

    auto* data = new QMimeData;
    QList<QUrl> urls;
    urls.reserve(carry.paths.size());
    for (const QString& path : carry.paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    const QSet<QString> folders(m_rows->folders().cbegin(), m_rows->folders().cend());
    const QPixmap pixmap = dragPile(carry.paths, folders, devicePixelRatioF());
    if (m_dragStarter) {
        m_dragStarter(data, pixmap);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    DragImage::apply(*drag, pixmap);
    // Copy only: another application must never take the user's files away.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QMenu* BrowserTableView::buildContextMenu(const QSet<QString>& ids, QWidget* parent)
{
    ListContextMenu::Inputs in;
    in.clicked = ids;
    in.folders = m_rows->folders();
    in.images = m_rows->images();
    in.isFolderPinned = m_callbacks.isFolderPinned ? m_callbacks.isFolderPinned
                                                   : std::function<bool(const QString&)>([](const QString&) { return false; });
    in.hasAlbumMenu = bool(m_callbacks.albumMenu);
    in.features = m_inputs.features;
    // No folder while an album is shown: paste has nowhere to go.
    in.canPaste = m_inputs.currentFolder.has_value();
    const QList<ListContextMenu::Entry> entries = ListContextMenu::entries(in);
    if (entries.isEmpty())
        return nullptr;
    auto* menu = new QMenu(parent);
    const BrowserCallbacks cb = m_callbacks;
    for (const ListContextMenu::Entry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        using C = ListContextMenu::Command;
        if (entry.command == C::Albums) {
            const AlbumMenus::Entries albums = cb.albumMenu(entry.ids, menu);
            if (!albums.submenu.isEmpty()) {
                QMenu* sub = menu->addMenu(albums.submenuTitle);
                sub->addActions(albums.submenu);
            }
            if (albums.remove)
                menu->addAction(albums.remove);
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        action->setEnabled(entry.enabled);
        // The entry carries its ids: a rescan while the menu is open cannot
        // redirect it to other rows.
        connect(action, &QAction::triggered, menu, [cb, entry] {
            switch (entry.command) {
            case C::Open:
                if (entry.folder && cb.onNavigateToFolder)
                    cb.onNavigateToFolder(*entry.folder);
                else if (entry.record && cb.onActivate)
                    cb.onActivate(*entry.record);
                break;
            case C::Reveal: if (cb.onReveal) cb.onReveal(entry.ids, entry.folders); break;
            case C::Cut: if (cb.onCut) cb.onCut(entry.ids, entry.folders); break;
            case C::Copy: if (cb.onCopy) cb.onCopy(entry.ids, entry.folders); break;
            case C::Paste: if (cb.onPaste) cb.onPaste(); break;
            case C::TogglePin: if (entry.folder && cb.onTogglePin) cb.onTogglePin(*entry.folder); break;
            case C::Rename:
                if (entry.ids.size() == 1 && cb.onRename)
                    cb.onRename(*entry.ids.cbegin());
                break;
            case C::Markup: if (entry.record && cb.onMarkup) cb.onMarkup(*entry.record); break;
            case C::Batch: if (cb.onBatchIds) cb.onBatchIds(entry.ids); break;
            case C::Watermark: if (entry.record && cb.onWatermark) cb.onWatermark(*entry.record); break;
            case C::BatchWatermark: if (cb.onBatchWatermarkIds) cb.onBatchWatermarkIds(entry.ids); break;
            case C::CompressVideo: if (cb.onCompressVideo) cb.onCompressVideo(); break;
            case C::Compare: if (cb.onCompare) cb.onCompare(entry.ids); break;
            case C::Trash: if (cb.onTrash) cb.onTrash(entry.ids); break;
            case C::Albums: break;
            }
        });
    }
    return menu;
}

void BrowserTableView::contextMenuEvent(QContextMenuEvent* event)
{
    int row = rowAt(event->pos().y());
    QPoint globalPos = event->globalPos();
    // The Menu key opens the menu of the row the keys are on.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = selectionModel()->isRowSelected(currentIndex().row()) ? currentIndex().row() : -1;
        if (row >= 0) {
            scrollTo(m_rows->index(row, 0));
            globalPos = viewport()->mapToGlobal(visualRect(m_rows->index(row, 0)).center());
        }
    }
    if (row < 0)
        return;
    const QString id = m_rows->idAt(row);
    const QSet<QString> selected = mergedSelection();
    QMenu* menu = buildContextMenu(selected.contains(id) ? selected : QSet<QString>{id}, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (event->reason() == QContextMenuEvent::Keyboard)
        ValueMenu::opensOnFirstEntry(menu);
    menu->popup(globalPos);
}

// ---- drops ----

std::optional<DropRules::Drop> BrowserTableView::decideDrop(const QDropEvent& event) const
{
    const DropRules::DragPlaces* read = m_placesRead ? &m_dragPlaces : nullptr;
    std::optional<DropRules::Place> under;
    const int row = rowAt(event.position().toPoint().y());
    if (m_rows->isFolderRow(row) && m_callbacks.onDropFiles)
        under = DropRules::placeOf(m_rows->idAt(row), read);
    std::optional<DropRules::Place> shown;
    if (m_callbacks.onDropFilesHere && m_inputs.currentFolder)
        shown = DropRules::placeOf(*m_inputs.currentFolder, read);
    return DropRules::decide(under, shown, DropRules::draggedPlaces(m_dragPaths, read),
                             DropRules::forcesCopy(event.modifiers()),
                             DropRules::sourceActions(event.source() != nullptr, event.possibleActions()));
}

void BrowserTableView::dragEnterEvent(QDragEnterEvent* event)
{
    clearDrag();
    m_dragPaths = event->mimeData()->hasUrls() ? DropRules::localPaths(event->mimeData()->urls()) : QStringList();
    if (m_dragPaths.isEmpty()) {
        event->ignore();
        return;
    }
    // What the file system says about the items and the folders is read once
    // per drag, off the main thread; until then devices count as unknown.
    QStringList folders = m_rows->folders();
    if (m_inputs.currentFolder)
        folders.append(*m_inputs.currentFolder);
    const QStringList paths = m_dragPaths;
    auto* watcher = new QFutureWatcher<DropRules::DragPlaces>(this);
    m_placesWatcher = watcher;
    connect(watcher, &QFutureWatcher<DropRules::DragPlaces>::finished, this, [this, watcher] {
        if (m_placesWatcher == watcher) {
            m_dragPlaces = watcher->result();
            m_placesRead = true;
        }
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([paths, folders] { return DropRules::readPlaces(paths, folders); }));
    dragMoveEvent(event);
}

void BrowserTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dragPaths.isEmpty()) {
        event->ignore();
        return;
    }
    const std::optional<DropRules::Drop> drop = decideDrop(*event);
    if (!drop) {
        setLitRow(-1);
        event->ignore();
        return;
    }
    setLitRow(drop->target.lit ? rowAt(event->position().toPoint().y()) : -1);
    const bool move = drop->operation == DropRules::Operation::Move && (event->possibleActions() & Qt::MoveAction);
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void BrowserTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setLitRow(-1);
    m_dragPaths.clear();
    event->accept();
}

void BrowserTableView::dropEvent(QDropEvent* event)
{
    // The drag's devices may still be read on a stalled mount: the drop never
    // waits for them. Without them the state object, which checks the volumes
    // off the main thread, decides between move and copy; its planning
    // refuses a folder into itself.
    const bool placesRead = m_placesRead;
    const std::optional<DropRules::Drop> drop = decideDrop(*event);
    const QStringList paths = m_dragPaths;
    clearDrag();
    if (!drop) {
        event->ignore();
        return;
    }
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    bool copy = drop->operation == DropRules::Operation::Copy;
    const QString folder = drop->target.folder.path;
    const bool intoRow = drop->target.lit;
    if (!placesRead) {
        copy = DropRules::forcesCopy(event->modifiers())
            || !(event->source() || (event->possibleActions() & Qt::MoveAction));
        // Items that lie in the target already would move onto themselves.
        const bool allThere = std::all_of(paths.cbegin(), paths.cend(),
                                          [&](const QString& p) { return PosixFile::parentOf(p) == folder; });
        if (!copy && allThere) {
            event->ignore();
            return;
        }
    }
    // Reported as a copy: the state object moves, no source deletes.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QPointer<BrowserTableView> self(this);
    QTimer::singleShot(0, this, [self, urls, copy, folder, intoRow] {
        if (!self)
            return;
        const BrowserCallbacks& cb = self->m_callbacks;
        if (intoRow && cb.onDropFiles)
            cb.onDropFiles(urls, folder, copy);
        else if (!intoRow && cb.onDropFilesHere)
            cb.onDropFilesHere(urls, copy);
    });
}

void BrowserTableView::clearDrag()
{
    setLitRow(-1);
    m_dragPaths.clear();
    m_dragPlaces = {};
    m_placesRead = false;
    m_placesWatcher = nullptr;
}

void BrowserTableView::setLitRow(int row)
{
    if (row == m_litRow)
        return;
    m_litRow = row;
    viewport()->update();
}

void BrowserTableView::resizeEvent(QResizeEvent* event)
{
    // The selected row the keys are on, when it showed whole before: a pane
    // that grows shorter (the viewer's bar giving way to the browsing
    // header) never hides it.
    const QModelIndex current = currentIndex();
    bool keptInView = false;
    if (current.isValid() && event->oldSize().isValid() && selectionModel()->isRowSelected(current.row())) {
        const int oldHeight = viewport()->height() - (event->size().height() - event->oldSize().height());
        const QRect row = visualRect(current);
        keptInView = row.top() >= 0 && row.bottom() < oldHeight;
    }
    QTableView::resizeEvent(event);
    if (keptInView)
        scrollTo(current);
}

void BrowserTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_litRow < 0 || m_litRow >= m_rows->rowCount())
        return;
    QRect rect = visualRect(m_rows->index(m_litRow, 0));
    rect.setLeft(0);
    rect.setRight(viewport()->width());
    QColor lit = ThemeColor::color(LumvexTheme::Token::accent, this);
    lit.setAlphaF(0.25);
    QPainter p(viewport());
    p.fillRect(rect, lit);
}

void BrowserTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt's table tells a reader its new current cell has the focus whether
    // or not the table has the keys: the details behind the viewer would be
    // heard at every step, a cell while the keys stay on a view button.
    if (hasFocus() && isVisible() && !m_landing)
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}
