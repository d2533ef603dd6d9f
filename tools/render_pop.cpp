// Renders the Pop window's own states offscreen, light and dark at
// 1040 × 640 and 1600 × 1000: folder cards in all four tile colours (one
// selected, one under the pointer), the band's rows normal, hovered,
// selected and drop target, the narrow action row with symbols only, the
// sidebar hidden over cream and over the stage, a pinned folder open (its
// row selected and hovered).
//   render_pop out-folder
// The other states come from render_screenshots out-folder --theme pop.
#include "ToolSupport.h"

#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "App/Theme/PopPalette.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopSidebarBand.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace ToolSupport;

int main(int argc, char** argv)
{
    // Outlives everything declared after it, so the folder is removed only when the stores and the
    // application are gone.
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pop");
    QDir().mkpath(out);

    const QString pictures = home.filePath(QStringLiteral("图片"));
    // Names for every tile: "照片" 0, "a" 1, "b" 2, "c" 3.
    const QStringList folders{QStringLiteral("照片"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("旅行 2024"), QStringLiteral("家人")};
    for (const QString& f : folders)
        QDir().mkpath(pictures + QLatin1Char('/') + f);
    // Counted up for each photo, so that no two are drawn from the same seed.
    int seed = 0;
    // With a null format, Qt picks JPEG or PNG from the file's suffix.
    for (const char* name : {"长城日出.jpg", "故宫角楼.jpg", "胡同里的猫.png"})
        photo(1200, 800, ++seed).save(pictures + QLatin1Char('/') + QString::fromUtf8(name), nullptr, 85);

    ToolSupport::AppStores stores(home);
    SettingsManager& settings = stores.settings;
    // The only album, made in a fresh database. The drop target key "album:1" further down counts
    // on it being the first.
    stores.database.createAlbum(QStringLiteral("春节 & 家人"));
    LumvexApp::Options options = stores.options(pictures);
    // The themed shells and the theme are both in place before the application is built from these
    // options; the cast below checks that the Pop shell really came up.
    options.shells = LumvexApp::themeShells();
    settings.setThemeKind(ThemeKind::pop);
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    AppState& state = *lumvex.state();
    MainWindowLayout& layout = lumvex.layout();
    // Pinned folders give the sidebar the rows that are hovered and selected later. Their keys are
    // built from the same paths, so a name changed here has to change there too.
    state.pinFolder(pictures + QStringLiteral("/a"));
    state.pinFolder(pictures + QStringLiteral("/旅行 2024"));
    state.navigateTo(pictures);
    waitScan(state);
    settle(600);

    auto* shell = qobject_cast<PopShell*>(window->content()->shell());
    if (!shell) {
        std::fprintf(stderr, "not the Pop shell\n");
        return 1;
    }
    // Null when the band holds another kind of sidebar. Each use below checks for that, and then
    // only the hover and drop marks are missing from the pictures.
    auto* sidebar = qobject_cast<SidebarView*>(shell->band()->sidebar());
    for (const QSize size : {QSize(1040, 640), QSize(1600, 1000)}) {
        window->resize(size);
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            settings.setAppearanceMode(mode);
            settle();
            const QString tag = QStringLiteral("pop-%1x%2-%3-").arg(size.width()).arg(size.height())
                                    .arg(mode == AppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark"));
            // Waits 400 ms before each grab, so that changes made just before the call are laid
            // out and drawn. Names come out like pop-1040x640-light-folder-cards.png.
            auto save = [&](const char* name) {
                settle(400);
                const QString path = out + QLatin1Char('/') + tag + QLatin1String(name) + QStringLiteral(".png");
                if (!window->grab().toImage().save(path))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                else
                    std::printf("%s\n", qPrintable(path));
            };
            // Puts back what an earlier round changed: the information panel is still open from
            // the picture of the narrow actions.
            layout.setSidebarVisible(true);
            state.setInfoPanelVisible(false);
            state.setSelectedFolders({pictures + QStringLiteral("/b")});
            // The pointer over the fourth card.
            if (auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data())) {
                ThumbnailGridView* grid = browser->gridView();
                const QRect r = grid->visualRect(3);
                // Stands in for a real pointer, which doesn't exist offscreen. No button is held,
                // so the view takes it as hovering and not as a drag. The tile's rectangle is in
                // viewport coordinates, so the event goes to the viewport, with the global
                // position worked out from the same point.
                QMouseEvent move(QEvent::MouseMove, QPointF(r.center()), grid->viewport()->mapToGlobal(QPointF(r.center())),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(grid->viewport(), &move);
            }
            if (sidebar) {
                // Hover and drop target are set directly by row key, so that a single picture
                // shows both on different rows without a real drag.
                sidebar->setHoveredKeyForPicture(QStringLiteral("pinned|") + pictures + QStringLiteral("/a"));
                sidebar->setDropTargetKeyForPicture(QStringLiteral("album:1"));
            }
            save("folder-cards");
            if (sidebar) {
                // Null keys take both marks off again; they would otherwise show in the next
                // pictures.
                sidebar->setHoveredKeyForPicture(QString());
                sidebar->setDropTargetKeyForPicture(QString());
            }
            state.setSelectedFolders({pictures + QStringLiteral("/a"), pictures + QStringLiteral("/c")});
            state.setInfoPanelVisible(true);
            // The widest band narrows the row below the titled pills at 1040.
            const double bandWidth = layout.sidebarWidth();
            layout.setSidebarWidth(320);
            save("narrow-actions");
            layout.setSidebarWidth(bandWidth);
            state.setSelectedFolders({});
            layout.setSidebarVisible(false);
            save("sidebar-hidden-cream");
            // Opens the first image, if there is one. With no images the loop body doesn't run and
            // the viewer stays closed.
            for (const ImageRecord& r : state.images()) {
                state.openViewer(r);
                break;
            }
            settle(600);
            save("sidebar-hidden-stage");
            // Closes the viewer before the browser is pictured again.
            state.setViewerImage(std::nullopt);
            layout.setSidebarVisible(true);
            // A pinned folder open: its row carries the cream bite pill.
            state.navigateTo(pictures + QStringLiteral("/a"));
            waitScan(state);
            // The open folder's row is already selected; hovering over it as well shows both
            // states on one row.
            if (sidebar)
                sidebar->setHoveredKeyForPicture(QStringLiteral("pinned|") + pictures + QStringLiteral("/a"));
            save("band-selected");
            if (sidebar)
                sidebar->setHoveredKeyForPicture(QString());
            // Goes back to the parent for the next round: folder "a" holds no files or subfolders,
            // so there would be no cards to select and no image to open.
            state.navigateTo(pictures);
            waitScan(state);
        }
    }
    lumvex.quit();
    return 0;
}
