// Thumbnails of large images through ThumbnailCache (limit 6, fresh disk
// cache, cold memory) against `vipsthumbnail -s 240` run 6-wide with xargs on
// the same files in the same run, and for JPEG also against the desktop's
// `gdk-pixbuf-thumbnailer` (one process per file, 6 at a time) and the 6-slot
// decode floor (6 / the time of one scaled decode, measured here too). Peak
// memory is this process's (children excluded).
//   bench_thumbnails [fixture folder] [jpeg | heic | heic+ | png]...
// (only the named sets when some are named)
// Fixtures (200 noisy 6000x4000 JPEGs, 24 HEICs of 4000x3000 without and 24
// with an embedded thumbnail image as phones write them, 24 PNGs of 6000x4000) are generated once into the folder (default: a folder in the
// system temporary directory) by a child process, so they do not count
// towards this process's peak memory. Set LUMVEX_BENCH_RAW_DIR to a folder of
// camera RAW files to add a RAW figure.
#include "BenchSupport.h"
#include "NoisyImages.h"
#include "Services/FolderScanner.h"
#include "Services/RawImage.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vips/vips8>

#include <libheif/heif.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kSize = 240;
constexpr int kLimit = 6;

// CPU seconds (user + system) of this process or of its finished children:
// unlike wall time, little changed by other load on the machine.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A HEIC the way phones write them: the picture plus a 320-pixel thumbnail
// image. libvips' own writer adds no thumbnail.
bool saveHeicWithThumbnail(const vips::VImage& rgb, const QByteArray& path)
{
    const int w = rgb.width(), h = rgb.height();
    size_t size = 0;
    void* pixels = rgb.write_to_memory(&size);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumbnail = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 60);
        heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < h; ++y)
            memcpy(plane + size_t(y) * size_t(stride), static_cast<uchar*>(pixels) + size_t(y) * size_t(w) * 3,
                   size_t(w) * 3);
        ok = heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok
             && heif_context_encode_thumbnail(context, image, handle, encoder, nullptr, 320, &thumbnail).code
                    == heif_error_Ok
             && heif_context_write_to_file(context, path.constData()).code == heif_error_Ok;
    }
    heif_image_handle_release(thumbnail);
    heif_image_handle_release(handle);
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    g_free(pixels);
    return ok;
}

// Child-process side: writes `count` images of w x h into `folder`.
int generate(const QString& folder, const QString& extension, int count, int w, int h)
{
    return NoisyImages::generate(folder, count, std::max(2u, std::thread::hardware_concurrency()), [&](int i) {
        const vips::VImage image = NoisyImages::scene(w, h, i);
        const QByteArray path = NoisyImages::pathOf(folder, i, extension);
        if (extension == QLatin1String("jpg"))
            image.jpegsave(path.constData(), vips::VImage::option()->set("Q", 90));
        else if (extension == QLatin1String("heic") && folder.endsWith(QLatin1String("-phone")))
            return saveHeicWithThumbnail(image, path);
        else if (extension == QLatin1String("heic"))
            image.heifsave(path.constData(), vips::VImage::option()->set("Q", 60)->set("effort", 0));
        else
            image.pngsave(path.constData(), vips::VImage::option()->set("compression", 3));
        return true;
    });
}

QStringList ensureFixtures(const QString& folder, const QString& extension, int count, int w, int h)
{
    const QString marker = folder + QStringLiteral("/.complete");
    if (!QFile::exists(marker) || NoisyImages::filesIn(folder, extension).size() != count) {
        QDir(folder).removeRecursively();
        printf("generating %d %s files of %dx%d in %s ...\n", count, qPrintable(extension), w, h, qPrintable(folder));
        fflush(stdout);
        if (!NoisyImages::generateInChild({folder, extension, QString::number(count), QString::number(w),
                                           QString::number(h)}))
            return {};
        QFile(marker).open(QIODevice::WriteOnly);
    }
    return NoisyImages::filesIn(folder, extension);
}

// gdk-pixbuf-thumbnailer the way a file manager runs it: one process per
// file, 6 at a time.
double timeGdkThumbnailer(const QStringList& files)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer"));
    if (tool.isEmpty())
        return 0;
    QTemporaryDir out;
    QByteArray pairs;
    for (const QString& f : files)
        pairs += QFile::encodeName(f) + '\0'
                 + QFile::encodeName(out.path() + QLatin1Char('/') + QFileInfo(f).fileName() + QStringLiteral(".png"))
                 + '\0';
    return BenchSupport::timeXargs("gdk-pixbuf-thumbnailer", kLimit, {QStringLiteral("-n2"), tool, QStringLiteral("-s"), QString::number(kSize)},
                     pairs, out.path(), files.size());
}

