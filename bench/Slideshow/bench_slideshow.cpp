// The slideshow at 1 s, the shortest interval the setting allows, over
// 6000x4000 JPEGs decoded fitted to a 4K screen (3840 x 2160 device
// pixels), two ahead. It records when each slide reaches the screen; a
// missed transition is a gap beyond 1.05 s or a skipped slide (aim: none).
// Reference: the same decodes run alone beforehand, as decode time ÷
// interval. Also the growth of the process's resident memory during the
// show against the viewer's cache budget (aim: within it).
//   bench_slideshow [--count N] [fixture folder]
// The fixtures (200 by default) are generated once into the folder (default:
// a folder in the system temporary directory) by a child process.
#include "BenchSupport.h"
#include "NoisyImages.h"
#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/VipsRuntime.h"
#include "Views/Slideshow/SlideshowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kDecodeSize = 3840;
const QSize kScreen(3840, 2160);
constexpr double kIntervalSeconds = 1.0;
constexpr double kLateSeconds = 1.05;

// Files already there are used; missing ones are made.
QStringList ensureFixtures(const QString& folder, int count)
{
    const QString jpg = QStringLiteral("jpg");
    if (NoisyImages::filesIn(folder, jpg).size() < count) {
        std::printf("generating %d JPEGs of %dx%d in %s ...\n", count, kWidth, kHeight, qPrintable(folder));
        std::fflush(stdout);
        if (!NoisyImages::generateInChild({folder, QString::number(count)}))
            return {};
    }
    return NoisyImages::filesIn(folder, jpg).mid(0, count);
}

// Milliseconds of one decode at the slideshow's size, nothing kept.
double timeDecode(const QString& file)
{
    ViewerImageLoader::Options options;
    options.maxPixelSize = kDecodeSize;
    options.cacheBytes = 0;
    ViewerImageLoader loader(options);
    QObject context;
    bool answered = false;
    QElapsedTimer t;
    t.start();
    loader.show(ViewerImageKey::of(FolderScanner::recordFor(file).value_or(ImageRecord{})), &context,
                [&](const ViewerImageLoader::Image&) { answered = true; }, kScreen);
    BenchSupport::waitUntil([&] { return answered; });
    return t.nsecsElapsed() / 1e6;
}

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--generate") {
        QCoreApplication child(argc, argv);
        return NoisyImages::generateJpegs(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), kWidth, kHeight);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!VipsRuntime::ensureInitialized())
        return 1;
    int count = 200;
    QString folder = QDir::temp().filePath(QStringLiteral("lumvex-bench-slideshow"));
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            count = std::max(2, args[++i].toInt());
        else
            folder = args[i];
    }
    const QStringList files = ensureFixtures(folder, count);
    if (files.size() < count)
        return 1;
    BenchSupport::warmPageCache(files);

    // Reference: each decode alone (a sample of up to 12).
    std::vector<double> alone;
    for (int i = 0; i < std::min<int>(12, files.size()); ++i)
        alone.push_back(timeDecode(files[i]));
    const double decodeMs = BenchSupport::median(alone);
    std::printf("decode alone at %d: median %.0f ms, worst %.0f ms = %.2f of the %.0f s interval\n", kDecodeSize,
                decodeMs, *std::max_element(alone.begin(), alone.end()), decodeMs / (kIntervalSeconds * 1000),
                kIntervalSeconds);

    SlideshowController slideshow([]() -> QWidget* { return nullptr; });
    slideshow.setDecodeSizeOverride(kScreen);
    std::vector<std::pair<int, qint64>> shown; // index, ms since start
    QElapsedTimer clock;
    slideshow.onShown = [&](int index, const QString&) { shown.emplace_back(index, clock.elapsed()); };
    SlideshowLauncher::Request request;
    request.paths = files;
    request.interval = kIntervalSeconds;
    const qint64 baseline = residentBytes();
    qint64 peak = baseline;
    clock.start();
    if (!slideshow.start(request))
        return 1;
    // Once round, and the first slide again.
    const qint64 limit = qint64(files.size() + 2) * qint64(kIntervalSeconds * 1000) * 4;
    while (int(shown.size()) <= files.size() && clock.elapsed() < limit) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        peak = std::max(peak, residentBytes());
    }
    slideshow.stop();

    int missed = 0;
    std::vector<double> gaps;
    for (size_t i = 1; i < shown.size(); ++i) {
        const double gap = (shown[i].second - shown[i - 1].second) / 1000.0;
        const bool skipped = shown[i].first != (shown[i - 1].first + 1) % int(files.size());
        gaps.push_back(gap);
        if (gap > kLateSeconds || skipped)
            ++missed;
    }
    if (gaps.empty()) {
        std::printf("no transitions\n");
        return 1;
    }
    std::printf("slideshow: %zu slides shown, first after %lld ms; gaps median %.3f s, worst %.3f s; "
                "missed transitions %d of %zu (aim: none)\n",
                shown.size(), qlonglong(shown.front().second), BenchSupport::median(gaps),
                *std::max_element(gaps.begin(), gaps.end()), missed, gaps.size());
    std::printf("resident memory grew by %.0f MB at its peak; the viewer's cache budget is %.0f MB (aim: within it)\n",
                (peak - baseline) / 1e6, ViewerImageLoader::defaultCacheBytes() / 1e6);
    return 0;
}
