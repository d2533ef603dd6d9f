// Reads the pixel sizes of many image files with ImageMetadata::pixelSizeOf
// (header reads only) and compares time and peak memory with a plain stat()
// loop and with `vipsheader` over the same files, in the same run.
//   bench_pixelsize [count]     (default 10000 files in a temporary folder)
// The files are hard links to five large sources (JPEG 6000x4000, PNG, WebP,
// HEIC, TIFF), so the folder stays small on disk; a pixel decode of any of
// them would show as tens of megabytes of peak memory.
#include "Utilities/ImageMetadata.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Peak resident memory of this process in MB since the last reset.
double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Run {
    double ms;
    double peakMb;
};

template <typename F>
Run measure(F&& work)
{
    resetPeakRss();
    QElapsedTimer t;
    t.start();
    work();
    return Run{t.nsecsElapsed() / 1e6, peakRssMb()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!VipsRuntime::ensureInitialized())
        return 1;
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir dir;

    struct Source {
        const char* name;
        int width, height;
    };
    const Source sources[] = {{"src.jpg", 6000, 4000}, {"src.png", 3000, 2000}, {"src.webp", 3000, 2000},
                              {"src.heic", 3000, 2000}, {"src.tif", 3000, 2000}};
    for (const Source& s : sources) {
        const QString path = dir.filePath(QString::fromLatin1(s.name));
        vips::VImage::gaussnoise(s.width, s.height)
            .cast(VIPS_FORMAT_UCHAR)
            .bandjoin({vips::VImage::black(s.width, s.height), vips::VImage::black(s.width, s.height)})
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .write_to_file(QFile::encodeName(path).constData());
    }
    QStringList files;
    QHash<QString, QSize> expected;
    for (int i = 0; i < count; ++i) {
        const Source& s = sources[i % 5];
        const QString src = dir.filePath(QString::fromLatin1(s.name));
        const QString path = dir.filePath(QStringLiteral("IMG_%1.%2").arg(i).arg(src.section(QLatin1Char('.'), -1)));
        if (::link(QFile::encodeName(src).constData(), QFile::encodeName(path).constData()) != 0) {
            perror("link");
            return 1;
        }
        files << path;
        expected.insert(path, QSize(s.width, s.height));
    }
    qint64 onDisk = 0;
    for (const Source& s : sources)
        onDisk += QFileInfo(dir.filePath(QString::fromLatin1(s.name))).size();

    auto statLoop = [&] {
        struct stat st;
        qint64 total = 0;
        for (const QString& f : files) {
            if (::stat(QFile::encodeName(f).constData(), &st) == 0)
                total += st.st_size;
        }
        return total;
    };
    int wrong = 0;
    auto headerLoop = [&] {
        for (const QString& f : files) {
            if (ImageMetadata::pixelSizeOf(f) != expected.value(f))
                ++wrong;
        }
    };
    auto headerParallel = [&] {
        QThreadPool pool;
        pool.setMaxThreadCount(6);
        QtConcurrent::blockingMap(&pool, files, [](const QString& f) { (void)ImageMetadata::pixelSizeOf(f); });
    };
    auto vipsheader = [&] {
        // One process per 500 files, as xargs would do.
        for (qsizetype i = 0; i < files.size(); i += 500) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(QStringLiteral("vipsheader"), files.mid(i, 500));
            p.waitForFinished(-1);
        }
    };

    // Warm the page cache and the loaders once.
    statLoop();
    headerLoop();
    vipsheader();
    wrong = 0;

    Run bestStat{1e12, 0}, bestHeader{1e12, 0}, bestParallel{1e12, 0}, bestVips{1e12, 0};
    for (int round = 0; round < 3; ++round) {
        auto take = [](Run& best, Run r) {
            best.ms = std::min(best.ms, r.ms);
            best.peakMb = std::max(best.peakMb, r.peakMb);
        };
        take(bestStat, measure(statLoop));
        take(bestHeader, measure(headerLoop));
        take(bestParallel, measure(headerParallel));
        take(bestVips, measure(vipsheader));
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);

    // For scale: what one bounded decode of the large JPEG costs in memory.
    const Run decode = measure([&] { (void)VipsDecoder::decodeFile(dir.filePath(QStringLiteral("src.jpg")), 6000); });

    printf("files: %d (hard links to 5 sources, %.1f MB on disk)\n", count, onDisk / 1e6);
    printf("stat loop:                 %8.1f ms   peak RSS %6.1f MB\n", bestStat.ms, bestStat.peakMb);
    printf("pixelSizeOf, 1 thread:     %8.1f ms   peak RSS %6.1f MB   (%.1f us/file, %d wrong)\n", bestHeader.ms,
           bestHeader.peakMb, bestHeader.ms * 1000 / count, wrong);
    printf("pixelSizeOf, 6 threads:    %8.1f ms   peak RSS %6.1f MB\n", bestParallel.ms, bestParallel.peakMb);
    printf("vipsheader (500 per call): %8.1f ms   peak RSS of a child %.1f MB\n", bestVips.ms,
           children.ru_maxrss / 1024.0);
    printf("one full decode of the 6000x4000 JPEG: %.1f ms, peak RSS %.1f MB\n", decode.ms, decode.peakMb);
    printf("ratio pixelSizeOf/vipsheader: %.2f   pixelSizeOf/stat: %.1f   6 threads/vipsheader: %.2f\n",
           bestHeader.ms / bestVips.ms, bestHeader.ms / bestStat.ms, bestParallel.ms / bestVips.ms);
    return wrong ? 1 : 0;
}
