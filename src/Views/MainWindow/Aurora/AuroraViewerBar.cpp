/*
 * Supplies two capsule-shaped buttons to the shared bar class and paints the shadows beneath them.
 * The base class receives the buttons through takeKeys; after each relayout the bar repaints,
 * because the shadows are drawn from the buttons' geometry. A capsule reports the width its whole
 * title needs and shortens the title while painting if it was given less. shownBackTitle asks the
 * back button for that same shortened text.
 */
#include "Views/MainWindow/Aurora/AuroraViewerBar.h"

#include "Views/Common/FocusRing.h"
#include "App/AppNotifications.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSymbol = 12;
constexpr int kBarGap = 4;

// A capsule with a symbol and an optional title; it paints no shadow, the
// bar paints it under the capsule.
class CapsuleButton : public QAbstractButton {
public:
    CapsuleButton(const QString& symbol, int symbolPixels, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_symbolPixels(symbolPixels)
    {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFont(auroraFont(font(), 12, QFont::Bold));
    }

    // The title's full width; the bar elides it when room runs out. Rounded
    // up, or a title that just fits would lose its last letters.
    QSize sizeHint() const override
    {
        // Without a title the capsule is 30 by 28, the same as the toggle size handed to the base
        // class below.
        if (text().isEmpty())
            return {30, 28};
        // An advance of 49.2 becomes 51, so with a 12 pixel symbol the width is 12 + 12 + 4 + 51 +
        // 12 = 91, and titleRect gets exactly 51 of it back.
        const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
        return {12 + m_symbolPixels + kBarGap + title + 12, fontMetrics().height() + 12};
    }

    // The title as painted at the present width.
    QString shownTitle() const { return fontMetrics().elidedText(text(), Qt::ElideRight, titleRect().width()); }

protected:
    bool hitButton(const QPoint& pos) const override { return capsuleContains(this, pos); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        paintCapsule(painter, QRectF(rect()), this);
        // Pressing wins over hovering: isDown picks 0.12, the pointer alone 0.06, and a disabled
        // button gets no hover shade.
        if (isDown() || (isEnabled() && testAttribute(Qt::WA_UnderMouse))) {
            QColor shade = palette().color(QPalette::WindowText);
            shade.setAlphaF(isDown() ? 0.12f : 0.06f);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(path, shade);
        }
        FocusRing::paint(painter, this, QRectF(rect()), height() / 2.0);
        const QIcon icon = auroraSymbol(m_symbol, LumvexTheme::Token::textPrimary);
        const int s = m_symbolPixels;
        if (text().isEmpty()) {
            icon.paint(&painter, QRect((width() - s) / 2, (height() - s) / 2, s, s));
            return;
        }
        icon.paint(&painter, QRect(12, (height() - s) / 2, s, s));
        painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
        painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
    }

private:
    QRect titleRect() const
    {
        const int x = 12 + m_symbolPixels + kBarGap;
        // In a capsule narrower than its symbol and paddings the title gets width 0, never a
        // negative one.
        return {x, 0, std::max(0, width() - x - 12), height()};
    }

    QString m_symbol;
    int m_symbolPixels;
};

} // namespace

AuroraViewerBar::AuroraViewerBar(AppState& state, QWidget* parent)
    : ThemedViewerBar(state, {.barHeight = barHeight, .sidePadding = 10, .spacing = 8, .toggle = QSize(30, 28)}, parent)
{
    takeKeys(new CapsuleButton(QStringLiteral("chevron.left"), kSymbol, this),
             new CapsuleButton(QStringLiteral("sidebar.trailing"), 14, this));
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
}

QString AuroraViewerBar::shownBackTitle() const
{
    // The cast is unchecked. It holds because both buttons given to takeKeys are CapsuleButtons;
    // another class there would break it.
    return static_cast<const CapsuleButton*>(backButton())->shownTitle();
}

void AuroraViewerBar::relayout()
{
    ThemedViewerBar::relayout();
    // A moved or resized button leaves its old shadow on the bar until the bar itself is painted
    // again.
    update();
}

void AuroraViewerBar::paintEvent(QPaintEvent*)
{
    // The capsules' shadows; the bar itself lies on the content panel.
    QPainter painter(this);
    for (QAbstractButton* b : {backButton(), infoToggle()}) {
        // A button that is hidden or has no size yet would otherwise leave a shadow with no
        // capsule on it.
        if (b->isVisibleTo(this) && !b->geometry().isEmpty())
            paintCapsuleShadow(painter, QRectF(b->geometry()));
    }
}
