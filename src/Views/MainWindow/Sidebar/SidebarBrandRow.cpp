#include "Views/MainWindow/Sidebar/SidebarBrandRow.h"

#include "Views/Common/Symbols.h"

#include <QApplication>
#include <QPainter>

SidebarBrandRow::SidebarBrandRow(Look look, QWidget* parent) : WindowDragArea(parent), m_look(std::move(look))
{
    setFixedHeight(m_look.top + m_look.iconSide + m_look.bottom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_look.word);
}

void SidebarBrandRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect icon(m_look.leading, m_look.top, m_look.iconSide, m_look.iconSide);
    // The application sets its icon before any window opens; a row made
    // without it still shows the brand.
    QIcon appIcon = QApplication::windowIcon();
    if (appIcon.isNull())
        appIcon = Symbols::appIcon();
    // Stretched to exactly the square, whatever its own sizes.
    appIcon.paint(&painter, icon, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    painter.setFont(m_look.font(font()));
    painter.setPen(m_look.ink(this));
    const int x = icon.right() + 1 + m_look.spacing;
    painter.drawText(QRect(x, icon.top() - m_look.overhang, std::max(0, width() - x - m_look.trailing),
                           m_look.iconSide + 2 * m_look.overhang),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_look.word);
}
