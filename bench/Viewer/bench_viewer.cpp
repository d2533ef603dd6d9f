// The viewer's decoder on 12 noisy 6000x4000 JPEGs:
//  - open: ViewerImageLoader::show until its answer (decode into RGB32 plus
//    the mip levels) against `vips thumbnail IN OUT.v 6000 --height 6000
//    --size down` on the same file, alternating five of each after a
//    warm-up; medians and their ratio (aim: at most 1.15x);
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

// Milliseconds from show() to the answer; a fresh loader, nothing kept.
double timeOpen(const QString& file)
{
    ViewerImageLoader loader;
    QObject context;
    bool answered = false;
    QElapsedTimer t;
    t.start();
    loader.show(keyOf(file), &context, [&](const ViewerImageLoader::Image& image) {
        if (!image)
            std::fprintf(stderr, "no picture for %s\n", qPrintable(file));
        answered = true;
    });
    BenchSupport::waitUntil([&] { return answered; });
    return t.nsecsElapsed() / 1e6;
}

double timeVipsThumbnail(const QString& vips, const QString& file, const QString& out)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(vips, {QStringLiteral("thumbnail"), file, out, QString::number(kWidth),
                                           QStringLiteral("--height"), QString::number(kWidth),
                                           QStringLiteral("--size"), QStringLiteral("down")});
    const double ms = t.nsecsElapsed() / 1e6;
    if (rc != 0)
        std::fprintf(stderr, "vips thumbnail failed on %s\n", qPrintable(file));
    return ms;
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

    // Open: alternating, after one warm-up of each.
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    QTemporaryDir scratch;
    const QString out = scratch.filePath(QStringLiteral("out.v"));
    std::vector<double> ours, theirs;
    timeOpen(files[0]);
    if (!vips.isEmpty())
        timeVipsThumbnail(vips, files[0], out);
    for (int i = 0; i < kRuns; ++i) {
        const QString& file = files[1 + i];
        ours.push_back(timeOpen(file));
        if (!vips.isEmpty())
            theirs.push_back(timeVipsThumbnail(vips, file, out));
    }
    // Where the time goes: the decode alone, the levels alone.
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
    const double ourMedian = BenchSupport::median(ours);
    std::printf("open 6000x4000 JPEG to an answer (RGB32 + mip levels): median %.1f ms\n", ourMedian);
    if (!theirs.empty()) {
        const double theirMedian = BenchSupport::median(theirs);
        std::printf("vips thumbnail to .v (process included):         median %.1f ms\n", theirMedian);
        std::printf("ratio: %.2fx (aim <= 1.15x)\n", ourMedian / theirMedian);
    } else {
        std::printf("vips not on PATH: no reference\n");
    }
    std::printf("  of which the decode into RGB32 %.1f ms, the mip levels %.1f ms (medians)\n",
                BenchSupport::median(decodes), BenchSupport::median(levels));

    // Step: each neighbour decoded ahead, then shown.
    ViewerImageLoader loader;
    QObject context;
    double worst = 0;
    for (int i = 0; i < 10; ++i) {
        const ViewerImageKey current = keyOf(files[i]);
        const ViewerImageKey next = keyOf(files[i + 1]);
        bool shown = false;
        loader.show(current, &context, [&](const ViewerImageLoader::Image&) { shown = true; });
        loader.prefetch(ViewerImageLoader::neighbours(std::nullopt, next, 1));
        BenchSupport::waitUntil([&] { return shown && loader.cached(next); });
        bool stepped = false;
        QElapsedTimer t;
        t.start();
        loader.show(next, &context, [&](const ViewerImageLoader::Image& image) { stepped = bool(image); });
        BenchSupport::waitUntil([&] { return stepped; });
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    std::printf("step to a prefetched neighbour, to its answer: worst of 10 %.2f ms (aim < 16 ms with the paint)\n",
                worst);
    return 0;
}
