/*
 * Compares scroll bars drawn through styles that keep their pictures with the same bars painted
 * directly, and checks where a capsule thumb puts its ink. A bar widget supplies a style option,
 * the test adjusts it for hover, drag or parts, and the option is painted into an image once by
 * each way. The kept styles live across many paints, so an old picture has the chance to turn up
 * where it no longer fits. The active theme kind is shared by the process; a guard object sets it
 * for a test and puts it back to classic.
 */
#include "Views/Common/BandedScrollBarStyle.h"
#include "Views/Common/CapsuleThumb.h"
#include "Views/MainWindow/Aurora/AuroraScrollBars.h"
#include "Views/MainWindow/Clay/ClayChrome.h"

#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// initStyleOption is protected in QScrollBar; deriving from it is what lets a test take the option
// the bar would paint with.
class Bar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return o;
    }
};

// A look painted straight through, nothing kept: what the kept pictures
// must show.
template <class Style>
class Unkept : public Style {
public:
    // Goes straight to the look's drawScrollBar, while the kept side enters through
    // drawComplexControl as a widget's paint does.
    void paint(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const
    {
        Style::drawScrollBar(bar, painter, widget);
    }
};

// The two sides use separate style objects, so nothing stored by the kept one can leak into the
// picture it is measured against.
struct Look {
    const char* name;
    std::unique_ptr<BandedScrollBarStyle> kept;
    std::function<void(const QStyleOptionSlider&, QPainter*, const QWidget*)> unkept;
};

std::vector<Look> looks()
{
    // A std::function must be copyable, which a captured unique_ptr would prevent. The shared
    // pointers in the lambdas also keep these styles alive after this function returns.
    auto base = std::make_shared<Unkept<BandedScrollBarStyle>>();
    auto glass = std::make_shared<Unkept<AuroraScrollBarStyle>>();
    auto clay = std::make_shared<Unkept<ClayChromeStyle>>();
    std::vector<Look> out;
    out.push_back({"application", std::make_unique<BandedScrollBarStyle>(),
                   [base](const QStyleOptionSlider& o, QPainter* p, const QWidget* w) { base->paint(o, p, w); }});
    out.push_back({"glass", std::make_unique<AuroraScrollBarStyle>(),
                   [glass](const QStyleOptionSlider& o, QPainter* p, const QWidget* w) { glass->paint(o, p, w); }});
    out.push_back({"clay", std::make_unique<ClayChromeStyle>(),
                   [clay](const QStyleOptionSlider& o, QPainter* p, const QWidget* w) { clay->paint(o, p, w); }});
    return out;
}

QImage painted(const QStyleOptionSlider& option, qreal dpr, const std::function<void(QPainter*)>& paint)
{
    QImage image((QSizeF(option.rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A strong opaque colour lies under the bar, so a look that lets its ground through is
    // compared with its blending and not just its own ink.
    image.fill(QColor(200, 40, 40));
    QPainter painter(&image);
    paint(&painter);
    return image;
}

// Each call paints on a fresh image; only look.kept carries anything over from one call to the
// next.
QImage kept(const Look& look, const QStyleOptionSlider& option, const QWidget* bar, qreal dpr)
{
    return painted(option, dpr, [&](QPainter* p) {
        look.kept->drawComplexControl(QStyle::CC_ScrollBar, &option, p, bar);
    });
}

QImage unkept(const Look& look, const QStyleOptionSlider& option, const QWidget* bar, qreal dpr)
{
    return painted(option, dpr, [&](QPainter* p) { look.unkept(option, p, bar); });
}

QImage paintBar(const QStyle* style, const QStyleOptionSlider& option, const QWidget* bar, qreal dpr)
{
    return painted(option, dpr, [&](QPainter* p) { style->drawComplexControl(QStyle::CC_ScrollBar, &option, p, bar); });
}

// Gives the largest gap in any one colour channel, not a sum: (200, 40, 40) against (198, 41, 40)
// gives 2. Alpha is left out, and b is read at a's coordinates, so it must be at least as large as
// a.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

QPalette paletteFor(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(0x23, 0x20, 0x2E) : QColor(0xF2, 0xF0, 0xFA));
    p.setColor(QPalette::Button, dark ? QColor(0x35, 0x35, 0x35) : QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return p;
}

// The destructor runs however the test is left, even by a failed ASSERT. It sets classic, not the
// kind that was active before, so these guards are not made for nesting.
struct ActiveKind {
    explicit ActiveKind(ThemeKind kind) { LumvexTheme::setActiveKind(kind); }
    ~ActiveKind() { LumvexTheme::setActiveKind(ThemeKind::classic); }
};

// Where the painted pixels lie.
QRect inked(const QImage& image)
{
    // A null rectangle united with another gives that other, so the first inked pixel starts the
    // box. Pixels (2, 2) and (7, 37) give a box at (2, 2) of 6 by 36; an image without ink gives
    // the null QRect that an empty expectation compares equal to.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// Bars are drawn a band at a time and kept; each band must show exactly what
// the application's style draws there, however the style sets its own clips,
// and a kept bar must follow the bar: short and tall, across and along, at
// rest and dragged, at both ratios.
TEST(BandedScrollBarStyle, BarsLookAsTheApplicationStyleDraws)
{
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        bool dragged;
        qreal dpr;
    };
    const Case cases[] = {
        {Qt::Vertical, {14, 600}, false, 1},  {Qt::Vertical, {14, 600}, true, 1}, {Qt::Vertical, {14, 600}, false, 2},
        {Qt::Vertical, {14, 40}, false, 2},   {Qt::Vertical, {14, 97}, false, 1}, {Qt::Horizontal, {600, 14}, false, 2},
    };
    BandedScrollBarStyle banded;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "×" << c.size.height() << " dragged " << c.dragged
                                        << " ratio " << c.dpr);
        Bar bar(c.orientation);
        bar.resize(c.size);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        bar.setValue(400);
        QStyleOptionSlider option = bar.option();
        // No mouse takes part, so the drag is written into the option; the bar itself stays at
        // rest.
        if (c.dragged) {
            option.activeSubControls = QStyle::SC_ScrollBarSlider;
            option.state |= QStyle::State_Sunken;
        }
        const QImage own = paintBar(QApplication::style(), option, &bar, c.dpr);
        const QImage inBands = paintBar(&banded, option, &bar, c.dpr);
        // Up to 2 levels of 255 in a channel may differ here; the tests of kept pictures below ask
        // for equal images.
        EXPECT_LE(largestDifference(own, inBands), 2);
        // And through the widget's own paint; a kept bar follows its scrolling.
        for (const int value : {400, 700, 400}) {
            // The last round returns to 400 after 700, so showing the picture of 700 again would
            // be caught.
            bar.setValue(value);
            const QImage ownGrab = bar.grab().toImage();
            bar.setStyle(&banded);
            const QImage bandedGrab = bar.grab().toImage();
            // Back to the application's style, so that the next round's first grab is again the
            // one to measure against. setStyle takes no ownership; banded stays with the test.
            bar.setStyle(nullptr);
            EXPECT_LE(largestDifference(ownGrab, bandedGrab), 2) << value;
        }
    }
}

// Every look, kept and laid in bands, shows what it paints straight through
// in each state of the bar: hovered and pressed parts, the thumb at either
// end, nothing to scroll, disabled; tall, short and across, at both ratios.
// The second paint comes from the kept picture.
TEST(BandedScrollBarStyle, KeptBarsShowWhatTheLookPaints)
{
    // Range, value and enabled are set on the bar and reach the option from there; active and
    // extra are put into the option afterwards.
    struct State {
        const char* name;
        int maximum, value;
        QStyle::SubControls active;
        QStyle::State extra;
        bool enabled = true;
    };
    const State states[] = {
        {"at rest", 1000, 400, QStyle::SC_None, {}},
        {"thumb at the top", 1000, 0, QStyle::SC_None, {}},
        {"thumb at the end", 1000, 1000, QStyle::SC_None, {}},
        {"thumb hovered", 1000, 400, QStyle::SC_ScrollBarSlider, QStyle::State_MouseOver},
        {"thumb dragged", 1000, 1000, QStyle::SC_ScrollBarSlider, QStyle::State_Sunken},
        {"page hovered", 1000, 400, QStyle::SC_ScrollBarAddPage, QStyle::State_MouseOver},
        {"arrow pressed", 1000, 0, QStyle::SC_ScrollBarAddLine, QStyle::State_Sunken},
        {"nothing to scroll", 0, 0, QStyle::SC_None, {}},
        {"disabled", 1000, 400, QStyle::SC_None, {}, false},
    };
    struct Shape {
        Qt::Orientation orientation;
        QSize size;
    };
    const Shape shapes[] = {{Qt::Vertical, {14, 600}}, {Qt::Vertical, {14, 40}}, {Qt::Horizontal, {600, 14}}};
    const ActiveKind theme(ThemeKind::clay);
    for (const Look& look : looks()) {
        for (const Shape& shape : shapes) {
            // One kept style serves all 54 combinations of its three shapes, nine states and two
            // ratios, so pictures of earlier ones may still be held and must not be taken for the
            // present one.
            for (const State& state : states) {
                for (const qreal dpr : {1.0, 2.0}) {
                    SCOPED_TRACE(testing::Message() << look.name << ", " << state.name << ", " << shape.size.width()
                                                    << "×" << shape.size.height() << " at " << dpr);
                    Bar bar(shape.orientation);
                    bar.setPalette(paletteFor(false));
                    bar.resize(shape.size);
                    bar.setRange(0, state.maximum);
                    bar.setPageStep(100);
                    bar.setValue(state.value);
                    bar.setEnabled(state.enabled);
                    QStyleOptionSlider option = bar.option();
                    // initStyleOption leaves the parts at none, and QScrollBar's own paint sets
                    // them all before drawing; an option painted by hand has to do the same.
                    option.subControls = QStyle::SC_All;
                    option.activeSubControls = state.active;
                    option.state |= state.extra;
                    const QImage expected = unkept(look, option, &bar, dpr);
                    EXPECT_TRUE(kept(look, option, &bar, dpr) == expected);
                    EXPECT_TRUE(kept(look, option, &bar, dpr) == expected) << "again, from the kept picture";
                }
            }
        }
    }
}

// A kept picture is replaced by each change of what decides the look: a
// stale one would show the thumb where it was or the colours of before.
TEST(BandedScrollBarStyle, KeptPicturesFollowTheBarThePaletteAndTheTheme)
{
    const ActiveKind start(ThemeKind::aurora);
    for (const Look& look : looks()) {
        Bar bar(Qt::Vertical);
        bar.setPalette(paletteFor(false));
        bar.resize(14, 300);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        // Hover, drag and ratio are not stored in the bar. The steps change these variables, and
        // they stay in force until a later step resets them: "dragged" replaces only the state and
        // keeps the slider active.
        QStyle::SubControls active = QStyle::SC_None;
        QStyle::State extra;
        qreal dpr = 1;
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"first", [] {}},
            {"scrolled", [&] { bar.setValue(600); }},
            {"thumb at the end", [&] { bar.setValue(1000); }},
            {"hovered", [&] { active = QStyle::SC_ScrollBarSlider; extra = QStyle::State_MouseOver; }},
            {"dragged", [&] { extra = QStyle::State_Sunken; }},
            {"let go", [&] { active = QStyle::SC_None; extra = {}; }},
            {"ratio 2", [&] { dpr = 2; }},
            {"dark", [&] { bar.setPalette(paletteFor(true)); }},
            {"other theme", [] { LumvexTheme::setActiveKind(ThemeKind::clay); }},
            {"ratio 1", [&] { dpr = 1; }},
            {"nothing to scroll", [&] { bar.setRange(0, 0); }},
            {"first again", [&] {
                 // Back to the state of the first step, so a picture held from then would be right
                 // again. It also returns the theme to aurora, from which the next look has to
                 // start.
                 bar.setRange(0, 1000);
                 bar.setValue(0);
                 bar.setPalette(paletteFor(false));
                 LumvexTheme::setActiveKind(ThemeKind::aurora);
             }},
        };
        for (const auto& [name, change] : steps) {
            SCOPED_TRACE(testing::Message() << look.name << ", " << name);
            change();
            QStyleOptionSlider option = bar.option();
            option.subControls = QStyle::SC_All;
            option.activeSubControls = active;
            option.state |= extra;
            EXPECT_TRUE(kept(look, option, &bar, dpr) == unkept(look, option, &bar, dpr));
        }
        // The twelve steps make ten different states, as "let go" repeats "thumb at the end" and
        // "first again" repeats "first". A style that kept a picture for each would go over this
        // limit.
        EXPECT_LE(look.kept->keptBars(), 8) << look.name;
    }
    // The colour change is there to be followed.
    Unkept<AuroraScrollBarStyle> glass;
    Bar bar(Qt::Vertical);
    bar.resize(14, 300);
    bar.setRange(0, 1000);
    const QStyleOptionSlider option = bar.option();
    // Both paintings use the same option, bar and unkept style, so only the theme kind can make
    // them differ. If they were equal, the theme step above would prove nothing for this look.
    const QImage aurora = painted(option, 1, [&](QPainter* p) { glass.paint(option, p, &bar); });
    LumvexTheme::setActiveKind(ThemeKind::clay);
    EXPECT_FALSE(aurora == painted(option, 1, [&](QPainter* p) { glass.paint(option, p, &bar); }));
}

