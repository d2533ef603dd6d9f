#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/Sidebar/SidebarMenus.h"
#include "App/State/AppState.h"
#include "Views/MainWindow/Sidebar/SidebarRowMetrics.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

// Input: clicks that unfold and open rows, the rows' menus and tooltips.

using namespace SidebarRowMetrics;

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
        break;
    }
    case SidebarLine::Kind::album:
        m_state.openAlbum(m_albums[l.index]);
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