struct OurRun {
    double seconds = 0;
    int made = 0;
};

OurRun timeThumbnailCache(ThumbnailCache& cache, const QStringList& files)
{
    std::vector<std::optional<double>> times;
    for (const QString& f : files)
        times.push_back(ThumbnailCache::modificationDate(f));
    QElapsedTimer t;
    t.start();
    QList<QFuture<std::optional<QImage>>> futures;
    for (qsizetype i = 0; i < files.size(); ++i)
        futures << cache.thumbnailForAsync(files[i], times[size_t(i)], kSize);
    OurRun run;
    for (auto& f : futures) {
        f.waitForFinished();
        if (f.resultCount() == 1 && f.result())
            ++run.made;
    }
    run.seconds = t.nsecsElapsed() / 1e9;
    return run;
}

// Best of two alternating rounds each, fresh cache folder and memory every
// time; with `withGdk`, gdk-pixbuf-thumbnailer takes part too. Gives our
// throughput in files per second.
double compare(const char* label, const QStringList& files, bool withGdk = false)
{
    if (files.isEmpty()) {
        printf("%s: no fixtures\n", label);
        return 0;
    }
    BenchSupport::warmPageCache(files);
    double bestVips = 1e9, bestOurs = 1e9, bestGdk = 1e9;
    double cpuVips = 0, cpuOurs = 0, cpuGdk = 0;
    int made = 0;
    for (int round = 0; round < 2; ++round) {
        double cpu = cpuSeconds(RUSAGE_CHILDREN);
        bestVips = std::min(bestVips, BenchSupport::timeVipsthumbnail(files, kSize, kLimit));
        cpuVips += cpuSeconds(RUSAGE_CHILDREN) - cpu;
        if (withGdk) {
            cpu = cpuSeconds(RUSAGE_CHILDREN);
            const double gdk = timeGdkThumbnailer(files);
            cpuGdk += cpuSeconds(RUSAGE_CHILDREN) - cpu;
            if (gdk > 0)
                bestGdk = std::min(bestGdk, gdk);
        }
        QTemporaryDir cacheDir;
        ThumbnailCache cache(cacheDir.path(), kLimit);
        cpu = cpuSeconds(RUSAGE_SELF);
        const OurRun ours = timeThumbnailCache(cache, files);
        cpuOurs += cpuSeconds(RUSAGE_SELF) - cpu;
        bestOurs = std::min(bestOurs, ours.seconds);
        made = ours.made;
    }
    const double n = double(files.size());
    // Per file, averaged over both rounds.
    printf("%-5s CPU per file: vipsthumbnail %.0f ms | ThumbnailCache %.0f ms", label, cpuVips * 1000 / (2 * n),
           cpuOurs * 1000 / (2 * n));
    if (withGdk)
        printf(" | gdk-pixbuf-thumbnailer %.0f ms", cpuGdk * 1000 / (2 * n));
    printf("\n");
    printf("%-5s %3lld files: vipsthumbnail -P%d %.2f s (%.1f/s) | ThumbnailCache %.2f s (%.1f/s, %d made) | "
           "throughput ratio %.2fx\n",
           label, qlonglong(files.size()), kLimit, bestVips, n / bestVips, bestOurs, n / bestOurs, made,
           bestVips / bestOurs);
    if (withGdk && bestGdk < 1e9)
        printf("%-5s gdk-pixbuf-thumbnailer -P%d %.2f s (%.1f/s) | throughput ratio %.2fx\n", label, kLimit, bestGdk,
               n / bestGdk, bestGdk / bestOurs);
    else if (withGdk)
        printf("%-5s gdk-pixbuf-thumbnailer: not installed (package libgdk-pixbuf2.0-bin)\n", label);
    return n / bestOurs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[1]) == "--generate")
        return generate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]), atoi(argv[5]),
                        atoi(argv[6]));
    if (!VipsRuntime::ensureInitialized())
        return 1;

    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::temp().filePath(QStringLiteral("lumvex-bench-thumbnails"));
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]).toLower();
    const auto wanted = [&only](const char* set) { return only.isEmpty() || only.contains(QLatin1String(set)); };
    // LUMVEX_BENCH_JPEG_COUNT runs a smaller JPEG set when time is short.
    const int jpegCount = qEnvironmentVariableIntValue("LUMVEX_BENCH_JPEG_COUNT") > 0
                              ? qEnvironmentVariableIntValue("LUMVEX_BENCH_JPEG_COUNT")
                              : 200;
    const QStringList jpegs = ensureFixtures(root + QStringLiteral("/jpeg-%1").arg(jpegCount), QStringLiteral("jpg"),
                                             jpegCount, 6000, 4000);
    const QStringList heics = ensureFixtures(root + QStringLiteral("/heic"), QStringLiteral("heic"), 24, 4000, 3000);
    const QStringList phoneHeics
        = ensureFixtures(root + QStringLiteral("/heic-phone"), QStringLiteral("heic"), 24, 4000, 3000);
    const QStringList pngs = ensureFixtures(root + QStringLiteral("/png"), QStringLiteral("png"), 24, 6000, 4000);
    if (jpegs.isEmpty())
        return 1;
    qint64 bytes = 0;
    for (const QString& f : jpegs)
        bytes += QFileInfo(f).size();
    printf("JPEG fixtures: %lld files, %.1f MB each on average; %u hardware threads\n", qlonglong(jpegs.size()),
           bytes / 1e6 / jpegs.size(), std::thread::hardware_concurrency());

    // Single-file decode latency of the two JPEG paths, to justify the choice;
    // the chosen one sets the 6-slot floor.
    double singleDecodeMs = 0;
    if (wanted("jpeg")) {
        const QStringList sample = jpegs.mid(0, 12);
        BenchSupport::warmPageCache(sample);
        QElapsedTimer t;
        t.start();
        for (const QString& f : sample)
            ThumbnailCache::generateThumbnail(f, kSize);
        const double chosen = t.nsecsElapsed() / 1e6 / sample.size();
        singleDecodeMs = chosen;
        t.restart();
        for (const QString& f : sample)
            VipsDecoder::decodeFile(f, kSize);
        const double vips = t.nsecsElapsed() / 1e6 / sample.size();
        printf("JPEG decode, one at a time: chosen path (Qt scaled read) %.1f ms, libvips thumbnail %.1f ms\n", chosen,
               vips);
    }

    if (wanted("jpeg")) {
        const double jpegRate = compare("JPEG", jpegs, true);
        const double floor = kLimit * 1000.0 / singleDecodeMs;
        printf("JPEG 6-slot decode floor (%d / %.1f ms): %.1f/s | ThumbnailCache %.2f of the floor\n", kLimit,
               singleDecodeMs, floor, jpegRate / floor);
        printf("peak RSS after the JPEG runs: %.0f MiB\n", peakRssMiB());
    }

    // Latency of hits, one request at a time.
    if (wanted("jpeg")) {
        QTemporaryDir cacheDir;
        ThumbnailCache cache(cacheDir.path(), kLimit);
        timeThumbnailCache(cache, jpegs);
        std::vector<std::optional<double>> times;
        for (const QString& f : jpegs)
            times.push_back(ThumbnailCache::modificationDate(f));
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0; i < jpegs.size(); ++i)
            cache.thumbnailFor(jpegs[i], times[size_t(i)], kSize);
        const double memoryUs = t.nsecsElapsed() / 1e3 / jpegs.size();
        ThumbnailCache cold(cacheDir.path(), kLimit);
        t.restart();
        int fromDisk = 0;
        for (qsizetype i = 0; i < jpegs.size(); ++i)
            fromDisk += cold.thumbnailFor(jpegs[i], times[size_t(i)], kSize) ? 1 : 0;
        const double diskUs = t.nsecsElapsed() / 1e3 / jpegs.size();
        printf("memory hit: %.1f us per thumbnail | disk hit: %.0f us per thumbnail (%d served)\n", memoryUs, diskUs,
               fromDisk);
    }

    if (wanted("heic")) {
        printf("peak RSS before the HEIC runs: %.0f MiB\n", peakRssMiB());
        compare("HEIC", heics);
        printf("peak RSS after the HEIC runs: %.0f MiB\n", peakRssMiB());
    }
    if (wanted("heic+"))
        compare("HEIC+", phoneHeics); // with an embedded 320-pixel thumbnail image
    if (wanted("png"))
        compare("PNG", pngs);
    const QString rawDir = qEnvironmentVariable("LUMVEX_BENCH_RAW_DIR");
    if (rawDir.isEmpty()) {
        printf("RAW: no RAW fixture available (set LUMVEX_BENCH_RAW_DIR to a folder of camera RAW files)\n");
    } else {
        QStringList raws;
        for (const QString& f : QDir(rawDir).entryList(QDir::Files, QDir::Name))
            if (RawImage::isRawFormat(FolderScanner::formatOf(f)))
                raws << QDir(rawDir).filePath(f);
        compare("RAW", raws);
    }
    printf("peak RSS overall: %.0f MiB\n", peakRssMiB());
    return 0;
}