// The capsule lies where its theme puts it: against the far edge with an
// inset, thicker when active, or on the middle line past the hairline; in
// from the slider's ends; nothing on a slider too short to hold it.
TEST(CapsuleThumb, LiesWhereTheThemePutsIt)
{
    // On a bar 10 wide the capsule starts at 10 - 2 - 6 = 2 at rest and at 10 - 2 - 8 = 0 when
    // active. Along the bar it stays 2 in from each end, so a slider of 40 shows 36 and one of 4
    // has nothing left.
    const CapsuleThumb farEdge{.ink = Qt::black, .restAlpha = 0.3, .activeAlpha = 0.5, .thickness = 6,
                               .activeThickness = 8, .across = CapsuleThumb::Across::farEdge, .offset = 2};
    // Its thickness of 6 is expected to ink 7 pixels, 4 to 10: it lies across pixel borders, and
    // inked counts an edge pixel that is only partly covered.
    const CapsuleThumb middle{.ink = Qt::black, .thickness = 6, .activeThickness = 6,
                              .across = CapsuleThumb::Across::middle, .offset = 1.5};
    struct Case {
        const char* name;
        const CapsuleThumb* thumb;
        Qt::Orientation orientation;
        QSize bar;
        QRect slider;
        bool active;
        QRect expected;
    };
    const Case cases[] = {
        {"far edge, top", &farEdge, Qt::Vertical, {10, 200}, {0, 0, 10, 40}, false, {2, 2, 6, 36}},
        {"far edge, active", &farEdge, Qt::Vertical, {10, 200}, {0, 0, 10, 40}, true, {0, 2, 8, 36}},
        {"far edge, across at the end", &farEdge, Qt::Horizontal, {200, 10}, {160, 0, 40, 10}, false,
         {162, 2, 36, 6}},
        {"middle, bottom", &middle, Qt::Vertical, {14, 200}, {0, 150, 14, 50}, false, {4, 152, 7, 46}},
        {"middle, across", &middle, Qt::Horizontal, {200, 14}, {0, 0, 50, 14}, true, {2, 4, 46, 7}},
        {"too short", &farEdge, Qt::Vertical, {10, 200}, {0, 0, 10, 4}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStyleOptionSlider bar;
        bar.rect = QRect(QPoint(), c.bar);
        bar.orientation = c.orientation;
        // The active part and the hover state are set together, as for a pointer over the slider;
        // at rest both are empty.
        bar.activeSubControls = c.active ? QStyle::SC_ScrollBarSlider : QStyle::SC_None;
        bar.state = c.active ? QStyle::State_MouseOver : QStyle::State_None;
        QImage image(c.bar, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            c.thumb->paint(&painter, bar, c.slider);
        }
        EXPECT_EQ(inked(image), c.expected);
        if (!c.expected.isEmpty()) {
            // The centre lies well inside the capsule, away from its soft edges, so its alpha is
            // the thumb's own: 0.3 × 255 = 76.5, and the tolerance of 1 accepts 76 or 77.
            const qreal alpha = c.active ? c.thumb->activeAlpha : c.thumb->restAlpha;
            EXPECT_NEAR(qAlpha(image.pixel(c.expected.center())), alpha * 255, 1);
        }
    }
}
