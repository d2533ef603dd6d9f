#include "App/Theme/FocusRingLook.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "App/Theme/ThemeKind.h"
#include "Views/Common/AppStyle.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/FieldHint.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/Common/ThemeColor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

using LumvexTheme::Token;

constexpr ThemeKind kThemes[] = {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop};

QColor paintedOver(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// The palette and theme a test paints under, restored after it.
class ThemeScope {
public:
    ThemeScope(ThemeKind kind, bool dark)
        : m_palette(QApplication::palette())
        , m_kind(LumvexTheme::activeKind())
    {
        LumvexTheme::setActiveKind(kind);
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
    }
    ~ThemeScope()
    {
        QApplication::setPalette(m_palette);
        LumvexTheme::setActiveKind(m_kind);
    }

private:
    QPalette m_palette;
    ThemeKind m_kind;
};

// A ground the size of a window with one control on it, the ground's colour
// filled in, as a themed surface would be.
struct Ground {
    std::unique_ptr<QWidget> window;
    explicit Ground(const QColor& colour)
        : window(std::make_unique<QWidget>())
    {
        QPalette p = window->palette();
        p.setColor(QPalette::Window, colour);
        window->setPalette(p);
        window->setAutoFillBackground(true);
        window->resize(240, 160);
    }
};

} // namespace

// The ring's band stands out from every surface a theme puts controls on by
// 3 : 1 or more, light and dark, and its line from the band: the accent of
// a theme that is too close to its own dark surfaces moves lighter.
TEST(FocusRing, TheRingStandsOutFromEverySurfaceInEveryTheme)
{
    for (ThemeKind kind : kThemes) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(LumvexTheme::title(kind).toStdString() + (dark ? " dark" : " light"));
            const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
            auto token = [&](Token t) { return LumvexTheme::color(t, kind, dark, palette); };
            const QColor window = palette.color(QPalette::Window);
            const QColor wall = paintedOver(token(Token::wall), window);
            const QColor grounds[] = {window,
                                      palette.color(QPalette::Base),
                                      wall,
                                      paintedOver(token(Token::contentPanel), wall),
                                      paintedOver(token(Token::glassFill), wall),
                                      paintedOver(token(Token::dockFill), wall),
                                      paintedOver(token(Token::chipFill), window),
                                      paintedOver(token(Token::viewerBackground), window)};
            const QColor accent = paintedOver(token(Token::accent), window);
            const QColor onAccent = paintedOver(token(Token::onAccent), accent);
            for (const QColor& ground : grounds) {
                const FocusRingLook::Colors c = FocusRingLook::colors(accent, onAccent, ground);
                EXPECT_GE(TextContrast::ratio(c.band, ground), 3.0) << ground.name().toStdString();
                EXPECT_GE(TextContrast::ratio(c.line, c.band), 3.0) << ground.name().toStdString();
            }
        }
    }
}

// What shows on the screen: a focused control ringed by the one painter (a
// layer over a scroll area, the style's focus frame of a push button), its
// ring's pixels measured against the ground around the control, in every
// theme, light and dark.
TEST(FocusRing, AFocusedControlsRingMeasuresThreeToOneAgainstItsGround)
{
    const std::unique_ptr<QStyle> style = std::make_unique<AppStyle>();
    for (ThemeKind kind : kThemes) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(LumvexTheme::title(kind).toStdString() + (dark ? " dark" : " light"));
            ThemeScope scope(kind, dark);
            const QColor surface = QApplication::palette().color(QPalette::Window);
            {
                SCOPED_TRACE("scroll area");
                Ground ground(surface);
                auto* other = new QLineEdit(ground.window.get());
                other->setGeometry(0, 0, 10, 10);
                auto* area = new QScrollArea(ground.window.get());
                area->setFrameShape(QFrame::NoFrame);
                area->setGeometry(20, 20, 200, 120);
                area->viewport()->setAutoFillBackground(false);
                FocusRingOverlay* ring = FocusRingOverlay::attach(area);
                ground.window->show();
                QApplication::setActiveWindow(ground.window.get());
                EXPECT_FALSE(ring->isRinging());
                area->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(area->hasFocus());
                EXPECT_TRUE(ring->isRinging());
                const QImage shot = ground.window->grab().toImage();
                const qreal dpr = shot.devicePixelRatio();
                const QColor around = shot.pixelColor(QPoint(10, 80) * dpr);
                const QColor band = shot.pixelColor(QPoint(20, 80) * dpr);
                EXPECT_GE(TextContrast::ratio(band, around), 3.0)
                    << band.name().toStdString() << " on " << around.name().toStdString();
                other->setFocus(Qt::TabFocusReason);
                EXPECT_FALSE(ring->isRinging());
            }
            {
                SCOPED_TRACE("push button");
                Ground ground(surface);
                auto* button = new QPushButton(QStringLiteral("Save"), ground.window.get());
                button->setStyle(style.get());
                button->setGeometry(40, 40, 120, 40);
                ground.window->show();
                QApplication::setActiveWindow(ground.window.get());
                button->setFocus(Qt::TabFocusReason);
                ground.window->setAttribute(Qt::WA_KeyboardFocusChange);
                const QImage shot = button->grab().toImage();
                const qreal dpr = shot.devicePixelRatio();
                const QColor band = shot.pixelColor(QPoint(0, 20) * dpr);
                // Fusion's own mark, the tinted outline, lies under the ring.
                EXPECT_GE(TextContrast::ratio(band, surface), 3.0)
                    << band.name().toStdString() << " on " << surface.name().toStdString();
                const QColor painted = FocusRing::colors(button).band.toRgb();
                EXPECT_LE(std::abs(band.red() - painted.red()) + std::abs(band.green() - painted.green())
                              + std::abs(band.blue() - painted.blue()),
                          6)
                    << band.name().toStdString() << " painted as " << painted.name().toStdString();
            }
        }
    }
}

// An empty field's placeholder reads at 4.5 : 1: on Base in our palettes and
// in the desktop's, and, in the search and address fields that paint their
// own box, in the theme's secondary text colour on that box.
TEST(FocusRing, PlaceholderTextReadsAtFourAndAHalfToOne)
{
    QPalette stock = Appearance::lightPalette();
    stock.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128)); // Qt's own: the text at half strength
    stock.setColor(QPalette::Base, Qt::white);
    for (ThemeKind kind : kThemes) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(LumvexTheme::title(kind).toStdString() + (dark ? " dark" : " light"));
            for (const QPalette& palette : {dark ? Appearance::darkPalette() : Appearance::lightPalette(),
                                            Appearance::paletteFor(dark, stock)}) {
                const QColor base = palette.color(QPalette::Base);
                const QColor hint = paintedOver(palette.color(QPalette::PlaceholderText), base);
                EXPECT_GE(TextContrast::ratio(hint, base), 4.5)
                    << hint.name().toStdString() << " on " << base.name().toStdString();
            }
            const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
            auto token = [&](Token t) { return LumvexTheme::color(t, kind, dark, palette); };
            const QColor window = palette.color(QPalette::Window);
            for (Token box : {Token::chipFill, Token::pill}) {
                const QColor ground = paintedOver(token(box), window);
                const QColor hint = paintedOver(
                    FieldHint::colorOn(token(Token::textSecondary), token(Token::textPrimary), token(box), window), ground);
                EXPECT_GE(TextContrast::ratio(hint, ground), 4.5) << LumvexTheme::name(box).toStdString();
            }
        }
    }
}
