// The thumbnail grid while its thumbnails fill in, offscreen, each figure
// against a reference run in the same process:
//   bench_grid [--sweep | --first-screen | --paging] [corpus]
// corpus: a folder in mkcorpus.sh's layout; its jpeg24/ gives the first
// screen's files (default: 200 such JPEGs made in a temporary folder).
// Grid 1600x1000, tile width 120, a fresh thumbnail cache folder each time.
// - sweep: 100,000 hard links to one 1920x1280 JPEG, top to bottom at 4 rows
//   per 60 Hz frame; a frame's main-thread time is the scroll, the results
//   applied and the paint. Reference: a QListView in icon mode over the same
//   names, swept alike. Then the memory the cache and cells hold.
// - first screen: 200 24-megapixel JPEGs read once beforehand; from showing
//   the folder to every visible tile painted with its thumbnail, against
//   vipsthumbnail --size 240 on the same visible files, 6 at a time.
// - paging (only when asked): 10,000 hard links to a few pictures of the
//   kinds a photo folder holds (24 MP and 2.5 MP JPEG, PNG, WebP, HEIC); a
//   page at a time down through 3,000 thumbnails and back up, each page
//   waited for, three times over. The resident memory after each pass
//   against the memory cache's budget plus the grid's over an empty folder
//   plus 64 MiB, with the heap's own account (glibc's mallinfo2).
#include "BenchSupport.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/VipsRuntime.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <malloc.h>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <vips/vips8>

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
    double paintedShare = 0;    // of the viewport, per frame on average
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

// Adds up the pixels a widget paints.
class PaintMeter : public QObject {
public:
    explicit PaintMeter(QWidget* widget)
    {
        widget->installEventFilter(this);
    }
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += double(r.width()) * r.height();
        return false;
    }
};

// Scrolls `area` from top to bottom by `step` pixels a frame the way a user's
// scrolling does (the view repaints what it marks dirty), paced at 60 Hz so
// decodes run beside it.
Sweep sweep(QAbstractScrollArea& area, int step)
{
    Sweep out;
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    PaintMeter meter(area.viewport());
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    while (true) {
        QElapsedTimer frame;
        frame.start();
        const double cpu = threadCpuMs();
        bar->setValue(bar->value() + step);
        // Delivers the results that came in and the update request, which
        // paints the dirty region.
        QApplication::processEvents();
        out.cpu.push_back(threadCpuMs() - cpu);
        out.frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        if (bar->value() >= bar->maximum())
            break;
        next += kFrameMs;
        const qint64 wait = next - clock.elapsed();
        if (wait > 0)
            QThread::msleep(quint64(wait));
    }
    const QSize size = area.viewport()->size();
    out.paintedShare = meter.pixels / std::max(1.0, double(size.width()) * size.height() * double(out.frames.size()));
    return out;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long rssKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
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

// 200 copies of one 6000x4000 JPEG of blurred noise (about 4.4 MB at Q85,
// compressing like a detailed photo) with an orientation and a capture date.
QStringList makeJpeg24(const QString& folder, int count)
{
    if (!VipsRuntime::ensureInitialized())
        return {};
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/img_000.jpg");
    try {
        using vips::VImage;
        VImage noise = VImage::gaussnoise(6000, 4000, VImage::option()->set("mean", 128.0)->set("sigma", 50.0))
                           .gaussblur(1.5);
        VImage image = noise.bandjoin(noise).bandjoin(noise).cast(VIPS_FORMAT_UCHAR);
        image = image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        image.set("orientation", 1);
        image.set("exif-ifd2-DateTimeOriginal", "2024:05:01 10:00:00");
        image.jpegsave(QFile::encodeName(first).constData(), VImage::option()->set("Q", 85));
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return {};
    }
    QStringList paths{first};
    for (int i = 1; i < count; ++i) {
        const QString path = folder + QStringLiteral("/img_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFile::exists(path) && !QFile::copy(first, path))
            return {};
        paths << path;
    }
    return paths;
}

QList<ImageRecord> recordsFor(const QStringList& paths)
{
    QList<ImageRecord> records;
    records.reserve(paths.size());
    for (const QString& path : paths) {
        ImageRecord r;
        r.path = path;
        r.filename = QFileInfo(path).fileName();
        r.format = QFileInfo(path).suffix().toLower();
        r.modifiedAt = ThumbnailCache::modificationDate(path).value_or(1000);
        records << r;
    }
    return records;
}

// Milliseconds from handing the grid a folder to every visible tile painted
// with its thumbnail; a fresh cache each time. `visible` gets the files shown.
double firstScreen(const QList<ImageRecord>& records, QStringList* visible)
{
    QTemporaryDir cacheDir;
    ThumbnailCache cache(cacheDir.path());
    ThumbnailGridView grid({}, cache);
    grid.resize(1600, 1000);
    BrowserInputs in;
    in.itemWidth = 120;
    grid.setInputs(in);
    grid.show();
    QApplication::processEvents();
    const GridLayout layout = grid.layout();
    const GridLayout::Range range = layout.visibleRange(0, grid.viewport()->height(), int(records.size()));
    PaintMeter meter(grid.viewport());
    double paintedAtLastResult = 0;
    QObject::connect(&grid, &ThumbnailGridView::cellImageChanged, &grid,
                     [&] { paintedAtLastResult = meter.pixels; });
    QElapsedTimer clock;
    clock.start();
    in.images = records;
    grid.setInputs(in);
    const auto allShown = [&] {
        for (int i = range.first; i < range.end; ++i)
            if (grid.cellImage(i) != ThumbnailGridView::CellImage::Thumbnail)
                return false;
        return true;
    };
    // Done once every visible tile has its thumbnail and a paint followed the
    // last one.
    BenchSupport::waitUntil([&] { return allShown() && meter.pixels > paintedAtLastResult; });
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!allShown())
        std::fprintf(stderr, "first screen: not every visible tile got its thumbnail\n");
    if (visible) {
        visible->clear();
        for (int i = range.first; i < range.end; ++i)
            *visible << records[i].path;
    }
    return ms;
}

void runSweep(QTemporaryDir& temp)
{
    std::printf("making 100,000 hard links...\n");
    const QStringList paths = makeCorpus(temp.filePath(QStringLiteral("corpus")), 100000);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "sweep: no corpus\n");
        return;
    }
    QList<ImageRecord> records;
    QStringList names;
    records.reserve(paths.size());
    for (const QString& path : paths) {
        ImageRecord r;
        r.path = path;
        r.filename = QFileInfo(path).fileName();
        r.format = QStringLiteral("jpg");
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

    std::printf("sweep of %lld files, %zu frames (grid) / %zu (reference); share of the viewport painted per "
                "frame: grid %.2f, reference %.2f\n",
                qlonglong(records.size()), ours.frames.size(), reference.frames.size(), ours.paintedShare,
                reference.paintedShare);
    // Main-thread CPU time is what the view costs; wall time also counts
    // waits and whatever else the machine runs.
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
    const double budget = double(ThumbnailCache::kMemoryCacheBytes);
    const double held = double(cache.memoryCacheBytes() + grid.cellBytes());
    std::printf("memory after the sweep: cache %.1f MiB (%d entries) + cells %.1f MiB (%d cells) = %.1f MiB, "
                "budget %.0f MiB, ratio %.2f\n",
                double(cache.memoryCacheBytes()) / mib, cache.memoryCacheCount(), double(grid.cellBytes()) / mib,
                grid.liveCells(), held / mib, budget / mib, held / budget);
    std::printf("peak RSS: %.1f MiB, now %.1f MiB (%.1f MiB before the views; the peak above that is %.2f of "
                "the budget)\n",
                double(peakRssKiB()) / 1024.0, double(rssKiB()) / 1024.0, double(rssBefore) / 1024.0,
                double(peakRssKiB() - rssBefore) * 1024.0 / budget);
}

