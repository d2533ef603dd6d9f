#include "Views/MainWindow/Aurora/AuroraViewerBar.h"

#include "App/AppNotifications.h"
#include "App/Header/BrowsingSummary.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kPadding = 10;
constexpr int kSpacing = 8;
constexpr int kSymbol = 12;
constexpr int kGap = 4;

// A capsule with a symbol and an optional title; it paints no shadow, the
// bar paints it under the capsule.
class CapsuleButton : public QAbstractButton {
public:
    CapsuleButton(const QString& symbol, int symbolPixels, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_symbolPixels(symbolPixels)
    {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
        setFont(auroraFont(font(), 12, QFont::Bold));
    }

    // The title's full width; the bar elides it when room runs out.
    int idealWidth() const
    {
        if (text().isEmpty())
            return 30;
        return 12 + m_symbolPixels + kGap + fontMetrics().horizontalAdvance(text()) + 12;
    }
    int idealHeight() const { return text().isEmpty() ? 28 : fontMetrics().height() + 12; }

protected:
    bool hitButton(const QPoint& pos) const override
    {
        // The capsule's outline.
        const qreal r = height() / 2.0;
        const qreal x = std::clamp<qreal>(pos.x() + 0.5, r, width() - r);
        const qreal dx = pos.x() + 0.5 - x;
        const qreal dy = pos.y() + 0.5 - r;
        return dx * dx + dy * dy <= r * r;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        paintCapsule(painter, QRectF(rect()), this);
        if (isDown() || (isEnabled() && testAttribute(Qt::WA_UnderMouse))) {
            QColor shade = palette().color(QPalette::WindowText);
            shade.setAlphaF(isDown() ? 0.12f : 0.06f);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(path, shade);
        }
        const QIcon icon = auroraSymbol(m_symbol, LumvexTheme::Token::textPrimary);
        const int s = m_symbolPixels;
        if (text().isEmpty()) {
            icon.paint(&painter, QRect((width() - s) / 2, (height() - s) / 2, s, s));
            return;
        }
        icon.paint(&painter, QRect(12, (height() - s) / 2, s, s));
        const int x = 12 + s + kGap;
        const QRect textRect(x, 0, width() - x - 12, height());
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QString m_symbol;
    int m_symbolPixels;
};

} // namespace

AuroraViewerBar::AuroraViewerBar(AppState& state, QWidget* parent)
    : WindowDragArea(parent)
    , m_state(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    auto* back = new CapsuleButton(QStringLiteral("chevron.left"), kSymbol, this);
    back->setToolTip(Localization::text("返回"));
    back->setAccessibleName(Localization::text("返回"));
    m_back = back;
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_state.compareImages())
            m_state.setCompareImages(std::nullopt);
        else
            m_state.setViewerImage(std::nullopt);
    });
    m_info = new CapsuleButton(QStringLiteral("sidebar.trailing"), 14, this);
    connect(m_info, &QAbstractButton::clicked, this,
            [this] { m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible()); });

    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged,
                        &AppState::currentAlbumChanged, &AppState::currentFolderChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    refreshNow();
}

QString AuroraViewerBar::backTitle() const
{
    return BrowsingSummary::backTitle(m_state);
}

void AuroraViewerBar::setLeadingInset(int inset)
{
    if (m_leadingInset == inset)
        return;
    m_leadingInset = inset;
    relayout();
}

QSize AuroraViewerBar::sizeHint() const
{
    return QSize(400, barHeight);
}

void AuroraViewerBar::refreshNow()
{
    const QString title = backTitle();
    if (m_back->text() != title)
        m_back->setText(title);
    const bool viewing = m_state.viewerImage().has_value();
    const bool editing = m_state.isEditingImage();
    const QString help = editing ? Localization::text("编辑时信息面板自动收起")
                                 : m_state.isInfoPanelVisible() ? Localization::text("隐藏信息面板")
                                                                : Localization::text("显示信息面板");
    if (m_info->toolTip() != help) {
        m_info->setToolTip(help);
        m_info->setAccessibleName(help);
    }
    if (m_info->isEnabled() == editing)
        m_info->setEnabled(!editing);
    if (m_info->isVisibleTo(this) != viewing)
        m_info->setVisible(viewing);
    relayout();
}

void AuroraViewerBar::resizeEvent(QResizeEvent* event)
{
    WindowDragArea::resizeEvent(event);
    relayout();
}

void AuroraViewerBar::relayout()
{
    auto* back = static_cast<CapsuleButton*>(m_back);
    auto* info = static_cast<CapsuleButton*>(m_info);
    const int right = width() - kPadding;
    const QRect infoRect(right - 30, (height() - 28) / 2, 30, 28);
    m_info->setGeometry(infoRect);
    const int left = m_leadingInset + kPadding;
    const int limit = (m_info->isVisibleTo(this) ? infoRect.left() - kSpacing : right) - left;
    const int backWidth = std::max(0, std::min(back->idealWidth(), limit));
    const int backHeight = back->idealHeight();
    m_back->setGeometry(left, (height() - backHeight) / 2, backWidth, backHeight);
    Q_UNUSED(info);
    update();
}

void AuroraViewerBar::paintEvent(QPaintEvent*)
{
    // The capsules' shadows; the bar itself lies on the content panel.
    QPainter painter(this);
    for (QAbstractButton* b : {m_back, m_info}) {
        if (b->isVisibleTo(this) && !b->geometry().isEmpty())
            paintCapsuleShadow(painter, QRectF(b->geometry()));
    }
}
