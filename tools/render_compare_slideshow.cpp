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

#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

QImage photo(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 140, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 160) % 360, 200, 110));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(width * 0.5, height * 0.3), width * 0.12, width * 0.12);
    p.setBrush(QColor(40, 70, 60));
    QPolygonF hills;
    hills << QPointF(0, height);
    for (int x = 0; x <= 20; ++x)
        hills << QPointF(width * x / 20.0, height * (0.62 + 0.08 * std::sin(x * 0.9 + seed)));
    hills << QPointF(width, height);
    p.drawPolygon(hills);
    return image;
}

bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    photo(4000, 2667, 1).save(trip + QStringLiteral("/A 海边日落.jpg"), "JPEG", 90);
    photo(600, 900, 3).save(trip + QStringLiteral("/B 竖幅.jpg"), "JPEG", 90);
    {
        QFile broken(trip + QStringLiteral("/C broken.jpg"));
        broken.open(QIODevice::WriteOnly);
        broken.write("\xff\xd8\xff\xe0 not a picture at all");
    }
    photo(3000, 2000, 5).save(trip + QStringLiteral("/D 这是一张在西湖边上拍的很长很长很长很长很长很长名字的照片（最终版）.jpg"), "JPEG", 90);
    photo(2000, 3000, 7).save(trip + QStringLiteral("/E 另一张在苏州园林里拍的很长很长很长很长很长名字的照片（修改稿二）.jpg"), "JPEG", 90);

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
    auto path = [&](const QString& prefix) {
        for (const ImageRecord& r : state.displayedImages())
            if (r.filename.startsWith(prefix))
                return r.path;
        return QString();
    };
    auto open = [&](const QString& a, const QString& b) {
        state.setCompareImages(std::nullopt);
        state.openCompare({path(a), path(b)});
        waitFor([&] { return compare->isLoaded(); });
        ToolSupport::settle(300);
    };

    for (bool dark : {false, true}) {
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
            auto* slideshow = dynamic_cast<SlideshowController*>(lumvex.slideshow());
            state.setSelection({});
            state.focus(path(QStringLiteral("A ")));
            state.startSlideshow();
            if (slideshow && slideshow->window()) {
                waitFor([&] { return slideshow->window()->picture() != nullptr; });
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
