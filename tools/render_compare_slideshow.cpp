// Renders the comparison for looking at, light and dark: two pictures of
// very different sizes, a side that cannot be decoded, and long Chinese
// names in the header; and the slideshow with its start and pause hints.
// Usage: render_compare_slideshow OUTPUT_FOLDER

#include "ToolSupport.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/Compare/CompareCanvasView.h"
#include "Views/Compare/CompareView.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/Slideshow/SlideshowController.h"
#include "Views/Slideshow/SlideshowWindow.h"

#include <QKeyEvent>

#include <cstdio>

// Writes five sample files into a temporary home, starts the whole application on them and
// photographs its main window while pairs are compared. Files are looked up by the letter that
// starts their name, then handed to the state, which opens the comparison. Each pair is closed
// before the next opens, and a light and a dark pass go through the same pairs. The slideshow is
// driven in the light pass only, and paused by a sent key press.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = ToolSupport::outputFolder(argc, argv);

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    // About 10.7 million pixels here against 0.54 million for B, some twenty times as many, so the
    // first pair shows how very unequal sides are fitted.
    ToolSupport::photo(4000, 2667, 1, ToolSupport::Sun::middle).save(trip + QStringLiteral("/A 海边日落.jpg"), "JPEG", 90);
    ToolSupport::photo(600, 900, 3, ToolSupport::Sun::middle).save(trip + QStringLiteral("/B 竖幅.jpg"), "JPEG", 90);
    ToolSupport::writeBrokenJpeg(trip + QStringLiteral("/C broken.jpg"));
    ToolSupport::photo(3000, 2000, 5, ToolSupport::Sun::middle).save(trip + QStringLiteral("/D 这是一张在西湖边上拍的很长很长很长很长很长很长名字的照片（最终版）.jpg"), "JPEG", 90);
    ToolSupport::photo(2000, 3000, 7, ToolSupport::Sun::middle).save(trip + QStringLiteral("/E 另一张在苏州园林里拍的很长很长很长很长很长名字的照片（修改稿二）.jpg"), "JPEG", 90);

    // Sets the application font, so it needs the QApplication above; declared before `lumvex`, it
    // also outlives it.
    ToolSupport::AppStores stores(home);
    LumvexApp lumvex(stores.options(trip));
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1280, 800);
    AppState& state = *lumvex.state();
    state.navigateTo(trip);
    ToolSupport::waitScan(state);
    auto* compare = window->findChild<CompareView*>();
    if (!compare)
        return 1;

    auto save = [&](QWidget* widget, const QString& name) {
        const QString path = out + QLatin1Char('/') + name + QStringLiteral(".png");
        widget->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    // The space in the prefix is part of the match: "A " finds "A 海边日落.jpg". No match gives an
    // empty path.
    auto path = [&](const QString& prefix) {
        for (const ImageRecord& r : state.displayedImages())
            if (r.filename.startsWith(prefix))
                return r.path;
        return QString();
    };
    // A wait that runs out after 10 seconds is not reported; the picture is then taken of whatever
    // shows.
    auto open = [&](const QString& a, const QString& b) {
        state.setCompareImages(std::nullopt);
        state.openCompare({path(a), path(b)});
        ToolSupport::waitFor([&] { return compare->isLoaded(); });
        ToolSupport::settle(300);
    };

    for (bool dark : {false, true}) {
        // Only the palette differs between the passes; the theme kind is classic in both.
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LumvexTheme::setActiveKind(ThemeKind::classic);
        ToolSupport::settle();

        open(QStringLiteral("A "), QStringLiteral("B "));
        save(window, QStringLiteral("compare-sizes-") + look);
        // Zoomed on the left, the right following.
        CompareCanvasView* left = compare->canvas(CompareView::Side::left);
        left->applyZoom(ZoomAction::zoomIn);
        left->applyZoom(ZoomAction::zoomIn);
        left->applyZoom(ZoomAction::zoomIn);
        // Mirroring comes after the last zoom step, so that the right side takes over the final
        // zoom and not one in between.
        compare->canvas(CompareView::Side::right)->mirrorFrom(*left);
        ToolSupport::settle();
        save(window, QStringLiteral("compare-zoomed-") + look);

        open(QStringLiteral("A "), QStringLiteral("C "));
        save(window, QStringLiteral("compare-failed-side-") + look);

        open(QStringLiteral("D "), QStringLiteral("E "));
        save(window, QStringLiteral("compare-long-names-") + look);
        state.setCompareImages(std::nullopt);
        ToolSupport::settle();

        // The slideshow is black in both looks; its hints are the same too.
        if (!dark) {
            // Null if the application's slideshow is of another type; the slideshow pictures are
            // then left out.
            auto* slideshow = dynamic_cast<SlideshowController*>(lumvex.slideshow());
            state.setSelection({});
            state.focus(path(QStringLiteral("A ")));
            state.startSlideshow();
            if (slideshow && slideshow->window()) {
                // Waits for the first picture, so the hint is not photographed over an empty
                // window.
                ToolSupport::waitFor([&] { return slideshow->window()->picture() != nullptr; });
                ToolSupport::settle(100);
                save(slideshow->window(), QStringLiteral("slideshow-start-hint"));
                QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QApplication::sendEvent(slideshow->window(), &space);
                ToolSupport::settle(100);
                save(slideshow->window(), QStringLiteral("slideshow-paused"));
                slideshow->stop();
            }
        }
    }
    lumvex.quit(0);
    return 0;
}
