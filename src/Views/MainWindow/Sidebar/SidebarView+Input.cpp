/*
 * Turns mouse, key and help events into actions on sidebar lines. A pointer position or the stored
 * keyboard key is first resolved to a line index, then activate, toggle, showMenu or
 * moveKeyboardTo acts on it; activate passes folders and albums on to AppState, while toggle
 * changes the fold state and queues a refresh. A left press is remembered in m_pressLine and
 * completed on release, unless a drag or the disclosure box takes it over. Hover and keyboard
 * position are held as keys rather than indexes, so they outlast a rebuild of the lines.
 */
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/Shell/KeyRouting.h"
#include "App/Sidebar/SidebarMenus.h"
#include "App/State/AppState.h"
#include "Utilities/DisplayName.h"
#include "Views/Common/Accessibility.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Sidebar/SidebarAccessible.h"
#include "Views/MainWindow/Sidebar/SidebarRowMetrics.h"
#include "Views/Common/ValueMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

// Input: clicks and keys that unfold and open rows, the rows' menus and
// tooltips.

using namespace SidebarRowMetrics;

// ---- actions ----

void SidebarView::toggle(int line)
{
    const SidebarLine& l = m_lines.lines()[line];
    if (l.kind == SidebarLine::Kind::thisPC) {
        // The volume rows stay in m_rows whether or not they are shown, so folding this line needs
        // new lines but no reflatten.
        m_thisPCExpanded = !m_thisPCExpanded;
        scheduleRefresh(false);
        return;
    }
    if (l.kind != SidebarLine::Kind::folder)
        return;
    m_tree.toggle(m_rows[l.index].id());
    // Unfolding adds or removes rows in m_rows itself, hence the reflatten. The refresh is queued,
    // so indexes and row pointers the caller holds stay valid until control returns to the event
    // loop.
    scheduleRefresh(true);
}

void SidebarView::activate(int line)
{
    const SidebarLine& l = m_lines.lines()[line];
    m_keyboardKey = keyOf(line);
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
    // Built from the same disclosureX and sizes as the painted chevron, so the target follows the
    // indent; a line that is no folder counts as depth 0.
    const QRectF box(disclosureX(folderRow(line) ? folderRow(line)->depth : 0),
                     rowRect(m_lines.lines()[line]).center().y() - kDisclosureHeight / 2, kDisclosureWidth,
                     kDisclosureHeight);
    m_pressOnDisclosure = box.contains(pos);
    if (m_pressOnDisclosure) {
        // The box is its own target: it toggles or does nothing, never selects.
        if (hasDisclosure(line))
            toggle(line);
        // With the press forgotten, the release that follows doesn't also activate the row.
        m_pressLine = -1;
    }
}

void SidebarView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_pressLine >= 0
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int line = m_pressLine;
        // Past the drag distance the press no longer counts as a click, whichever row it began on;
        // only a pinned root goes on to a drag. With a distance of 10, a move of 6 across and 4
        // down is enough.
        m_pressLine = -1;
        if (const SidebarRow* row = folderRow(line); row && row->isPinnedRoot())
            startPinnedDrag(line);
        return;
    }
    const QString key = keyOf(lineAtViewport(pos));
    // Repaints when another row is entered, not at each pixel of movement. Headers, separators and
    // empty space have an empty key and so clear the hover.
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
    // The Menu key opens the menu of the row the keys are on, at that row.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // lineRect scrolls a hidden row into view before giving its place, so the menu opens at a
        // visible row.
        const int line = keyboardLine();
        if (line >= 0)
            showMenu(line, viewport()->mapToGlobal(lineRect(line).center()), true);
        return;
    }
    showMenu(lineAtViewport(event->pos()), event->globalPos()); // viewport coordinates, as forwarded
}

