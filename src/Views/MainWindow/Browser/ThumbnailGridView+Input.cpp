#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "App/Browser/GridKeyMap.h"
#include "App/Shell/KeyInput.h"
#include "Utilities/DisplayName.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/MenuEndLanding.h"
#include "Views/MainWindow/Browser/ThumbnailGridAccessible.h"
#include "Views/Common/ValueMenu.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

// Input: the mouse, keys and context menus, and the selection they write
// back.

namespace {

constexpr int kGridDragThreshold = 4;

} // namespace

// ---- selection write-back ----

void ThumbnailGridView::write(const SelectionWrite& write)
{
    if (write.isEmpty())
        return;
    // Kept here too, so what runs before the next refresh sees it.
    GridBindings b = bindings();
    write.applyTo(b);
    m_inputs.selection = b.selection;
    if (write.selection)
        m_inputs.allImagesSelected = false;
    m_inputs.folderSelection = b.folderSelection;
    m_inputs.focusedID = b.focusedID;
    if (write.selection && m_callbacks.setSelection)
        m_callbacks.setSelection(*write.selection);
    if (write.folderSelection && m_callbacks.setFolderSelection)
        m_callbacks.setFolderSelection(*write.folderSelection);
    if (write.focusedID && m_callbacks.setFocusedID)
        m_callbacks.setFocusedID(*write.focusedID);
    if (Accessibility::isActive())
        ThumbnailGridAccessible::focusMoved(this);
}

void ThumbnailGridView::writeChange(const GridSelection::Change& change)
{
    if (change.isEmpty())
        return;
    updateItems(change);
    if (Accessibility::isActive())
        ThumbnailGridAccessible::selectionChanged(this, change.selected, change.deselected);
    write(m_rules.writeBack(bindings(), m_selection.indexes(), change.selected));
}

void ThumbnailGridView::selectSingle(int index)
{
    const std::optional<SelectionWrite> w = m_rules.selectSingle(index);
    if (!w)
        return;
    const GridSelection::Change change = m_selection.click(index);
    updateItems(change);
    if (Accessibility::isActive())
        ThumbnailGridAccessible::selectionChanged(this, change.selected, change.deselected);
    write(*w);
}

