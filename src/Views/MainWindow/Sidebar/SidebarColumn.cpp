/*
 * Stacks the brand row over the pane given to setSidebar(), which swaps the stretching item at the
 * end of the layout: the pane, or a spacer when there is none.
 */
#include "Views/MainWindow/Sidebar/SidebarColumn.h"

#include <QVBoxLayout>

SidebarColumn::SidebarColumn(SidebarBrandRow::Look brand, QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_brand = new SidebarBrandRow(std::move(brand), this);
    m_layout->addWidget(m_brand);
    m_layout->addStretch(1);
}

void SidebarColumn::setSidebar(QWidget* sidebar)
{
    if (m_sidebar == sidebar)
        return;
    // A pane that has since moved to another parent is no longer this layout's to remove.
    if (m_sidebar && m_sidebar->parentWidget() == this)
        m_layout->removeWidget(m_sidebar);
    m_sidebar = sidebar;
    // The stretch gives way to the pane.
    if (QLayoutItem* last = m_layout->itemAt(m_layout->count() - 1); last && last->spacerItem())
        delete m_layout->takeAt(m_layout->count() - 1);
    if (sidebar) {
        sidebar->setParent(this);
        m_layout->addWidget(sidebar, 1);
        sidebar->show();
    } else {
        m_layout->addStretch(1);
    }
}