void SidebarView::showMenu(int line, const QPoint& globalPos, bool fromKeys)
{
    // A line of -1, or one that is neither folder nor album, leaves the list empty, and no menu
    // opens.
    QList<MenuEntry> entries;
    if (const SidebarRow* row = folderRow(line))
        entries = SidebarMenus::folderMenu(m_state, row->path, row->isPinnedRoot());
    else if (const std::optional<Album> album = albumOf(line))
        entries = SidebarMenus::albumMenu(m_state, *album);
    if (entries.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sidebarMenu"));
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
    if (fromKeys)
        ValueMenu::opensOnFirstEntry(&menu);
    // Runs an event loop of its own until the menu closes, so the lines may be rebuilt meanwhile;
    // nothing after it uses the line or the row.
    menu.exec(globalPos);
}

// ---- keys ----

QString SidebarView::keyboardKey() const
{
    return keyOf(keyboardLine());
}

int SidebarView::keyboardLine() const
{
    // Falls back in steps: the remembered row if it is still shown, then the selected row, then
    // the first row with a key, and -1 when there is none. Folding a parent can hide the
    // remembered row.
    if (const int line = m_keyboardKey.isEmpty() ? -1 : lineOf(m_keyboardKey); line >= 0)
        return line;
    const int count = int(m_lines.lines().size());
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (keyOf(i).isEmpty())
            continue;
        if (isSelectedLine(i))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

void SidebarView::moveKeyboardTo(int line)
{
    // The -1 that a search past either end returns is dropped here, so the position stays put at
    // the first and last row.
    if (line < 0 || keyOf(line).isEmpty())
        return;
    m_keyboardKey = keyOf(line);
    const SidebarLine& l = m_lines.lines()[line];
    QScrollBar* bar = verticalScrollBar();
    // Scrolls just far enough to show the row and its padding. Rounding up matters at the bottom:
    // leaving the padding aside, an end at 730.4 in a viewport of 600 needs 131, as 130 would cut
    // the row.
    if (l.top < bar->value())
        bar->setValue(int(l.top - SidebarLines::padding));
    else if (l.top + l.height > bar->value() + viewport()->height())
        bar->setValue(int(std::ceil(l.top + l.height + SidebarLines::padding)) - viewport()->height());
    viewport()->update();
    if (Accessibility::isActive())
        SidebarAccessible::focusMoved(this);
}

namespace {

bool isSidebarKey(const QKeyEvent* key)
{
    // Keys of the keypad carry KeypadModifier; masking it lets them count as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Menu:
        return mods == Qt::NoModifier;
    case Qt::Key_F10:
        return mods == Qt::ShiftModifier;
    default:
        return false;
    }
}

} // namespace

bool SidebarView::event(QEvent* event)
{
    // The tree's own keys come before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && isSidebarKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void SidebarView::keyPressEvent(QKeyEvent* event)
{
    if (!isSidebarKey(event))
        return QAbstractScrollArea::keyPressEvent(event);
    event->accept();
    if (event->isAutoRepeat() && KeyRouting::ignoresAutoRepeat(event->key()))
        return;
    const int count = int(m_lines.lines().size());
    const int line = keyboardLine();
    if (line < 0)
        return;
    // The rows the keys stop on, from `from` in steps of `step`.
    auto next = [&](int from, int step) {
        // The start itself is not tested, so -1 with step 1 finds the first row and count with
        // step -1 the last.
        for (int i = from + step; i >= 0 && i < count; i += step) {
            if (!keyOf(i).isEmpty())
                return i;
        }
        return -1;
    };
    const SidebarLine& l = m_lines.lines()[line];
    const SidebarRow* row = folderRow(line);
    switch (event->key()) {
    case Qt::Key_Up:
        moveKeyboardTo(next(line, -1));
        break;
    case Qt::Key_Down:
        moveKeyboardTo(next(line, 1));
        break;
    case Qt::Key_Home:
        moveKeyboardTo(next(-1, 1));
        break;
    case Qt::Key_End:
        moveKeyboardTo(next(count, -1));
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int step = event->key() == Qt::Key_PageUp ? -1 : 1;
        // A page is the viewport less one row. With a viewport of 600, rows of 30 and the current
        // top at 90, page down aims at 660 and stops on the first row whose top is at least that;
        // near the end the last row reached is taken.
        const qreal target = l.top + step * std::max(1, viewport()->height() - int(l.height));
        int to = line;
        for (int i = next(line, step); i >= 0; i = next(i, step)) {
            to = i;
            if (step < 0 ? m_lines.lines()[i].top <= target : m_lines.lines()[i].top >= target)
                break;
        }
        moveKeyboardTo(to);
        break;
    }
    case Qt::Key_Right:
        if (hasDisclosure(line) && !isExpandedLine(line))
            toggle(line);
        else if (hasDisclosure(line))
            moveKeyboardTo(next(line, 1));
        break;
    case Qt::Key_Left:
        if (hasDisclosure(line) && isExpandedLine(line)) {
            toggle(line);
        } else if (row && row->depth > 0) {
            // Up to the folder it lies in.
            for (int i = line - 1; i >= 0; --i) {
                const SidebarRow* above = folderRow(i);
                if (above && above->depth < row->depth) {
                    moveKeyboardTo(i);
                    break;
                }
            }
        } else if (l.kind == SidebarLine::Kind::folder && l.index >= m_placeRows + m_pinnedRows + m_cloudRows) {
            moveKeyboardTo(lineOf(QStringLiteral("this-pc"))); // a volume lies under "此电脑"
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(line);
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        showMenu(line, viewport()->mapToGlobal(lineRect(line).center()), true);
        break;
    default:
        break;
    }
}

bool SidebarView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int line = lineAtViewport(help->pos());
        // A folder tells its path; another row its whole name where it is cut.
        QString tip;
        // shownTitle uses the row's present weight and the same cache as the painting, so the
        // comparison matches what is on screen.
        if (const SidebarRow* row = folderRow(line))
            tip = row->path;
        else if (line >= 0 && shownTitle(line) != DisplayName::oneLine(titleOf(m_lines.lines()[line])))
            tip = DisplayName::oneLine(titleOf(m_lines.lines()[line]));
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
