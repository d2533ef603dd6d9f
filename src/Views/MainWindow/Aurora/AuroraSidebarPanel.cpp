#include "Views/MainWindow/Aurora/AuroraSidebarPanel.h"

#include "Views/Common/ThemeColor.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kIcon = 22;
constexpr int kSpacing = 7;
constexpr int kSide = 12;
constexpr int kBottom = 4;

// The icon and the brand word on the backdrop's drag behaviour.
class BrandRow : public WindowDragArea {
public:
    explicit BrandRow(QWidget* parent) : WindowDragArea(parent)
    {
        setFixedHeight(AuroraSidebarPanel::brandTop + kIcon + kBottom);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Lumvex"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect icon(kSide, AuroraSidebarPanel::brandTop, kIcon, kIcon);
        const QIcon appIcon = QApplication::windowIcon();
        if (!appIcon.isNull())
            appIcon.paint(&painter, icon);
        painter.setFont(auroraFont(font(), 15, QFont::Black));
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
        const int x = icon.right() + 1 + kSpacing;
        painter.drawText(QRect(x, icon.top() - 6, width() - x - kSide, kIcon + 12), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Lumvex"));
    }
};

} // namespace

AuroraSidebarPanel::AuroraSidebarPanel(QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_brand = new BrandRow(this);
    m_layout->addWidget(m_brand);
    m_layout->addStretch(1);
}

void AuroraSidebarPanel::setSidebar(QWidget* sidebar)
{
    if (m_sidebar == sidebar)
        return;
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

