#include "Views/MainWindow/Pop/PopSidebarBand.h"

#include "App/Theme/PopPalette.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class BrandRow : public WindowDragArea {
public:
    explicit BrandRow(QWidget* parent) : WindowDragArea(parent)
    {
        setFixedHeight(PopSidebarBand::brandTop + PopSidebarBand::iconSide + PopSidebarBand::brandBottom);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("LUMVEX"));
        QFont f = PopStyle::font(font(), PopSidebarBand::brandPixels, QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, PopSidebarBand::brandTracking);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect icon(PopSidebarBand::brandLeading, PopSidebarBand::brandTop, PopSidebarBand::iconSide,
                         PopSidebarBand::iconSide);
        QIcon appIcon = QApplication::windowIcon();
        if (appIcon.isNull())
            appIcon = Symbols::appIcon();
        // Stretched to exactly the square, whatever its own sizes.
        appIcon.paint(&painter, icon, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        painter.setPen(Qt::white);
        painter.setFont(font());
        const int x = icon.right() + 1 + PopSidebarBand::brandSpacing;
        painter.drawText(QRect(x, icon.top() - 8, std::max(0, width() - x), PopSidebarBand::iconSide + 16),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("LUMVEX"));
    }
};

} // namespace

PopSidebarBand::PopSidebarBand(QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_brand = new BrandRow(this);
    m_layout->addWidget(m_brand);
    m_layout->addStretch(1);
}

void PopSidebarBand::setSidebar(QWidget* sidebar)
{
    if (m_sidebar == sidebar)
        return;
    if (m_sidebar && m_sidebar->parentWidget() == this)
        m_layout->removeWidget(m_sidebar);
    m_sidebar = sidebar;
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

void PopSidebarBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PopPalette::band(LumvexTheme::isDark(palette())));
}
