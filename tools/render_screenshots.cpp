// Renders the main window offscreen for the README: a generated folder of
// photos with Chinese names, light and dark, an empty folder, 10,000 files,
// long names in the recent-folders menu, album mode and a 960 × 540 screen.
//   render_screenshots [out-folder]   (default docs/screenshots)
// With a theme, the window in that theme instead, light and dark, at
// 1040 × 640 and 1600 × 1000: start screen, empty folder, 10,000 files as
// grid, list and details, long names, the sidebar hidden, the dock, a status
// message, both, each state of the information panel, viewer and comparison
// (each also with a failure reported over it) and editing, and the
// comparison and the viewer with the sidebar hidden
// (the bars' room for the window buttons); grid and details scrolled halfway
// and to the end.
//   render_screenshots out-folder --theme aurora
// Everything it touches lives in a temporary home.
#include "ToolSupport.h"

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"
#include "Utilities/RawValueEnum.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Clay/ClayKey.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace ToolSupport;

namespace {

// Finds the first action whose text is exactly the title, ampersands included, and returns null
// when there is none. It doesn't look into submenus.
QAction* actionTitled(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}

// The window with the given menus drawn where they pop up.
QImage compose(MainWindow* window, const QList<QMenu*>& menus)
{
    // Menus are top-level windows and don't appear in a grab of the main window, so each is
    // grabbed and drawn at its global position less the window's origin. They are drawn in list
    // order, a submenu over its parent. What hangs over the window's edge is cut off.
    QImage image = window->grab().toImage();
    QPainter p(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QMenu* m : menus)
        p.drawPixmap(m->pos() - origin, m->grab());
    return image;
}

// Opens top-level menu `title` and then, when given, its submenu `sub`.
QList<QMenu*> openMenus(MainWindow* window, const QString& title, const QString& sub)
{
    // Returns the menus it opened, the top one first, ready for compose and closeMenus. The list
    // is empty when the bar has no such menu, and compose then gives the window alone. popup
    // doesn't block, so the menus are still open on return.
    QMenuBar* bar = window->menuBar();
    QAction* top = actionTitled(bar->actions(), title);
    if (!top || !top->menu())
        return {};
    QMenu* menu = top->menu();
    menu->popup(bar->mapToGlobal(bar->actionGeometry(top).bottomLeft()));
    settle();
    QList<QMenu*> open{menu};
    // Looks for the submenu only in the menu just opened. Callers that want no submenu pass a null
    // title; that can match a separator, which has no text, but a separator has no menu either, so
    // nothing more opens.
    if (QAction* item = actionTitled(menu->actions(), sub); item && item->menu()) {
        // Highlights the item, as the pointer would, so the picture shows which entry the submenu
        // belongs to.
        menu->setActiveAction(item);
        item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
        settle();
        open << item->menu();
    }
    return open;
}

// Also takes menus that were never opened, since hiding a hidden widget changes nothing. Some
// callers rely on this and pass all the window's menus.
void closeMenus(const QList<QMenu*>& menus)
{
    for (QMenu* m : menus)
        m->hide();
    settle(50);
}

// Clay's keys in each of their faces, on the side ground, their shadows
// painted under them as their bars do.
class KeySheet : public QWidget {
protected:
    // The parent has to paint the shadows, because a child is clipped to its own rectangle.
    // Children are painted after their parent, so the keys land on top of them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChildShadows(painter, this);
    }
};

