// The viewer's decoder on 12 noisy 6000x4000 JPEGs, each figure against its
// reference in the same run (medians of five, alternating, after a warm-up):
//  - fitted open: ViewerImageLoader::show with the canvas's fit box (1600 x
//    1000 at pixel ratio 1, 3200 x 2000 at 2) until its first answer,
//    against `vipsthumbnail IN --size WxH -o OUT.v` (aim: at most 1.1x), and
//    against the full open (aim: at most 0.4x);
//  - full open: show() without a fit box (decode into RGB32 plus the mip
//    levels) against `vips thumbnail IN OUT.v 6000 --height 6000 --size
//    down` (aim: at most 1.15x);
//  - zoom to 100 % after a fitted open: requestFull() until the full answer,
//    against the same `vips thumbnail` (aim: at most 1.15x);
//  - quick steps: N = 4 and 10 show()s 100 ms apart with their neighbours
//    asked ahead, from the last step to the last photo's fitted answer,
//    against one fitted open (aim: at most 1.2x); full decodes of passed
//    photos (aim: none);
//  - step: show() of a neighbour that prefetch decoded, until its answer,
//    worst of ten (aim: well under a 16 ms frame; painting comes on top).
//   bench_viewer [fixture folder]
// The fixtures are generated once into the folder (default: a folder in the
// system temporary directory) by a child process.
#include "BenchSupport.h"
#include "NoisyImages.h"
#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr int kFiles = 12;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRuns = 5;

QStringList ensureFixtures(const QString& folder)
{
    const QString marker = folder + QStringLiteral("/.complete");
    const QString jpg = QStringLiteral("jpg");
    if (!QFile::exists(marker) || NoisyImages::filesIn(folder, jpg).size() != kFiles) {
        QDir(folder).removeRecursively();
        std::printf("generating %d JPEGs of %dx%d in %s ...\n", kFiles, kWidth, kHeight, qPrintable(folder));
        std::fflush(stdout);
        if (!NoisyImages::generateInChild({folder}))
            return {};
        QFile(marker).open(QIODevice::WriteOnly);
    }
    return NoisyImages::filesIn(folder, jpg);
}

ViewerImageKey keyOf(const QString& path)
{
    return ViewerImageKey::of(FolderScanner::recordFor(path).value_or(ImageRecord{}));
}

// Milliseconds from show() to the first answer (fitted to `box`, or full
// without one); a fresh loader, nothing kept. With `zoom`, also from
// requestFull() right after that answer to the full one.
double timeOpen(const QString& file, QSize box = {}, double* zoom = nullptr)
{
    ViewerImageLoader loader;
    QObject context;
    int answers = 0;
    QElapsedTimer t;
    t.start();
    loader.show(keyOf(file), &context, [&](const ViewerImageLoader::Image& image) {
        if (!image)
            std::fprintf(stderr, "no picture for %s\n", qPrintable(file));
        ++answers;
    }, box);
    BenchSupport::waitUntil([&] { return answers == 1; });
    const double opened = t.nsecsElapsed() / 1e6;
    if (zoom) {
        t.restart();
        loader.requestFull();
        BenchSupport::waitUntil([&] { return answers == 2; });
        *zoom = t.nsecsElapsed() / 1e6;
    }
    return opened;
}

double timeProcess(const QString& program, const QStringList& arguments)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(program, arguments);
    const double ms = t.nsecsElapsed() / 1e6;
    if (rc != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return ms;
}

double timeVipsThumbnail(const QString& vips, const QString& file, const QString& out)
{
    return timeProcess(vips, {QStringLiteral("thumbnail"), file, out, QString::number(kWidth), QStringLiteral("--height"),
                              QString::number(kWidth), QStringLiteral("--size"), QStringLiteral("down")});
}

double timeVipsthumbnailSize(const QString& vipsthumbnail, const QString& file, QSize box, const QString& out)
{
    return timeProcess(vipsthumbnail, {file, QStringLiteral("--size"),
                                       QStringLiteral("%1x%2").arg(box.width()).arg(box.height()),
                                       QStringLiteral("-o"), out});
}