bool ThumbnailGridView::perform(const GridRules::Activation& activation)
{
    if (const auto* folder = std::get_if<GridRules::OpenFolder>(&activation)) {
        if (m_callbacks.onNavigateToFolder)
            m_callbacks.onNavigateToFolder(folder->folder);
        return true;
    }
    // Without the window that shows it, a file does not open.
    if (const auto* file = std::get_if<GridRules::OpenFile>(&activation);
        file && m_inputs.features.canOpen(file->record)) {
        if (m_callbacks.onActivate)
            m_callbacks.onActivate(file->record);
        return true;
    }
    return false;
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
        if (QLineF(m_press->origin, pos).length() >= kGridDragThreshold) {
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
    moveMark(m_hovered, index);
}

// ---- keys ----

void ThumbnailGridView::tellLanding()
{
    // The pane brings the list up to date first: a folder emptied by the
    // trash gives the keys to its message, and the grid tells nothing. Its
    // refresh runs while the tell is still queued, so it doesn't tell the
    // item as well (a file put back would be heard twice).
    if (!m_landingWaits)
        FocusLanding::catchUp(this);
    m_landingTellQueued = false;
    if (m_landingWaits) {
        m_landingUntold = true;
        return;
    }
    m_landingUntold = false;
    // Back from a menu, the choice runs first: one that opens a window over
    // the grid leaves this landing untold, the window is heard instead.
    if (std::exchange(m_landingFromMenu, false)) {
        QPointer<ThumbnailGridView> self(this);
        const auto tell = [self](bool heard) {
            if (self)
                self->tellLandingNow(heard);
        };
        if (MenuEndLanding::tellsLandingOf(this, tell))
            return;
    }
    tellLandingNow(true);
}

void ThumbnailGridView::tellLandingNow(bool tell)
{
    if (!tell) {
        FocusLanding::release(this, false);
        return;
    }
    // A sheet over the window keeps the keys: activated under it (as a
    // question over the sheet closes), the grid tells nothing, and the sheet
    // is heard as it takes them back.
    const QWidget* modal = QApplication::activeModalWidget();
    const bool blocked = modal && modal != window() && !modal->isAncestorOf(this);
    const bool told = !blocked && hasFocus() && ThumbnailGridAccessible::focusLanded(this);
    FocusLanding::release(this, !told && !blocked);
}

void ThumbnailGridView::setLandingWaits(bool waits)
{
    if (waits == m_landingWaits)
        return;
    m_landingWaits = waits;
    if (!waits && m_landingUntold && !m_landingTellQueued) {
        m_landingTellQueued = true;
        QMetaObject::invokeMethod(this, [this] { tellLanding(); }, Qt::QueuedConnection);
    }
}

bool ThumbnailGridView::event(QEvent* event)
{
    // The keyboard's item shows its ring only while the grid has the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        viewport()->update();
    // The keys land where they show: their item is scrolled into view before
    // a reader hears it, also when the list moved it while the keys were
    // away (a search cleared in a long folder). A click lands where it is.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason
        && isVisible()) {
        if (const std::optional<int> cursor = m_rules.keyboardCursor(bindings()))
            scrollToItem(*cursor);
    }
    // A reader hears the keyboard's item when the grid gains the focus.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && Accessibility::isActive()) {
        // Gaining it, Qt tells the grid itself once this returns, and again
        // as a menu or dialog closes over it: held, so the item told after
        // them is the one landing a reader hears (the grid, when it has none).
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            m_landingFromMenu = reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
            FocusLanding::hold(this);
            if (!m_landingTellQueued) {
                m_landingTellQueued = true;
                QMetaObject::invokeMethod(this, [this] { tellLanding(); }, Qt::QueuedConnection);
            }
        }
        const bool handled = QAbstractScrollArea::event(event);
        if (event->type() == QEvent::FocusOut)
            ThumbnailGridAccessible::focusMoved(this);
        return handled;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_callbacks.isGridActive || m_callbacks.isGridActive()) {
            TypeSelectBuffer probe = m_typeSelect;
            const GridKeyAction action = GridKeyMap::decide(KeyInput::from(*key), probe, m_inputs.ctrlActsAsCommand);
            if (GridKeyMap::claims(action)) {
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
        if (!perform(m_rules.activateFocused(bindings()))) {
            event->ignore();
            return;
        }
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
    case Kind::Page: {
        // As a list does: the keyboard's item moves a page, not just the view.
        const GridLayout grid = layout();
        if (const std::optional<int> to = m_rules.pageTarget(bindings(), action.rows, grid.columns(),
                                                             grid.rowsPerPage(viewport()->height()))) {
            selectSingle(*to);
            scrollToItem(*to);
        }
        break;
    }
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
    std::optional<int> index = indexAt(event->pos());
    QPoint globalPos = event->globalPos();
    // The Menu key opens the menu of the item the keys are on, not of the
    // tile that happens to lie under the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = m_rules.keyboardCursor(bindings());
        if (index) {
            scrollToItem(*index);
            globalPos = viewport()->mapToGlobal(visualRect(*index).center());
        }
    }
    const QSet<QString> albumIds = GridRules::currentSelection(bindings());
    GridMenus::Inputs menuInputs;
    menuInputs.isFolderPinned = m_callbacks.isFolderPinned;
    menuInputs.hasAlbumItems = bool(m_callbacks.albumMenuItems);
    menuInputs.features = m_inputs.features;
    // No folder while an album is shown: paste and new folder have nowhere to go.
    menuInputs.canPaste = menuInputs.canAddFolder = m_inputs.currentFolder.has_value();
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
    if (event->reason() == QContextMenuEvent::Keyboard)
        ValueMenu::opensOnFirstEntry(&qmenu);
    m_menuPresenter(qmenu, globalPos);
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