// Builds a row of keys on a sheet that is never shown; grab lays it out and draws it all the same.
// The keys are children of the sheet and are deleted with it on return.
QImage clayKeys(const QPalette& palette)
{
    KeySheet sheet;
    sheet.setPalette(palette);
    sheet.setAutoFillBackground(true);
    QPalette ground = palette;
    // Only the window colour is replaced; the rest of the given palette stays, and it alone
    // decides between the dark and the light ground.
    ground.setColor(QPalette::Window, LumvexTheme::isDark(palette) ? QColor(0x23202E) : QColor(0xF2F0FA));
    sheet.setPalette(ground);
    sheet.resize(560, 60);
    int x = 14;
    // Sets a key at the current x and moves x past it with a gap of 14: a key 28 wide at x = 14
    // puts the next one at 56. It measures the key, so text that changes the width must be set
    // before the call.
    auto place = [&](QWidget* w) {
        w->adjustSize();
        w->move(x, 16);
        x += w->width() + 14;
    };
    auto* raised = new ClayKey(QStringLiteral("gearshape"), 10, 28, 28, &sheet);
    place(raised);
    auto* hovered = new ClayKey(QStringLiteral("gearshape"), 10, 28, 28, &sheet);
    place(hovered);
    QEvent enter(QEvent::Enter);
    // No pointer enters the key offscreen, so the event is sent by hand.
    QApplication::sendEvent(hovered, &enter);
    auto* pressed = new ClayKey(QStringLiteral("gearshape"), 10, 28, 28, &sheet);
    pressed->setDown(true);
    place(pressed);
    auto* on = new ClayKey(QStringLiteral("sidebar.trailing"), 10, 28, 28, &sheet);
    on->setOn(true);
    place(on);
    auto* disabled = new ClayKey(QStringLiteral("chevron.left"), 10, 28, 28, &sheet);
    disabled->setEnabled(false);
    place(disabled);
    auto* back = new ClayKey(QStringLiteral("chevron.left"), 10, 28, 28, &sheet);
    // Set before place, which takes the width from the finished text.
    back->setText(QStringLiteral("2024 春节 北京旅行"));
    place(back);
    auto* primary = new ClayPrimaryKey(QStringLiteral("wand.and.stars"), QStringLiteral("批处理"), &sheet);
    place(primary);
    auto* primaryPressed = new ClayPrimaryKey(QStringLiteral("wand.and.stars"), QStringLiteral("批处理"), &sheet);
    primaryPressed->setDown(true);
    place(primaryPressed);
    auto* primaryOff = new ClayPrimaryKey(QStringLiteral("wand.and.stars"), QStringLiteral("批处理"), &sheet);
    primaryOff->setEnabled(false);
    place(primaryOff);
    // x now lies one gap past the last key, so this width leaves the same margin of 14 on the
    // right as on the left. The 560 set above was only provisional.
    sheet.resize(x, 60);
    return sheet.grab().toImage();
}