void runFirstScreen(QTemporaryDir& temp, const QString& corpus)
{
    constexpr int kFiles = 200;
    QStringList paths;
    if (!corpus.isEmpty()) {
        const QDir dir(corpus + QStringLiteral("/jpeg24"));
        for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            if (paths.size() < kFiles)
                paths << dir.filePath(name);
    }
    if (paths.isEmpty()) {
        std::printf("making %d 24-megapixel JPEGs...\n", kFiles);
        paths = makeJpeg24(temp.filePath(QStringLiteral("jpeg24")), kFiles);
    }
    if (paths.isEmpty()) {
        std::fprintf(stderr, "first screen: no JPEGs\n");
        return;
    }
    BenchSupport::warmPageCache(paths);
    const QList<ImageRecord> records = recordsFor(paths);
    // Alternating rounds; the median of each.
    std::vector<double> ours, vips;
    QStringList visible;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(firstScreen(records, &visible));
        vips.push_back(1000.0 * BenchSupport::timeVipsthumbnail(visible, 240, 6));
    }
    const double grid = BenchSupport::median(ours), reference = BenchSupport::median(vips);
    std::printf("first screen, %lld visible of %lld files: grid %.0f ms, vipsthumbnail -P6 %.0f ms, ratio %.2f "
                "(aim <= 1.2)\n",
                qlonglong(visible.size()), qlonglong(records.size()), grid, reference, grid / reference);
}

