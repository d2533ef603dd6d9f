// Renders the thumbnail grid offscreen for looking at: light and dark,
// Classic and Aurora; selected tiles, a marked folder tile, an undecodable
// file, long Chinese names, an empty folder and 10,000 files.
// Usage: render_grid OUTPUT_FOLDER

#include "App/Theme/LumvexTheme.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Pumps the event loop until none of the grid's cells shows a placeholder any more, then returns.
// It takes at least 100 ms and stops at about 1500 ms whatever the state, so a cell that stays a
// placeholder delays a picture but can't hang the tool.
void settle(ThumbnailGridView& grid)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool loading = false;
        for (int i = 0; i < grid.count(); ++i)
            loading |= grid.cellImage(i) == ThumbnailGridView::CellImage::Placeholder;
        // The floor of 100 ms gives queued work a chance to start before the answer counts. An
        // empty grid has no placeholder at all, so it leaves at the first pass after that.
        if (!loading && t.elapsed() > 100)
            break;
    }
}

// Fills a record by hand instead of scanning the folder. Only the strings are looked at, not the
// file, so a record can be made for a file that can't be decoded; the fixed modification time is
// the same for each of them.
ImageRecord record(const QString& path)
{
    ImageRecord r;
    r.path = path;
    r.filename = QFileInfo(path).fileName();
    r.format = FolderScanner::formatOf(r.filename);
    r.modifiedAt = 1000;
    return r;
}

QImage sample(int i)
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter p(&image);
    // The hue steps by 47 degrees per index and wraps, because fromHsv takes hues below 360: index
    // 8 gives 376, so 16 for the first colour and (376 + 120) % 360 = 136 for the second.
    // Neighbouring tiles are easy to tell apart.
    QLinearGradient g(0, 0, 480, 320);
    g.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((i * 47 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 120));
    p.setPen(Qt::NoPen);
    // `i * 13 % 200` multiplies first: index 16 gives 208 % 200 = 8, so the centre is at x = 168.
    // The centre stays between 160 and 359, and with a radius of 70 the circle stays inside the
    // 480 pixels.
    p.drawEllipse(QPointF(160 + i * 13 % 200, 160), 70, 70);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which loads its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Holds the generated folders and the cache and is removed at the end of main. It is declared
    // before the cache and so destroyed after it.
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));

    const QString trip = dir.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip + QStringLiteral("/Beach"));
    QDir().mkpath(trip + QStringLiteral("/山区徒步"));
    QList<ImageRecord> tripImages;
    const QStringList names = {QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg"),
                               QStringLiteral("这是一个非常非常长的中文文件名用来检查中间省略是否正确.jpg"),
                               QStringLiteral("broken.jpg"), QStringLiteral("IMG_0005.jpg"),
                               QStringLiteral("line\nbreak.jpg"), QStringLiteral("IMG_0007.jpg")};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = trip + QLatin1Char('/') + names[i];
        if (names[i] == QStringLiteral("broken.jpg")) {
            // Starts with the bytes of a JPEG signature but has no picture behind them, so the
            // name promises a JPEG while decoding fails. The file is closed at the end of this
            // block, before its record is made.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("\xff\xd8\xff not a picture");
        } else {
            sample(i).save(path, "JPEG");
        }
        tripImages << record(path);
    }

    const QString many = dir.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    const QString first = many + QStringLiteral("/IMG_00000.jpg");
    sample(3).save(first, "JPEG");
    // The first record goes in ahead of the loop, which starts at 1, so that an index in the list
    // equals the number in the name.
    QList<ImageRecord> manyImages{record(first)};
    for (int i = 1; i < 10000; ++i) {
        const QString p = many + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        // The other 9,999 names are hard links to the first file, which saves encoding and storing
        // a picture for each. Where a link can't be made, link returns nonzero and the file gets a
        // picture of its own.
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(p).constData()) != 0)
            sample(i).save(p, "JPEG");
        manyImages << record(p);
    }

    auto save = [&](ThumbnailGridView& grid, const QString& name) {
        const QString path = out + QLatin1Char('/') + name;
        QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(grid.palette().color(QPalette::Window));
        // Passing DrawChildren alone leaves out the widget's own window background, which is why
        // the image is filled with the palette's window colour first.
        grid.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(path);
        std::printf("%s\n", qPrintable(path));
    };

    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora}) {
        // Theme and palette are set before the three views of a round are built, so each view
        // starts out in the look it is pictured in.
        LumvexTheme::setActiveKind(kind);
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
            const QString suffix = QStringLiteral("%1-%2.png")
                                       .arg(kind == ThemeKind::aurora ? QStringLiteral("aurora")
                                                                      : QStringLiteral("classic"),
                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ThumbnailGridView grid({}, cache);
            grid.resize(720, 520);
            BrowserInputs in;
            in.folders = {trip + QStringLiteral("/Beach"), trip + QStringLiteral("/山区徒步")};
            in.images = tripImages;
            in.selection = {tripImages[1].path, tripImages[2].path};
            in.focusedID = tripImages[2].path;
            in.currentFolder = trip;
            grid.setInputs(in);
            grid.show();
            // A drag from elsewhere over the first folder tile marks it.
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(first)});
            // Asked for only after the inputs are set and the view is shown, since the tile's
            // place depends on both.
            const QPoint over = grid.visualRect(0).center();
            QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, {});
            // Sent to the viewport, where an item view gets its drag events. No leave or drop
            // event follows, so the drag is still over the tile when the picture is taken.
            QApplication::sendEvent(grid.viewport(), &enter);
            settle(grid);
            save(grid, QStringLiteral("grid-") + suffix);

            ThumbnailGridView empty({}, cache);
            empty.resize(720, 300);
            BrowserInputs none;
            // Just a path: no such folder is made on disk. The view is empty because the inputs
            // carry neither folders nor images.
            none.currentFolder = dir.filePath(QStringLiteral("empty"));
            empty.setInputs(none);
            empty.show();
            settle(empty);
            save(empty, QStringLiteral("grid-empty-") + suffix);

            ThumbnailGridView ten({}, cache);
            ten.resize(1000, 640);
            BrowserInputs lots;
            lots.images = manyImages;
            // Index 5042 is IMG_05042.jpg, about halfway down the list; it is both selected and
            // focused.
            lots.selection = {manyImages[5042].path};
            lots.focusedID = manyImages[5042].path;
            lots.itemWidth = 100;
            ten.setInputs(lots);
            ten.show();
            settle(ten);
            save(ten, QStringLiteral("grid-10000-") + suffix);
        }
    }
    return 0;
}
