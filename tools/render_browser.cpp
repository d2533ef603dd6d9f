// Renders the browser pane alone offscreen: the start screen, an empty
// folder, a folder that cannot be listed, the no-match message, the plain list and the details table with
// long Chinese names and 10,000 files, light and dark, and a lit folder row.
//   render_browser [out-folder]   (default /tmp/browser-shots)
// Everything it touches lives in a temporary home.
#include "BenchStubs.h"
#include "ToolSupport.h"

#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Fills a temporary folder tree with sample files, connects one browser view to an AppState, and
// photographs it in a series of states. Most files come from a helper that writes ten bytes, while
// two pictures are painted so that they decode. The steps in main change the state or the
// settings, the view follows, and a grab of it goes to a PNG. View mode, sort order and folder
// carry over between shots, so moving a step changes later pictures.
void touch(const QString& path)
{
    // Without O_TRUNC an existing file keeps its length and only its first ten bytes change. A
    // failed open gives -1, and the name is then simply absent from the listing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, "0123456789", 10);
        ::close(fd);
    }
}

} // namespace

using ToolSupport::settle;
using ToolSupport::waitScan;

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // QApplication reads the platform and the environment in its constructor, so this has to come
    // first. `home` is declared before everything else and so is deleted last, after the objects
    // that have files in it.
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/browser-shots");
    QDir().mkpath(out);

    const QString pictures = home.filePath(QStringLiteral("图片"));
    const QString trip = pictures + QStringLiteral("/旅行");
    const QString empty = pictures + QStringLiteral("/空文件夹");
    const QString many = pictures + QStringLiteral("/一万个文件");
    for (const QString& f : {trip, empty, many, trip + QStringLiteral("/第一天"), trip + QStringLiteral("/第二天")})
        QDir().mkpath(f);
    QDir().mkpath(trip + QStringLiteral("/二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城随手记录的风景"));
    for (const char* name : {"长城日出.jpg", "故宫角楼.jpg", "胡同里的猫.png", "冰糖葫芦.mp4", "说明",
                             "二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城和玉龙雪山附近走走停停时随手记录.jpg",
                             "line\nbreak.png"})
        touch(trip + QLatin1Char('/') + QString::fromUtf8(name));
    // Two real pictures, so the rows show thumbnails.
    for (const auto& [name, colour] : {std::pair{"日落.png", Qt::darkYellow}, std::pair{"海边.jpg", Qt::darkCyan}}) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(colour);
        // Draws a checkerboard of 20-pixel squares, odd rows shifted by one square. For y = 20 the
        // squares start at x = 20, 60 and so on to 300, which ends at pixel 319, so setPixel stays
        // inside the 320 × 200 image.
        for (int y = 0; y < 200; y += 20)
            for (int x = (y / 20 % 2) * 20; x < 320; x += 40)
                for (int dy = 0; dy < 20; ++dy)
                    for (int dx = 0; dx < 20; ++dx)
                        picture.setPixel(x + dx, y + dy, qRgb(240, 240, 240));
        picture.save(trip + QLatin1Char('/') + QString::fromUtf8(name));
    }
    for (int i = 0; i < 10000; ++i)
        touch(many + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));

    BenchHome bench(home.path());
    SettingsManager& settings = bench.settingsManager;
    MainWindowLayout layout(bench.settings.get());
    Appearance::install(settings);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    AppState::Dependencies deps = bench.dependencies();
    deps.picturesFolder = pictures;
    AppState state(deps);
    BrowserCoreView view(state, layout, *bench.settings, 0);
    view.resize(760, 480);
    view.show();

    // Settling first lets queued layout and paint work run before the grab. The path is printed
    // only if the write succeeded.
    const auto save = [&](const char* name) {
        settle();
        const QString path = out + QLatin1Char('/') + QLatin1String(name);
        if (view.grab().save(path))
            std::printf("%s\n", qPrintable(path));
    };
    // waitScan's answer is not looked at: a scan still running after 30 seconds is photographed as
    // it stands.
    const auto show = [&](const QString& folder) {
        state.navigateTo(folder);
        waitScan(state);
        settle();
    };

    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.setAppearanceMode(mode);
        const bool dark = mode == AppearanceMode::dark;
        save(dark ? "start-dark.png" : "start-light.png");
        show(empty);
        save(dark ? "empty-dark.png" : "empty-light.png");
        show(pictures + QStringLiteral("/已经删掉的文件夹"));
        save(dark ? "notlisted-dark.png" : "notlisted-light.png");
        show(trip);
        // Set on each pass, because the previous pass leaves the view in details mode.
        state.setViewMode(AppState::ViewMode::List);
        state.setSelection({trip + QStringLiteral("/故宫角楼.jpg")});
        save(dark ? "list-dark.png" : "list-light.png");
        state.setViewMode(AppState::ViewMode::Details);
        state.setSortKey(AppState::SortKey::FileSize);
        state.setSortAscending(false);
        save(dark ? "details-dark.png" : "details-light.png");
        state.setSearchText(QStringLiteral("不存在"));
        save(dark ? "nomatch-dark.png" : "nomatch-light.png");
        // The filter is lifted again, or it would still be set for the folders shown next.
        state.setSearchText({});
    }
    settings.setAppearanceMode(AppearanceMode::light);
    show(many);
    state.setSelection({many + QStringLiteral("/IMG_00042.jpg")});
    save("many-details.png");
    state.setViewMode(AppState::ViewMode::List);
    save("many-list.png");

    // A folder row lit under a drag.
    state.setViewMode(AppState::ViewMode::Details);
    show(trip);
    BrowserTableView* table = view.listView()->table();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(many + QStringLiteral("/IMG_00001.jpg"))});
    // visualRect answers in viewport coordinates, which is why the drag events go to the viewport
    // and not to the table. Index 1 is the second row.
    const QPoint at = table->visualRect(view.listView()->rows()->index(1, 0)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &enter);
    save("lit-row.png");
    // Ends the made-up drag while `data`, which the enter event only points to, still exists.
    QDragLeaveEvent leave;
    QApplication::sendEvent(table->viewport(), &leave);
    state.shutdown();
    return 0;
}
