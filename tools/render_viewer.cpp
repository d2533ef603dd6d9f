// Renders the viewer offscreen for looking at, light and dark: a fitted
// photo, a tiny PNG, the failure placeholder, the thumbnail phase, a long
// Chinese name at "9999 / 10000", a video's poster, the share menu, the
// Aurora and Pop backdrops, and the viewer in the Clay and Pop shells at
// 1040 × 640 and 1600 × 1000 with the sidebar and the information panel, and
// its bar given too little room for the zoom buttons' words.
// Usage: render_viewer OUTPUT_FOLDER

#include "ToolSupport.h"

#include "App/Shell/MainWindowLayout.h"
#include "App/Theme/LumvexTheme.h"
#include "Services/ThumbnailCache.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ShareServices.h"
#include "Views/Viewer/ViewerBackdrop.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace {

// Every share entry, for the picture of the menu.
class AllShareServices : public ShareServices {
public:
    // Both checks answer yes, and both actions report success through done at once without
    // starting a program or sending mail, so the menu's content does not depend on what the
    // machine has installed.
    bool canOpenWith() const override { return true; }
    void openWith(const QString&, const QString&, Done done) override { done(true); }
    bool canMail() const override { return true; }
    void mail(const QString&, Done done) override { done(true); }
};

// Draws a 16 × 16 picture with real transparency: diagonal stripes stay fully clear and the other
// pixels have alpha 200, so the viewer's background shows through in two strengths.
QImage tiny()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Pixels where x + y divides by 4, such as (0, 0) and (1, 3), are left clear. The remainder
    // keeps the hue below 360, as fromHsv needs: at (15, 14) the sum 300 + 70 = 370 wraps to 10.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 4 != 0)
                image.setPixelColor(x, y, QColor::fromHsv((x * 20 + y * 5) % 360, 200, 230, 200));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the folder is removed only after the
    // application and the stores that use it are gone. The temporary desktop is set up before
    // QApplication is constructed, so that Qt starts with it in place.
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = ToolSupport::outputFolder(argc, argv);

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    ToolSupport::photo(4000, 2667, 1).save(trip + QStringLiteral("/A 海边日落.jpg"), "JPEG", 90);
    tiny().save(trip + QStringLiteral("/B tiny.png"));
    ToolSupport::writeBrokenJpeg(trip + QStringLiteral("/C broken.jpg"));
    // The search comes first, so no process is started when ffmpeg is absent. execute blocks until
    // the program ends and gives 0 only on success; a crash or a failed start gives a negative
    // number. In those cases the video picture is skipped and the run goes on.
    const bool haveVideo = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
                           && QProcess::execute(QStringLiteral("ffmpeg"),
                                                {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                 QStringLiteral("testsrc=duration=1:size=960x540:rate=10"),
                                                 trip + QStringLiteral("/D clip.mp4")})
                                  == 0;

    const QString many = home.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    const QString first = many + QStringLiteral("/IMG_00000.jpg");
    ToolSupport::photo(3000, 2000, 4).save(first, "JPEG", 85);
    // Numbers 1 to 9999 join IMG_00000 to make 10000 entries. Five padded digits make name order
    // follow number order, 42 becoming IMG_00042.jpg. The long name keeps its IMG_09998 start, so
    // 9998 names sort before it and it is the 9999th.
    for (int i = 1; i < 10000; ++i) {
        const QString name = i == 9998 ? QStringLiteral("IMG_09998 这是一张在西湖边上拍的很长很长很长很长很长很长名字的照片（最终版）.jpg")
                                       : QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        // Hard links give 10000 directory entries for one encoded JPEG, which saves time and disk
        // space. They need a single file system, which one shared folder ensures. A failed link
        // ends the run, as the count would then be short.
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(many + QLatin1Char('/') + name).constData()) != 0)
            return 1;
    }

    ToolSupport::AppStores stores(home);
    LumvexApp::Options options = stores.options(trip);
    options.shells = LumvexApp::themeShells();
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1280, 800);
    AppState& state = *lumvex.state();
    // The helpers below and the themed shells at the end all use this one pointer, so the viewer
    // has to stay the same object when the shell is reopened.
    auto* viewer = window->findChild<ImageViewerView*>();
    if (!viewer)
        return 1;

    // grab renders a widget with its children into a pixmap, so the same helper serves the window,
    // a menu that is never shown and the toolbar alone.
    auto save = [&](QWidget* widget, const QString& name) {
        const QString path = out + QLatin1Char('/') + name + QStringLiteral(".png");
        widget->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    // Shows one picture by its exact file name. The folder is entered and scanned only when it is
    // not already the current one, because displayedImages must hold that folder's files before
    // the search. The result is false when the name is not found or loading outlasts the wait.
    auto open = [&](const QString& folder, const QString& name) -> bool {
        if (state.currentFolder() != folder) {
            state.navigateTo(folder);
            ToolSupport::waitScan(state);
        }
        for (const ImageRecord& r : state.displayedImages()) {
            if (r.filename == name) {
                state.openViewer(r);
                // Only the end of loading is tested, not its success. A broken picture therefore
                // counts as opened too, which lets its failure placeholder be saved.
                const bool loaded = ToolSupport::waitFor([&] { return !viewer->canvasState().isLoading(); });
                ToolSupport::settle(300);
                return loaded;
            }
        }
        return false;
    };

    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LumvexTheme::setActiveKind(ThemeKind::classic);
        ToolSupport::settle();

        if (open(trip, QStringLiteral("A 海边日落.jpg")))
            save(window, QStringLiteral("viewer-photo-") + look);
        // The thumbnail phase, as it shows before the decode arrives.
        if (const auto picture = viewer->canvas()->picture()) {
            // The small copy is passed with the size of the image it came from. An image of 4000 ×
            // 2667 is scaled to 240 × 160 here, while the second argument still says 4000 × 2667.
            viewer->canvas()->showPlaceholder(picture->image().scaled(240, 240, Qt::KeepAspectRatio),
                                              picture->image().size());
            ToolSupport::settle();
            save(window, QStringLiteral("viewer-thumbnail-phase-") + look);
        }
        if (open(trip, QStringLiteral("B tiny.png")))
            save(window, QStringLiteral("viewer-tiny-png-") + look);
        if (open(trip, QStringLiteral("C broken.jpg")))
            save(window, QStringLiteral("viewer-placeholder-") + look);
        if (haveVideo && open(trip, QStringLiteral("D clip.mp4"))) {
            // The condition is never true, so this uses up the whole limit while the poster gets
            // time to appear.
            ToolSupport::waitFor([&] { return false; }, 1500);
            save(window, QStringLiteral("viewer-video-") + look);
        }

        // The share menu with every entry.
        AllShareServices all;
        ShareButton share(state, all);
        share.setPath(trip + QStringLiteral("/A 海边日落.jpg"));
        // The menu is never popped up, so the style and size that showing it would give are
        // applied by hand before the grab. It is deleted while its button still exists.
        QMenu* menu = share.makeMenu();
        menu->ensurePolished();
        menu->adjustSize();
        save(menu, QStringLiteral("viewer-share-menu-") + look);
        delete menu;

        for (ThemeKind kind : {ThemeKind::aurora, ThemeKind::pop}) {
            LumvexTheme::setActiveKind(kind);
            // Emptying the viewer makes the photo open anew under the theme just set, instead of
            // staying on screen from the previous one.
            state.setViewerImage(std::nullopt);
            ToolSupport::settle();
            if (open(trip, QStringLiteral("A 海边日落.jpg"))) {
                // Aurora waits for its wash to be ready, at most 5000. For Pop the second half is
                // true at once, so there is no wait.
                ToolSupport::waitFor([&] { return !viewer->backdrop()->wash().isNull() || kind == ThemeKind::pop; }, 5000);
                // Two steps out shrink the photo, so that more of the backdrop shows around it.
                viewer->canvas()->applyZoom(ZoomAction::zoomOut);
                viewer->canvas()->applyZoom(ZoomAction::zoomOut);
                ToolSupport::settle();
                save(window, QStringLiteral("viewer-%1-backdrop-").arg(kind == ThemeKind::aurora ? "aurora" : "pop")
                                 + look);
            }
        }
        LumvexTheme::setActiveKind(ThemeKind::classic);

        if (open(many, QStringLiteral("IMG_09998 这是一张在西湖边上拍的很长很长很长很长很长很长名字的照片（最终版）.jpg")))
            save(window, QStringLiteral("viewer-long-name-") + look);
        state.setViewerImage(std::nullopt);
        ToolSupport::settle();
    }

    // The themed shells, where the sidebar and the panel leave the bar least room.
    for (ThemeKind kind : {ThemeKind::clay, ThemeKind::pop}) {
        // The setting is written before the shell is reopened, because reopening takes the
        // selected theme from it.
        stores.settings.setThemeKind(kind);
        window->content()->reopenWithSelectedTheme();
        ToolSupport::settle();
        // Two sizes in two appearances give four window pictures for each shell, and the narrow
        // size adds a toolbar picture in each appearance.
        for (const QSize size : {QSize(1040, 640), QSize(1600, 1000)}) {
            for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
                stores.settings.setAppearanceMode(mode);
                window->resize(size);
                lumvex.layout().setSidebarVisible(true);
                state.setInfoPanelVisible(true);
                ToolSupport::settle();
                // The photo is opened once per shell and stays open through the sizes and
                // appearances. Clearing it after these loops makes the next shell open it again.
                if (!state.viewerImage())
                    open(trip, QStringLiteral("A 海边日落.jpg"));
                ToolSupport::settle(300);
                save(window, QStringLiteral("viewer-%1-%2x%3-%4")
                                 .arg(kind == ThemeKind::clay ? "clay" : "pop")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(mode == AppearanceMode::dark ? "dark" : "light"));
                if (size.width() == 1040) {
                    // Offered less room than its words take, the bar shows the zoom symbols.
                    ViewerToolbar* toolbar = viewer->toolbar();
                    // The available width is set before sizeHint is read, so that the toolbar is
                    // resized to a hint worked out for 420. The window picture has already been
                    // saved by then.
                    toolbar->setAvailableWidth(420);
                    toolbar->resize(toolbar->sizeHint());
                    ToolSupport::settle();
                    save(toolbar, QStringLiteral("viewer-toolbar-symbols-%1-%2")
                                      .arg(kind == ThemeKind::clay ? "clay" : "pop")
                                      .arg(mode == AppearanceMode::dark ? "dark" : "light"));
                }
            }
        }
        state.setViewerImage(std::nullopt);
    }
    lumvex.quit(0);
    return 0;
}