// The themed set; see the top of the file.
void renderTheme(ThemeKind theme, LumvexApp& lumvex, SettingsManager& settings, const QString& out,
                 const QString& trip, const QString& longName, const QString& empty, const QString& many,
                 const QString& folders)
{
    // Takes its pictures in four rounds, two sizes by two appearances, all in one window. Each
    // round therefore has to undo what it changes, by reset or by hand.
    MainWindow* window = lumvex.showMainWindow();
    AppState& state = *lumvex.state();
    MainWindowLayout& layout = lumvex.layout();
    const QString prefix = out + QLatin1Char('/') + rawValue(theme) + QLatin1Char('-');
    auto show = [&](const QString& folder) {
        state.navigateTo(folder);
        waitScan(state);
        settle();
    };
    // Brings the window back to the plain grid with the sidebar and the information panel open.
    // Comparison, editing and viewer close first, as they lie over the browser. The open folder
    // and the thumbnail width stay as they are, so callers take care of those themselves.
    auto reset = [&] {
        state.setCompareImages(std::nullopt);
        state.setEditingImage(false);
        state.setViewerImage(std::nullopt);
        state.setSelection({});
        state.setSelectedFolders({});
        state.setFocusedID(std::nullopt);
        state.setViewMode(AppState::ViewMode::Grid);
        state.setInfoPanelVisible(true);
        layout.setSidebarVisible(true);
        settle(400); // the dock and the status fade out
    };
    const QString photo = trip + QStringLiteral("/长城日出.jpg");
    const QString second = trip + QStringLiteral("/故宫角楼.jpg");
    // Searches only the images of the open folder, so `trip` has to be open and scanned before the
    // call. It returns a copy, or nothing when the path isn't there.
    auto recordOf = [&](const QString& path) -> std::optional<ImageRecord> {
        for (const ImageRecord& r : state.images()) {
            if (r.path == path)
                return r;
        }
        return std::nullopt;
    };
    // The start screen exists only until the first folder is opened, so it is taken once, in the
    // first round: 1040 × 640 and light.
    bool first = true;
    for (const QSize size : {QSize(1040, 640), QSize(1600, 1000)}) {
        window->resize(size);
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            settings.setAppearanceMode(mode);
            settle();
            const QString tag = QStringLiteral("%1x%2-%3-").arg(size.width()).arg(size.height())
                                    .arg(mode == AppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark"));
            // Waits before grabbing, so that the last change is drawn. The file name is made of
            // theme, size, appearance and state, as in aurora-1040x640-light-grid.png for the
            // theme named aurora.
            auto save = [&](const char* name) {
                settle(400);
                const QString path = prefix + tag + QLatin1String(name) + QStringLiteral(".png");
                if (!window->grab().toImage().save(path))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                else
                    std::printf("%s\n", qPrintable(path));
            };
            if (first) {
                // Before any folder: the start screen.
                save("start");
                first = false;
            }
            show(empty);
            save("empty-folder");
            if (theme == ThemeKind::clay) {
                // The sheet of keys depends on the palette but not on the window's size, so one
                // size is enough.
                if (size.width() == 1040)
                    clayKeys(window->palette()).save(prefix + tag + QStringLiteral("keys.png"));
                show(folders);
                settle(1500); // the previews come in
                save("folders");
                state.setThumbnailItemWidth(90);
                settle(800);
                save("folders-small");
                // Sets the width back by hand, because reset leaves it alone and the grids that
                // follow would stay small.
                state.setThumbnailItemWidth(120);
            }
            // Every bar that has something to scroll, halfway and at its end.
            auto scrolled = [&](const char* name) {
                // Two passes, first the middle and then the end: a bar running from 0 to 4000 goes
                // to 2000 and then to 4000. Hidden bars and those with nothing to scroll are
                // skipped.
                for (const bool end : {false, true}) {
                    for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
                        if (bar->isVisible() && bar->maximum() > bar->minimum())
                            bar->setValue(end ? bar->maximum() : (bar->minimum() + bar->maximum()) / 2);
                    }
                    // The joined name is a temporary that lives until save returns, so the pointer
                    // stays valid while save waits and builds the path.
                    save((QByteArray(name) + (end ? "-scrolled-end" : "-scrolled")).constData());
                }
                // Back to the start, so that the next pictures are not scrolled.
                for (QScrollBar* bar : window->findChildren<QScrollBar*>())
                    bar->setValue(bar->minimum());
            };
            show(many);
            reset();
            save("grid");
            scrolled("grid");
            // Three files selected, with the focus on one of them, bring up the dock.
            state.setSelection({many + QStringLiteral("/IMG_00001.jpg"), many + QStringLiteral("/IMG_00002.jpg"),
                                many + QStringLiteral("/IMG_00007.jpg")});
            state.setFocusedID(many + QStringLiteral("/IMG_00007.jpg"));
            save("dock");
            // This one message serves two pictures, with the dock and without it, so both must be
            // taken before it times out.
            state.showStatus(QStringLiteral("已拷贝 3 项，到目标文件夹按 Ctrl+V 粘贴"));
            save("dock-and-status");
            // Taking the selection away removes the dock and leaves the message alone on screen.
            state.setSelection({});
            state.setFocusedID(std::nullopt);
            save("status");
            state.setViewMode(AppState::ViewMode::List);
            save("list");
            state.setViewMode(AppState::ViewMode::Details);
            save("details");
            scrolled("details");
            reset();
            show(longName);
            // Must match the first name that main writes into this folder, character for
            // character, since selection and focus go by path.
            const QString longFile = longName + QStringLiteral("/") +
                QStringLiteral("在大理洱海边骑行时拍下的日落与晚霞以及远处苍山上的积雪和湖面倒影全景照片第一张.jpg");
            state.setSelection({longFile});
            state.setFocusedID(longFile);
            save("long-names");
            // The long name stays selected, so this picture also shows how it fits once the
            // sidebar's room is free.
            layout.setSidebarVisible(false);
            save("sidebar-hidden");
            reset();
            show(trip);
            save("card-no-file");
            // Goes through the panel's states by selection alone: reset left nothing selected, now
            // there are two files and then one.
            state.setSelection({photo, second});
            state.setFocusedID(photo);
            save("card-two-selected");
            state.setSelection({photo});
            settle(800); // the thumbnail comes in
            save("card-details");
            // Without a record for the photo, the viewer, editing and comparison pictures are left
            // out and the round goes on.
            if (const auto record = recordOf(photo)) {
                state.openViewer(*record);
                settle(800);
                save("viewer");
                // A failure reported while the viewer covers the window.
                state.showStatus(Localization::format("无法打开：%@", record->filename));
                save("viewer-status");
                // Gone, and faded out, before the next picture.
                settle(AppState::statusMilliseconds + 400);
                state.setEditingImage(true);
                save("editing");
                state.setEditingImage(false);
                if (const auto other = recordOf(second)) {
                    // The comparison opens over the viewer, which stays open underneath; the last
                    // picture of this block depends on that.
                    state.setCompareImages(AppState::ComparePair{*record, *other});
                    settle(800);
                    save("compare");
                    state.showStatus(Localization::format("无法打开：%@", other->filename));
                    save("compare-status");
                    settle(AppState::statusMilliseconds + 400);
                    // Hidden while the comparison is open, and left hidden for the viewer picture
                    // as well; the reset after this block shows it again.
                    layout.setSidebarVisible(false);
                    save("compare-sidebar-hidden");
                    // Closing the comparison brings back the viewer, which was not closed in
                    // between.
                    state.setCompareImages(std::nullopt);
                    save("viewer-sidebar-hidden");
                }
            }
            // Closes the viewer and shows the sidebar, so that the next round starts from the
            // browser.
            reset();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Declared before everything that works inside it, so it is removed last.
    QTemporaryDir home;
    // Has to run before QApplication is constructed, which is when Qt reads its environment.
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    std::optional<ThemeKind> theme;
    // Needs all four arguments, so a theme is taken only after an output folder. The QByteArray
    // makes this a comparison of text; two plain char pointers would be compared by address.
    if (argc > 3 && QByteArray(argv[2]) == "--theme")
        theme = fromRawValue<ThemeKind>(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(out);

    // The generated library.
    const QString pictures = home.filePath(QStringLiteral("图片"));
    const QString trip = pictures + QStringLiteral("/2024 春节 北京旅行");
    const QString design = pictures + QStringLiteral("/R&D 设计稿");
    const QString longName = pictures + QStringLiteral("/") +
                             QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城和玉龙雪山附近走走停停时随手记录的风景人物与美食合集");
    const QString empty = pictures + QStringLiteral("/空文件夹");
    const QString many = pictures + QStringLiteral("/一万个文件");
    const QString folders = pictures + QStringLiteral("/两百个文件夹");
    // The folder of folders is not in this list: it is made further down, and only for the clay
    // theme.
    for (const QString& f : {trip, design, longName, empty, many})
        QDir().mkpath(f);
    // Photos the grid can show, and one video without a poster.
    int seed = 0;
    // The null format lets the suffix choose between JPEG and PNG, so the folder holds both kinds.
    for (const char* name : {"长城日出.jpg", "故宫角楼.jpg", "胡同里的猫.png", "后海夜景.jpg", "雪中的天坛.jpg",
                             "颐和园.jpg", "香山红叶.png", "景山远眺.jpg"})
        photo(1800, 1200, ++seed).save(trip + QLatin1Char('/') + QString::fromUtf8(name), nullptr, 88);
    touch(trip + QStringLiteral("/冰糖葫芦.mp4"));
    // Small real pictures, so the grid shows thumbnails rather than the
    // symbol of a file that cannot be read.
    for (int i = 0; i < 10000; ++i) {
        QImage picture(96, 64, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 96, 64);
        // The hue moves 37 degrees per file and wraps below 360: file 10 gives 370, so 10 for the
        // first colour and (370 + 90) % 360 = 100 for the second.
        sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230));
        sky.setColorAt(1, QColor::fromHsv((i * 37 + 90) % 360, 160, 140));
        painter.fillRect(picture.rect(), sky);
        // Drawing has to be finished before the picture is saved.
        painter.end();
        picture.save(many + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), "JPEG", 80);
    }

    ToolSupport::AppStores stores(home);
    SettingsManager& settings = stores.settings;
    // Kept because the classic set opens it later. No pictures are put into it here.
    const Album album = stores.database.createAlbum(QStringLiteral("春节 & 家人"));
    stores.database.createAlbum(QStringLiteral("猫"));
    LumvexApp::Options options = stores.options(pictures);
    if (theme) {
        // These photos are needed only for the themed pictures; the classic set visits the folder
        // just for its long name. The first name is the one renderTheme selects.
        for (const char* name : {"在大理洱海边骑行时拍下的日落与晚霞以及远处苍山上的积雪和湖面倒影全景照片第一张.jpg",
                                 "丽江古城.jpg", "玉龙雪山.jpg"})
            photo(1200, 800, ++seed).save(longName + QLatin1Char('/') + QString::fromUtf8(name), nullptr, 85);
        if (*theme == ThemeKind::clay) {
            // 200 subfolders holding 0 to 3 photos, a few of them many.
            for (int i = 0; i < 200; ++i) {
                // Numbers start at 1 and are padded to three digits, and each seventh folder gets
                // a longer name: i = 3 gives 004 with the addition, i = 4 gives 005 without it.
                const QString f = folders + QStringLiteral("/相册 %1%2").arg(i + 1, 3, 10, QLatin1Char('0'))
                                                .arg(i % 7 == 3 ? QStringLiteral(" 二零二四年夏天的大理洱海骑行") : QString());
                QDir().mkpath(f);
                // i = 5, 16, 27 and so on get 120 photos, which makes 18 of the 200 folders. The
                // others get i % 4: none for i = 4, three for i = 7.
                const int photos = i % 11 == 5 ? 120 : i % 4;
                for (int k = 0; k < photos; ++k)
                    photo(240, 160, ++seed).save(f + QStringLiteral("/%1.jpg").arg(k), nullptr, 80);
            }
        }
        // Shells and theme are set before the application is built from the options.
        options.shells = LumvexApp::themeShells();
        settings.setThemeKind(*theme);
        LumvexApp lumvex(options);
        renderTheme(*theme, lumvex, settings, out, trip, longName, empty, many, folders);
        lumvex.quit();
        // A run with a theme ends here and makes none of the README pictures.
        return 0;
    }
    settings.setThemeKind(ThemeKind::classic);
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1200, 760);
    AppState& state = *lumvex.state();
    auto show = [&](const QString& folder) {
        state.navigateTo(folder);
        waitScan(state);
        settle();
    };
    auto save = [&](const QImage& image, const char* name) {
        const QString path = out + QLatin1Char('/') + QLatin1String(name);
        if (!image.save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };

    // Opening each folder fills the recent-folders menu, the long name included. The empty folder
    // comes last because the next picture shows it.
    for (const QString& f : {many, longName, design, trip, empty})
        show(f);
    settings.setAppearanceMode(AppearanceMode::light);
    save(compose(window, {}), "empty-folder.png");
    show(trip);

    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.setAppearanceMode(mode);
        settle();
        // Pinned again in each round and unpinned at its end, so that both appearances get their
        // message from a fresh pin.
        state.pinFolder(trip); // a real status message
        state.setSelection({trip + QStringLiteral("/长城日出.jpg")});
        state.setFocusedID(trip + QStringLiteral("/长城日出.jpg"));
        settle(1500); // the thumbnails come in
        save(compose(window, {}), mode == AppearanceMode::light ? "main-light.png" : "main-dark.png");
        state.unpinFolder(trip);
    }
    settings.setAppearanceMode(AppearanceMode::light);
    settle();
    // The list is kept, since it is needed twice: to draw the menus and to close them.
    const QList<QMenu*> recent = openMenus(window, QStringLiteral("文件"), QStringLiteral("最近打开的文件夹"));
    save(compose(window, recent), "recent-folders-menu.png");
    closeMenus(recent);

    settings.setAppearanceMode(AppearanceMode::dark);
    show(many);
    state.setSelection({many + QStringLiteral("/IMG_00042.jpg")});
    settle();
    // The menus open while the arguments are evaluated, before compose grabs the window. With the
    // null title only the top menu opens.
    save(compose(window, openMenus(window, QStringLiteral("图片"), QString())), "ten-thousand-files.png");
    // The list of open menus wasn't kept here, so all the window's menus are hidden instead.
    closeMenus(window->findChildren<QMenu*>());

    settings.setAppearanceMode(AppearanceMode::light);
    show(trip);
    // Selected before the menu opens, so that the image menu has a file to act on.
    state.setSelection({trip + QStringLiteral("/长城日出.jpg")});
    settle();
    save(compose(window, openMenus(window, QStringLiteral("图片"), QStringLiteral("添加到相册"))), "image-menu.png");
    closeMenus(window->findChildren<QMenu*>());

    state.openAlbum(album);
    settle();
    save(compose(window, openMenus(window, QStringLiteral("文件"), QString())), "album-mode.png");
    closeMenus(window->findChildren<QMenu*>());

    // Sets the minimum that goes with a screen of this size before resizing; a larger minimum
    // would keep the window from shrinking to 960 × 540.
    window->setMinimumSize(MainWindow::minimumFor(QSize(960, 540)));
    window->resize(960, 540);
    settle();
    save(compose(window, openMenus(window, QStringLiteral("显示"), QStringLiteral("排序方式"))), "small-screen-960x540.png");
    closeMenus(window->findChildren<QMenu*>());

    // Quits while the window, the stores and the temporary home still exist; they go in reverse
    // order when main returns.
    lumvex.quit();
    return 0;
}
