// The thumbnail grid while its thumbnails fill in, offscreen, against a
// QListView in icon mode over the same names swept alike in the same run.
//   bench_grid [folder]   (default: makes 100,000 hard links to one
//                          1920x1280 JPEG in a temporary folder)
// Grid 1600x1000, tile width 120, a fresh thumbnail cache folder. The sweep
// goes top to bottom at 4 rows per 60 Hz frame; a frame's main-thread time
// is the scroll, the results applied and the paint.
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Views/MainWindow/ThumbnailGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFrameMs = 16;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Sweep {
    std::vector<double> frames; // wall ms
    std::vector<double> cpu;    // main-thread CPU ms
    double p(double q, bool wall = false) const
    {
        const std::vector<double>& from = wall ? frames : cpu;
        if (from.empty())
            return 0;
        std::vector<double> v = from;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }
};

// Scrolls `area` from top to bottom by `step` pixels a frame, painting each
// frame, paced at 60 Hz so decodes run beside it.
Sweep sweep(QAbstractScrollArea& area, int step)
{
    Sweep out;
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    while (true) {
        QElapsedTimer frame;
        frame.start();
        const double cpu = threadCpuMs();
        bar->setValue(bar->value() + step);
        QApplication::processEvents();
        area.viewport()->repaint();
        out.cpu.push_back(threadCpuMs() - cpu);
        out.frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        if (bar->value() >= bar->maximum())
            break;
        next += kFrameMs;
        const qint64 wait = next - clock.elapsed();
        if (wait > 0)
            QThread::msleep(quint64(wait));
    }
    return out;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QStringList makeCorpus(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QImage image(1920, 1280, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1280);
    g.setColorAt(0, QColor(40, 120, 200));
    g.setColorAt(1, QColor(220, 140, 60));
    p.fillRect(image.rect(), g);
    p.end();
    QStringList paths;
    QString first;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        // A new original every 50,000 names: ext4 allows 65,000 links a file.
        if (i % 50000 == 0) {
            first = path;
            if (!image.save(first, "JPEG", 85))
                return {};
        } else if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0
                   && errno != EEXIST) {
            return {};
        }
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, even when cut short
    QApplication app(argc, argv);
    QTemporaryDir temp;
    QStringList paths;
    if (argc > 1) {
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
            if (FolderScanner::isImageExtension(f.suffix().toLower()))
                paths << f.absoluteFilePath();
    } else {
        std::printf("making 100,000 hard links...\n");
        paths = makeCorpus(temp.filePath(QStringLiteral("corpus")), 100000);
    }
    if (paths.isEmpty()) {
        std::fprintf(stderr, "no images\n");
        return 1;
    }
    QList<ImageRecord> records;
    QStringList names;
    records.reserve(paths.size());
    for (const QString& path : paths) {
        ImageRecord r;
        r.path = path;
        r.filename = QFileInfo(path).fileName();
        r.format = QFileInfo(path).suffix().toLower();
        r.modifiedAt = 1000;
        records << r;
        names << r.filename;
    }
    const long rssBefore = peakRssKiB();

    // Reference: the platform's icon list over the same names.
    QStringListModel model(names);
    QListView list;
    list.setViewMode(QListView::IconMode);
    list.setUniformItemSizes(true);
    list.setMovement(QListView::Static);
    list.setResizeMode(QListView::Adjust);
    list.setGridSize(QSize(128, 156));
    list.setModel(&model);
    list.resize(1600, 1000);
    list.show();
    QApplication::processEvents();
    const Sweep reference = sweep(list, 4 * 156);
    list.hide();

    ThumbnailCache cache(temp.filePath(QStringLiteral("thumbs")));
    ThumbnailGridView grid({}, cache);
    grid.resize(1600, 1000);
    BrowserInputs in;
    in.images = records;
    in.itemWidth = 120;
    grid.setInputs(in);
    grid.show();
    QApplication::processEvents();
    const int rowStep = int(grid.layout().itemSize().height() + GridLayout::lineSpacing);
    const Sweep ours = sweep(grid, 4 * rowStep);

    std::printf("sweep of %lld files, %zu frames (grid) / %zu (reference)\n", qlonglong(records.size()),
                ours.frames.size(), reference.frames.size());
    // Main-thread CPU time is what the view costs; wall time also counts
    // whatever else the machine runs.
    for (bool wall : {false, true}) {
        const char* what = wall ? "wall" : "main-thread CPU";
        std::printf("p99 frame, %s: grid %.2f ms, reference %.2f ms, ratio %.2f (aim < 8 ms)\n", what,
                    ours.p(0.99, wall), reference.p(0.99, wall),
                    ours.p(0.99, wall) / std::max(0.001, reference.p(0.99, wall)));
        std::printf("p50 frame, %s: grid %.2f ms, reference %.2f ms, ratio %.2f\n", what, ours.p(0.5, wall),
                    reference.p(0.5, wall), ours.p(0.5, wall) / std::max(0.001, reference.p(0.5, wall)));
    }
    std::printf("thumbnail requests started: %d\n", grid.requestsStarted());
    const double mib = 1024.0 * 1024.0;
    std::printf("memory after the sweep: cache %.1f MiB (%d entries, budget %.0f MiB), cells %.1f MiB (%d cells)\n",
                double(cache.memoryCacheBytes()) / mib, cache.memoryCacheCount(),
                double(ThumbnailCache::kMemoryCacheBytes) / mib, double(grid.cellBytes()) / mib, grid.liveCells());
    std::printf("peak RSS: %.1f MiB (%.1f MiB before the views)\n", double(peakRssKiB()) / 1024.0,
                double(rssBefore) / 1024.0);
    return 0;
}
