// Renders the browser header offscreen for review: light and dark, a deep
// path in a narrow window, album mode, editing with an error, the display
// settings panel, long Chinese names and 10,000 files with a selection.
//   render_header [out-folder]   (default /tmp/lumvex-header)
// Everything it touches lives in a temporary home.
#include "ToolSupport.h"

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace ToolSupport;

namespace {

// The window's top part (toolbar and header) with any popup drawn over it.
QImage top(MainWindow* window, const QList<QWidget*>& popups = {}, int height = 300)
{
    // Grabbing the window doesn't include popups, which are top-level windows of their own. Each
    // is grabbed separately and drawn at its global position less the window's origin. Whatever
    // reaches beyond the window is cut off, as the image is only as large as the window.
    QImage image = window->grab().toImage();
    QPainter p(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    int bottom = height;
    for (QWidget* w : popups) {
        p.drawPixmap(w->pos() - origin, w->grab());
        // Lets the crop grow to show a whole popup with 8 pixels below it: one that ends at y =
        // 420 moves the bottom from 300 to 428. The copy below limits this to the image's height.
        bottom = std::max(bottom, w->geometry().bottom() - origin.y() + 8);
    }
    p.end();
    return image.copy(0, 0, image.width(), std::min(bottom, image.height()));
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last, after the application and the stores that work inside
    // it.
    QTemporaryDir home;
    // Comes before QApplication, which reads its environment while it is constructed.
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/lumvex-header");
    QDir().mkpath(out);

    const QString pictures = home.filePath(QStringLiteral("图片"));
    // Many levels, with spaces and an ampersand in the names; Qt's labels and menus take a single
    // ampersand as a mnemonic mark, so a mistake there shows in the picture.
    const QString deep = pictures + QStringLiteral("/2024 春节 北京旅行/第一天 长城/慕田峪 与 八达岭/上午 的 照片/挑选 过 的/R&D 样张 第二版");
    // 85 characters of three UTF-8 bytes each make 255 bytes, the longest file name common Linux
    // file systems take. One more character and the folder could not be made.
    const QString longName = pictures + QStringLiteral("/") +
                             QString(QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城随手记录的风景")).repeated(3).left(85);
    const QString many = pictures + QStringLiteral("/一万个文件");
    for (const QString& f : {deep, longName, many})
        QDir().mkpath(f);
    for (const char* name : {"长城日出.jpg", "故宫角楼.jpg", "冰糖葫芦.mp4"})
        touch(deep + QLatin1Char('/') + QString::fromUtf8(name));
    for (int i = 0; i < 10000; ++i)
        touch(many + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));

    ToolSupport::AppStores stores(home);
    SettingsManager& settings = stores.settings;
    const Album album = stores.database.createAlbum(QStringLiteral("春节 & 家人：二零二四年北京、天津和河北的旅行合集"));
    LumvexApp::Options options = stores.options(pictures);
    LumvexApp lumvex(options);
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1200, 760);
    // A widget has keyboard focus only inside the active window, and offscreen there is nobody to
    // click on it.
    QApplication::setActiveWindow(window);
    AppState& state = *lumvex.state();
    auto* header = window->findChild<BrowserHeaderView*>();
    auto save = [&](const QImage& image, const QString& name) {
        const QString path = out + QLatin1Char('/') + name;
        if (!header || !image.save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    // Navigating starts a scan, so the scan has to finish before the events are settled; otherwise
    // a picture could show the folder half loaded.
    auto show = [&](const QString& folder) {
        state.navigateTo(folder);
        waitScan(state);
        settle();
    };

    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const QString suffix = mode == AppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        settings.setAppearanceMode(mode);
        window->resize(1200, 760);
        show(deep);
        state.setSelection({deep + QStringLiteral("/长城日出.jpg")});
        settle();
        save(top(window), QStringLiteral("header-%1.png").arg(suffix));

        // Lowers the minimum first, or the resize to 960 × 540 could be held at a larger size.
        window->setMinimumSize(QSize(400, 300));
        window->resize(960, 540);
        settle();
        save(top(window), QStringLiteral("narrow-%1.png").arg(suffix));
        window->resize(1200, 760);

        show(longName);
        save(top(window), QStringLiteral("long-name-%1.png").arg(suffix));

        state.openAlbum(album);
        settle();
        save(top(window), QStringLiteral("album-%1.png").arg(suffix));

        show(deep);
        header->addressBar()->beginEditing();
        settle();
        // No folder of this name was made, so the commit fails and the bar stays around to show
        // its error.
        header->addressBar()->field()->setText(QStringLiteral("~/图片/没有这个文件夹"));
        header->addressBar()->commit();
        settle();
        QList<QWidget*> tips;
        // The error appears in Qt's tooltip, whose class is private to Qt. It is therefore looked
        // up by class name among the top-level widgets, and hidden ones are left out.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("QTipLabel"))
                tips << w;
        }
        save(top(window, tips), QStringLiteral("editing-error-%1.png").arg(suffix));
        // Ends the editing the failed commit left behind, so that the next pictures show the plain
        // header.
        header->addressBar()->endEditing();

        header->commandBar()->toggleDisplaySettings();
        settle();
        save(top(window, {header->commandBar()->popover()}), QStringLiteral("popover-%1.png").arg(suffix));
        header->commandBar()->popover()->close();
        settle();

        QMenu* sort = header->commandBar()->makeMenu(QStringLiteral("view"), window);
        // popup returns at once, where exec would wait for a choice that nobody makes here.
        sort->popup(header->commandBar()->mapToGlobal(QPoint(420, 34)));
        settle();
        save(top(window, {sort}), QStringLiteral("view-menu-%1.png").arg(suffix));
        sort->close();
        // The window is the menu's parent and would keep it until the end, so without this each
        // round would leave one more menu behind.
        delete sort;

        show(many);
        QSet<QString> selected;
        // Selects IMG_00010 to IMG_00019. These are also the only ten of the 10,000 names that
        // contain the search text IMG_0001, so selection and search cover the same files.
        for (int i = 10; i < 20; ++i)
            selected << many + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        state.setSelection(selected);
        state.setSearchText(QStringLiteral("IMG_0001"));
        settle();
        save(top(window), QStringLiteral("ten-thousand-%1.png").arg(suffix));
        // Clears the search, or the filter would carry over into the next round's folders.
        state.setSearchText(QString());
    }
    lumvex.quit();
    return 0;
}
