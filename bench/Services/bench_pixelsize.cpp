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
#include <QtConcurrent/QtConcurrentMap>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

double currentRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

struct Run {
    double ms;
    double peakMb;  // peak resident memory during the run
    double growthMb; // how far the peak rose above the memory at its start
};

template <typename F>
Run measure(F&& work)
{
    resetPeakRss();
    const double before = currentRssMb();
    QElapsedTimer t;
    t.start();
    work();
    const double ms = t.nsecsElapsed() / 1e6;
    const double peak = peakRssMb();
    return Run{ms, peak, peak - before};
}

// Runs a command and returns its peak resident memory in MB (-1 on failure).
double runMeasured(const QStringList& command)
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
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
    // Made by the vips command so that this process's memory starts small.
    for (const Source& s : sources) {
        const QString path = dir.filePath(QString::fromLatin1(s.name));
        const QString noise = dir.filePath(QStringLiteral("noise.v"));
        QProcess::execute(QStringLiteral("vips"), {QStringLiteral("gaussnoise"), noise, QString::number(s.width),
                                                   QString::number(s.height)});
        QProcess::execute(QStringLiteral("vips"), {QStringLiteral("colourspace"), noise, path, QStringLiteral("srgb")});
        QFile::remove(noise);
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
    double vipsheaderPeakMb = 0;
    auto vipsheader = [&] {
        // One process per 500 files, as xargs would do.
        for (qsizetype i = 0; i < files.size(); i += 500) {
            const double peak = runMeasured(QStringList{QStringLiteral("vipsheader")} + files.mid(i, 500));
            if (peak < 0) {
                fprintf(stderr, "vipsheader failed\n");
                exit(1);
            }
            vipsheaderPeakMb = std::max(vipsheaderPeakMb, peak);
        }
    };

    auto perFormat = [&](const QString& suffix) {
        QElapsedTimer t;
        t.start();
        int n = 0;
        for (const QString& f : files) {
            if (f.endsWith(suffix)) {
                (void)ImageMetadata::pixelSizeOf(f);
                ++n;
            }
        }
        return t.nsecsElapsed() / 1e3 / std::max(n, 1);
    };

    // Warm the page cache and the loaders once.
    statLoop();
    headerLoop();
    vipsheader();
    wrong = 0;

    // Single-threaded runs first: the 6-thread run leaves per-thread malloc
    // arenas behind that would raise the memory the later runs start from.
    auto best = [](auto&& work) {
        Run best{1e12, 0, 0};
        for (int round = 0; round < 3; ++round) {
            const Run r = measure(work);
            best.ms = std::min(best.ms, r.ms);
            best.peakMb = std::max(best.peakMb, r.peakMb);
            best.growthMb = std::max(best.growthMb, r.growthMb);
        }
        return best;
    };
    const Run bestStat = best(statLoop);
    const Run bestHeader = best(headerLoop);
    const Run bestVips = best(vipsheader);
    const Run bestParallel = best(headerParallel);

    // For scale: what one bounded decode of the large JPEG costs in memory.
    const Run decode = measure([&] { (void)VipsDecoder::decodeFile(dir.filePath(QStringLiteral("src.jpg")), 6000); });

    printf("files: %d (hard links to 5 sources of 6000x4000 and 3000x2000 pixels, %.1f MB on disk)\n", count,
           onDisk / 1e6);
    printf("stat loop:                 %8.1f ms\n", bestStat.ms);
    printf("pixelSizeOf, 1 thread:     %8.1f ms   peak RSS %6.1f MB (+%.1f MB during the run), %.1f us/file, "
           "%d wrong\n",
           bestHeader.ms, bestHeader.peakMb, bestHeader.growthMb, bestHeader.ms * 1000 / count, wrong);
    printf("pixelSizeOf, 6 threads:    %8.1f ms   peak RSS %6.1f MB (+%.1f MB during the run)\n", bestParallel.ms,
           bestParallel.peakMb, bestParallel.growthMb);
    printf("vipsheader (500 per call): %8.1f ms   peak RSS of one vipsheader %.1f MB\n", bestVips.ms,
           vipsheaderPeakMb);
    printf("for scale, one decode of the 6000x4000 JPEG: %.1f ms, +%.1f MB\n", decode.ms, decode.growthMb);
    printf("per format, us/file:");
    for (const Source& s : sources) {
        const QString suffix = QLatin1Char('.') + QString::fromLatin1(s.name).section(QLatin1Char('.'), -1);
        printf("  %s %.0f", qPrintable(suffix), perFormat(suffix));
    }
    printf("\n");
    printf("ratio pixelSizeOf/vipsheader: %.2f   pixelSizeOf/stat: %.1f   6 threads/vipsheader: %.2f\n",
           bestHeader.ms / bestVips.ms, bestHeader.ms / bestStat.ms, bestParallel.ms / bestVips.ms);
    return wrong ? 1 : 0;
}
