#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Theme/TextContrast.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopStickerButton.h"
#include "Views/MainWindow/Pop/PopViewerBar.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace TestSupport;

namespace {

class KeyboardRingTest : public ThemeShellFixture {
protected:
    QString folder;

    void SetUp() override
    {
        ThemeShellFixture::SetUp();
        // A folder first, so the first photo is the second tile.
        folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                     QStringLiteral("c.jpg"), QStringLiteral("Inner/x.jpg")});
    }

    void TearDown() override
    {
        app.reset();
        Appearance::apply(AppearanceMode::light);
        ThemeShellFixture::TearDown();
    }

    MainWindow* startFresh(ThemeKind kind, AppearanceMode look)
    {
        Appearance::apply(look);
        MainWindow* window = startIn(kind, QSize(1100, 760), themeOptions());
        QApplication::setActiveWindow(window);
        open(folder, 3);
        window->content()->focusBrowser();
        settle();
        return window;
    }

    // What the window shows now, as painted into its backing store: a
    // place left unpainted keeps its old pixels, as on a screen.
    static QImage shown(QWidget* window)
    {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static ThumbnailGridView* gridOf(MainWindow* window)
    {
        auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
        return browser ? browser->gridView() : nullptr;
    }
};

} // namespace

// A fresh start gives the grid the keys but makes no item the keyboard's:
// no ring. The first Right makes the first tile the keyboard's item, with
// the one ring; the next Right moves it. What the window shows is what a
// full paint shows, so no ring is left behind where the ring was.
TEST_F(KeyboardRingTest, AFreshStartShowsNoRingAndEachKeyShowsOne)
{
    const struct {
        const char* name;
        ThemeKind kind;
        AppearanceMode look;
    } cases[] = {
        {"classic, light", ThemeKind::classic, AppearanceMode::light},
        {"pop, dark", ThemeKind::pop, AppearanceMode::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow* window = startFresh(c.kind, c.look);
        AppState& state = *app->state();
        ThumbnailGridView* grid = gridOf(window);
        ASSERT_TRUE(grid);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        ASSERT_GE(grid->count(), 4);
        ASSERT_TRUE(state.selection().isEmpty());
        // The tiles the ring could be on, in the window's pixels.
        auto tilesMatchAFullPaint = [&] {
            const QImage screen = shown(window);
            const QImage full = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int i = 0; i < 4; ++i) {
                const QRect tile = grid->visualRect(i).adjusted(-4, -4, 4, 4).intersected(grid->viewport()->rect());
                const QPoint at = grid->viewport()->mapTo(window, tile.topLeft());
                if (screen.copy(QRect(at, tile.size())) != full.copy(tile))
                    return false;
            }
            return true;
        };
        EXPECT_EQ(grid->ringItem(), std::nullopt) << "a ring before any key";
        EXPECT_TRUE(tilesMatchAFullPaint());

        QTest::keyClick(grid, Qt::Key_Right);
        settle();
        EXPECT_EQ(grid->ringItem(), std::optional<int>(0));
        EXPECT_TRUE(tilesMatchAFullPaint()) << "a ring left where none belongs";

        QTest::keyClick(grid, Qt::Key_Right);
        settle();
        EXPECT_EQ(grid->ringItem(), std::optional<int>(1));
        EXPECT_TRUE(tilesMatchAFullPaint()) << "the first ring stayed behind";

        // The keyboard's item moving inside a selection that stays (no tile
        // changes its look) moves the ring too.
        const QString a = folder + QStringLiteral("/a.jpg"), b = folder + QStringLiteral("/b.jpg");
        state.setSelection({a, b});
        state.setFocusedID(a);
        settle();
        ASSERT_EQ(grid->ringItem(), std::optional<int>(1));
        state.setFocusedID(b);
        settle();
        EXPECT_EQ(grid->ringItem(), std::optional<int>(2));
        EXPECT_TRUE(tilesMatchAFullPaint()) << "the ring stayed on the item it left";
        app.reset();
    }
}

// Pop's viewer bar sits on the dark stage in both appearances: its back
// sticker and its information toggle, focused, show a ring in the theme's
// accent that stands out at 3 : 1 or more from the stage around them and
// from what the same pixels showed unfocused. (The sticker's own focus look
// was its outline grown in its ink, about 1.1 : 1 on the dark stage.)
TEST_F(KeyboardRingTest, PopsViewerBarRingsStandOutFromTheStage)
{
    for (AppearanceMode look : {AppearanceMode::dark, AppearanceMode::light}) {
        SCOPED_TRACE(look == AppearanceMode::dark ? "dark" : "light");
        MainWindow* window = startFresh(ThemeKind::pop, look);
        AppState& state = *app->state();
        auto* shell = qobject_cast<PopShell*>(window->content()->shell());
        ASSERT_TRUE(shell);
        state.openViewer(*recordNamed(state, QStringLiteral("a.jpg")));
        settle();
        PopStickerButton* back = shell->viewerBar()->backButton();
        QWidget* toggle = shell->viewerBar()->infoToggle();
        const QColor stage = ThemeColor::color(LumvexTheme::Token::viewerBackground, back);
        const QRectF capsule = back->capsuleRect();
        const struct {
            const char* name;
            QWidget* control;
            QPoint onRing;   // a point of the ring's band
            QPoint outside;  // the stage just beside the control
        } cases[] = {
            {"back", back, QPoint(int(capsule.left() + capsule.height() / 2), int(capsule.top()) + 1),
             QPoint(-2, int(capsule.center().y()))},
            {"information", toggle, QPoint(toggle->width() / 2, (toggle->height() - PopViewerBar::toggleDiameter) / 2 + 3),
             QPoint(toggle->width() / 2, -2)},
        };
        const QColor accent = ThemeColor::color(LumvexTheme::Token::accent, back);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(c.control->isVisible());
            window->content()->panes().viewer->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_FALSE(c.control->hasFocus());
            const QColor before = shown(window).pixelColor(c.control->mapTo(window, c.onRing));
            c.control->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(c.control->hasFocus());
            const QImage screen = shown(window);
            const QColor ring = screen.pixelColor(c.control->mapTo(window, c.onRing));
            const QColor around = screen.pixelColor(c.control->mapTo(window, c.outside));
            EXPECT_EQ(around.rgb(), stage.rgb()) << "not on the stage: " << around.name().toStdString();
            EXPECT_GE(TextContrast::ratio(ring, around), FocusRingLook::kAim)
                << ring.name().toStdString() << " on " << around.name().toStdString();
            EXPECT_GE(TextContrast::ratio(ring, before), FocusRingLook::kAim)
                << ring.name().toStdString() << " where " << before.name().toStdString() << " was";
            // The theme's accent, only lighter or darker.
            EXPECT_LE(std::abs(ring.hslHue() - accent.hslHue()), 4)
                << ring.name().toStdString() << " for the accent " << accent.name().toStdString();
        }
        state.setViewerImage(std::nullopt);
        settle();
        app.reset();
    }
}