// A few pictures of the kinds a photo folder holds, each written once.
QStringList makeOriginals(const QString& folder)
{
    if (!VipsRuntime::ensureInitialized())
        return {};
    QDir().mkpath(folder);
    QStringList out;
    try {
        using vips::VImage;
        auto picture = [](int w, int h) {
            VImage noise = VImage::gaussnoise(w, h, VImage::option()->set("mean", 128.0)->set("sigma", 40.0))
                               .gaussblur(1.2);
            return noise.bandjoin(noise.flip(VIPS_DIRECTION_HORIZONTAL))
                .bandjoin(noise.flip(VIPS_DIRECTION_VERTICAL))
                .cast(VIPS_FORMAT_UCHAR)
                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        };
        struct Original {
            const char* name;
            int w, h;
        };
        for (const Original& o : {Original{"large.jpg", 6000, 4000}, Original{"small.jpg", 1920, 1280},
                                  Original{"screen.png", 2400, 1600}, Original{"web.webp", 2000, 1500},
                                  Original{"phone.heic", 1600, 1200}}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(o.name);
            if (!QFile::exists(path))
                picture(o.w, o.h).write_to_file(QFile::encodeName(path).constData());
            out << path;
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return {};
    }
    return out;
}

struct HeapFigures {
    double rss = 0, heap = 0, inUse = 0, mapped = 0; // MiB
};

HeapFigures heapFigures()
{
    const struct mallinfo2 m = mallinfo2();
    const double mib = 1024.0 * 1024.0;
    return {double(rssKiB()) / 1024.0, double(m.arena) / mib, double(m.uordblks) / mib, double(m.hblkhd) / mib};
}

// Lets the decode pools finish and the results land.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void runPaging(QTemporaryDir& temp)
{
    constexpr int kFiles = 10000, kPaged = 3000, kPasses = 3;
    // Written by a child process, so making them leaves nothing in this one.
    const QString originalsFolder = temp.filePath(QStringLiteral("originals"));
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-originals"), originalsFolder})
        != 0)
        return;
    const QStringList originals = makeOriginals(originalsFolder);
    if (originals.isEmpty())
        return;
    const QString folder = temp.filePath(QStringLiteral("paging"));
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString& original = originals[i % originals.size()];
        const QString path = folder + QStringLiteral("/IMG_%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QFileInfo(original).suffix());
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(path).constData()) != 0 && errno != EEXIST)
            return;
        paths << path;
    }
    const QList<ImageRecord> records = recordsFor(paths);

    ThumbnailCache cache(temp.filePath(QStringLiteral("paging-thumbs")));
    ThumbnailGridView grid({}, cache);
    grid.resize(1600, 1000);
    BrowserInputs in;
    in.itemWidth = 120;
    grid.setInputs(in);
    grid.show();
    settle();
    const HeapFigures empty = heapFigures();
    const double mib = 1024.0 * 1024.0;
    const double budget = double(ThumbnailCache::kMemoryCacheBytes) / mib;
    std::printf("paging: grid over an empty folder %.0f MiB resident; limit %.0f MiB (cache budget %.0f + empty "
                "%.0f + 64)\n",
                empty.rss, budget + empty.rss + 64, budget, empty.rss);

    in.images = records;
    grid.setInputs(in);
    QApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    const GridLayout layout = grid.layout();
    const auto pageShown = [&] {
        const GridLayout::Range range = layout.visibleRange(bar->value(), grid.viewport()->height(), int(records.size()));
        for (int i = range.first; i < range.end; ++i)
            if (grid.cellImage(i) == ThumbnailGridView::CellImage::None
                || grid.cellImage(i) == ThumbnailGridView::CellImage::Placeholder)
                return false;
        return true;
    };
    const GridLayout::Range first = layout.visibleRange(0, grid.viewport()->height(), int(records.size()));
    const int perPage = first.end - first.first;
    const int pages = (kPaged + perPage - 1) / perPage;
    const auto cpuSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    for (int pass = 1; pass <= kPasses; ++pass) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuSeconds();
        for (int page = 0; page < pages; ++page) {
            bar->setValue(bar->value() + bar->pageStep());
            BenchSupport::waitUntil(pageShown);
        }
        for (int page = 0; page < pages; ++page) {
            bar->setValue(bar->value() - bar->pageStep());
            BenchSupport::waitUntil(pageShown);
        }
        settle();
        const HeapFigures now = heapFigures();
        std::printf("pass %d (%d pages of %d down and back, %.0f s, CPU %.0f s): resident %.0f MiB, %.2f of the limit; heap %.0f "
                    "MiB from the system (%.0f in use) + %.0f MiB mapped blocks; cache %.0f MiB, cells %.0f MiB\n",
                    pass, pages, perPage, double(clock.elapsed()) / 1000.0, cpuSeconds() - cpu, now.rss,
                    now.rss / (budget + empty.rss + 64), now.heap, now.inUse, now.mapped,
                    double(cache.memoryCacheBytes()) / mib, double(grid.cellBytes()) / mib);
    }
    std::printf("peak RSS: %.0f MiB\n", double(peakRssKiB()) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--make-originals")
        return makeOriginals(QString::fromLocal8Bit(argv[2])).isEmpty() ? 1 : 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, even when cut short
    QApplication app(argc, argv);
    bool sweepWanted = true, firstWanted = true, pagingWanted = false;
    QString corpus;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--sweep")
            firstWanted = false;
        else if (arg == "--first-screen")
            sweepWanted = false;
        else if (arg == "--paging")
            pagingWanted = true, sweepWanted = firstWanted = false;
        else
            corpus = QString::fromLocal8Bit(arg);
    }
    QTemporaryDir temp;
    if (sweepWanted)
        runSweep(temp);
    if (firstWanted)
        runFirstScreen(temp, corpus);
    if (pagingWanted)
        runPaging(temp);
    return 0;
}