// N steps 100 ms apart over `files` from `first`, the viewer's way (the
// picture on screen and its neighbours ahead, fitted to `box`); milliseconds
// from the last step to the last photo's fitted answer. Counts the full
// decodes of passed photos into `passedFull`.
double timeQuickSteps(const QStringList& files, int first, int steps, QSize box, int* passedFull)
{
    std::mutex mutex;
    QStringList full;
    ViewerImageLoader::Options options;
    options.beforeDecode = [&](const ViewerImageKey& key, ViewerImageLoader::Stage stage) {
        const std::lock_guard lock(mutex);
        if (stage == ViewerImageLoader::Stage::full)
            full << key.path;
    };
    ViewerImageLoader loader(options);
    QObject context;
    bool answered = false;
    QElapsedTimer t;
    for (int i = 0; i <= steps; ++i) {
        const int at = first + i;
        const bool last = i == steps;
        t.start();
        loader.show(keyOf(files[at]), &context, [&, last](const ViewerImageLoader::Image&) { answered = last; }, box);
        const std::optional<ViewerImageKey> next
            = at + 1 < files.size() ? std::optional<ViewerImageKey>(keyOf(files[at + 1])) : std::nullopt;
        loader.prefetch(ViewerImageLoader::neighbours(keyOf(files[at - 1]), next, 1), box);
        if (!last) {
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    BenchSupport::waitUntil([&] { return answered; });
    const double ms = t.nsecsElapsed() / 1e6;
    const std::lock_guard lock(mutex);
    *passedFull = int(full.size());
    return ms;
}

void printRatio(const char* what, double ours, double reference, const char* aim)
{
    std::printf("  %-58s %8.1f ms vs %8.1f ms = %.2fx (aim %s)\n", what, ours, reference,
                reference > 0 ? ours / reference : 0.0, aim);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--generate") {
        QCoreApplication child(argc, argv);
        return NoisyImages::generateJpegs(QString::fromLocal8Bit(argv[2]), kFiles, kWidth, kHeight);
    }
    QCoreApplication app(argc, argv);
    if (!VipsRuntime::ensureInitialized())
        return 1;
    const QString folder = argc >= 2 ? QString::fromLocal8Bit(argv[1])
                                     : QDir::temp().filePath(QStringLiteral("lumvex-bench-viewer"));
    const QStringList files = ensureFixtures(folder);
    if (files.size() != kFiles)
        return 1;
    BenchSupport::warmPageCache(files);
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    const QString vipsthumbnail = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty() || vipsthumbnail.isEmpty()) {
        std::printf("vips and vipsthumbnail must be on PATH for the references\n");
        return 1;
    }
    QTemporaryDir scratch;
    const QString out = scratch.filePath(QStringLiteral("out.v"));
    const QSize ratio1(1600, 1000), ratio2(3200, 2000);

    // Alternating, after one warm-up of each.
    std::vector<double> full, fitted1, fitted2, zoom, thumb6000, size1, size2;
    double unused = 0;
    timeOpen(files[0]);
    timeOpen(files[0], ratio1, &unused);
    timeVipsThumbnail(vips, files[0], out);
    timeVipsthumbnailSize(vipsthumbnail, files[0], ratio1, out);
    for (int i = 0; i < kRuns; ++i) {
        const QString& file = files[1 + i];
        full.push_back(timeOpen(file));
        thumb6000.push_back(timeVipsThumbnail(vips, file, out));
        double z = 0;
        fitted1.push_back(timeOpen(file, ratio1, &z));
        zoom.push_back(z);
        size1.push_back(timeVipsthumbnailSize(vipsthumbnail, file, ratio1, out));
        fitted2.push_back(timeOpen(file, ratio2));
        size2.push_back(timeVipsthumbnailSize(vipsthumbnail, file, ratio2, out));
    }
    using BenchSupport::median;
    std::printf("opening a 6000x4000 JPEG for a 1600x1000 canvas (medians of %d):\n", kRuns);
    printRatio("fitted open, ratio 1, vs vipsthumbnail --size 1600x1000", median(fitted1), median(size1), "<= 1.1x");
    printRatio("fitted open, ratio 2, vs vipsthumbnail --size 3200x2000", median(fitted2), median(size2), "<= 1.1x");
    printRatio("fitted open, ratio 1, vs the full open", median(fitted1), median(full), "<= 0.4x");
    printRatio("fitted open, ratio 2, vs the full open", median(fitted2), median(full), "<= 0.4x");
    printRatio("zoom to 100 % after a fitted open vs vips thumbnail 6000", median(zoom), median(thumb6000), "<= 1.15x");
    printRatio("full open vs vips thumbnail 6000", median(full), median(thumb6000), "<= 1.15x");

    // Where the time of a full open goes: the decode alone, the levels alone.
    std::vector<double> decodes, levels;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        std::optional<QImage> image
            = VipsDecoder::decodeFile(files[1 + i], kWidth, {}, VipsDecoder::PixelLayout::Rgb32);
        decodes.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (image)
            ViewerImage::make(keyOf(files[1 + i]), *image, std::nullopt, ViewerImageLoader::kSmallestLevel);
        levels.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("  full open's parts: the decode into RGB32 %.1f ms, the mip levels %.1f ms (medians)\n",
                median(decodes), median(levels));

    // Quick steps, against one fitted open of the same run.
    for (const int steps : {4, 10}) {
        std::vector<double> last, single;
        int passedFull = 0;
        for (int run = 0; run < 3; ++run) {
            int full = 0;
            last.push_back(timeQuickSteps(files, 1, steps, ratio1, &full));
            passedFull += full;
            single.push_back(timeOpen(files[1 + steps], ratio1));
        }
        char what[96];
        std::snprintf(what, sizeof what, "%d quick steps 100 ms apart, last photo vs one fitted open", steps);
        printRatio(what, median(last), median(single), "<= 1.2x");
        std::printf("    full decodes of passed photos: %d (aim: none)\n", passedFull);
    }

    // Step: each neighbour decoded ahead, then shown.
    ViewerImageLoader loader;
    QObject context;
    double worst = 0;
    for (int i = 0; i < 10; ++i) {
        const ViewerImageKey current = keyOf(files[i]);
        const ViewerImageKey next = keyOf(files[i + 1]);
        bool shown = false;
        loader.show(current, &context, [&](const ViewerImageLoader::Image&) { shown = true; }, ratio1);
        loader.prefetch(ViewerImageLoader::neighbours(std::nullopt, next, 1), ratio1);
        BenchSupport::waitUntil([&] { return shown && loader.cached(next, ratio1); });
        bool stepped = false;
        QElapsedTimer t;
        t.start();
        loader.show(next, &context, [&](const ViewerImageLoader::Image& image) { stepped = bool(image); }, ratio1);
        BenchSupport::waitUntil([&] { return stepped; });
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    std::printf("step to a prefetched neighbour, to its answer: worst of 10 %.2f ms (aim < 16 ms with the paint)\n",
                worst);
    return 0;
}
