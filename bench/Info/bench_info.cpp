// The information panel stepping through large photos, offscreen, over a real
// state object. Half of the 24-megapixel JPEGs carry a capture place (two
// different places, alternating with files without one, so a late answer for
// the file before shows as wrong).
//   Pass A: focus each file and wait until its place (or "无位置信息") shows:
//     main-thread time per step (event deliveries from the focus change until
//     idle), mean and max; fill latency, mean and p95, against the plain GPS
//     read of the same files on one thread.
//   Pass B: a held arrow key, a step every 16 ms through all files: the
//     longest single event delivery, whether the last file's place shows, and
//     how many times a place was shown for another file (must be 0).
//   bench_info [count]     (default 1000)
#include "BenchStubs.h"

#include "App/State/AppState.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Services/PhotoLocationLoader.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/VipsRuntime.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/MainWindow/Info/StatusBarView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unistd.h>

namespace {

// Times every top-level event delivery on the main thread.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ == 0)
            m_clock.start();
        const bool result = QApplication::notify(receiver, event);
        if (--m_depth == 0) {
            const qint64 ns = m_clock.nsecsElapsed();
            busyNs += ns;
            longestNs = std::max(longestNs, ns);
        }
        return result;
    }

    qint64 busyNs = 0;
    qint64 longestNs = 0;

private:
    int m_depth = 0;
    QElapsedTimer m_clock;
};

bool writePlace(const QString& path, const char* latitude, const char* longitude)
{
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        exif["Exif.GPSInfo.GPSLatitude"].setValue(latitude);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLongitude"].setValue(longitude);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        file->setExifData(exif);
        file->writeMetadata();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exiv2: %s\n", e.what());
        return false;
    }
}

// The panel with a loader of its own and the status bar, on screen.
struct ShownPanes {
    explicit ShownPanes(AppState& state) : panel(state, nullptr, loader), bar(state)
    {
        panel.resize(220, 700);
        bar.resize(900, StatusBarView::barHeight);
        panel.show();
        bar.show();
    }
    PhotoLocationLoader loader;
    InfoPanelView panel;
    StatusBarView bar;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    if (!VipsRuntime::ensureInitialized())
        return 1;
    const int count = argc > 1 ? std::max(4, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);

    // Three 6000 × 4000 sources: place A, place B, none; each file a hard link.
    const QString noise = dir.filePath(QStringLiteral("noise.v"));
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    QProcess::execute(QStringLiteral("vips"), {QStringLiteral("gaussnoise"), noise, QStringLiteral("6000"),
                                               QStringLiteral("4000"), QStringLiteral("--sigma"), QStringLiteral("50")});
    QProcess::execute(QStringLiteral("vips"), {QStringLiteral("colourspace"), noise, dir.filePath(QStringLiteral("c.v")),
                                               QStringLiteral("srgb")});
    QProcess::execute(QStringLiteral("vips"), {QStringLiteral("jpegsave"), dir.filePath(QStringLiteral("c.v")), plain,
                                               QStringLiteral("--Q"), QStringLiteral("85")});
    QFile::remove(noise);
    QFile::remove(dir.filePath(QStringLiteral("c.v")));
    const QString placeA = dir.filePath(QStringLiteral("a.jpg"));
    const QString placeB = dir.filePath(QStringLiteral("b.jpg"));
    if (!QFile::copy(plain, placeA) || !QFile::copy(plain, placeB) ||
        !writePlace(placeA, "48/1 51/1 30/1", "2/1 17/1 40/1") ||
        !writePlace(placeB, "31/1 14/1 0/1", "121/1 28/1 0/1")) {
        std::fprintf(stderr, "cannot make the sources\n");
        return 1;
    }
    const std::optional<PhotoCoordinate> coordinateA = ImageMetadata::gpsCoordinateOf(placeA);
    const std::optional<PhotoCoordinate> coordinateB = ImageMetadata::gpsCoordinateOf(placeB);
    if (!coordinateA || !coordinateB || ImageMetadata::gpsCoordinateOf(plain)) {
        std::fprintf(stderr, "the sources' places do not read back\n");
        return 1;
    }
    QStringList files;
    QHash<QString, std::optional<PhotoCoordinate>> expected;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        const QString& source = i % 2 ? plain : (i % 4 == 0 ? placeA : placeB);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) != 0) {
            perror("link");
            return 1;
        }
        files << path;
        expected.insert(path, i % 2 ? std::nullopt : (i % 4 == 0 ? coordinateA : coordinateB));
    }

    // Reference: the plain read of every file on one thread (the cache warm).
    for (const QString& f : files)
        (void)ImageMetadata::gpsCoordinateOf(f);
    std::vector<double> reference;
    for (const QString& f : files) {
        QElapsedTimer t;
        t.start();
        (void)ImageMetadata::gpsCoordinateOf(f);
        reference.push_back(t.nsecsElapsed() / 1e6);
    }

    BenchHome benchHome(dir.path());
    AppState::Dependencies deps = benchHome.dependencies();
    deps.picturesFolder = dir.filePath(QStringLiteral("none"));
    AppState state(deps);
    bool passFinished = false;
    QObject::connect(&state, &AppState::dimensionPassFinished, [&] { passFinished = true; });
    state.navigateTo(folder);
    QElapsedTimer waited;
    waited.start();
    while ((state.isScanning() || !passFinished) && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!passFinished) {
        std::fprintf(stderr, "the pixel-size pass did not finish\n");
        return 1;
    }

    // Whether the place shown belongs to another file than the one the
    // panel describes.
    auto wrongPlace = [&](const InfoPanelView& panel) {
        const PhotoLocationSection* section = panel.locationSection();
        const auto* details = panel.shown() ? std::get_if<InfoPanelContent::Details>(&*panel.shown()) : nullptr;
        if (!section || !details)
            return false;
        const PhotoLocationState::View view = section->view();
        if (std::holds_alternative<PhotoLocationState::Loading>(view))
            return false;
        const auto* located = std::get_if<PhotoLocationState::Located>(&view);
        const std::optional<PhotoCoordinate> shown = located ? std::optional(located->coordinate) : std::nullopt;
        return shown != expected.value(details->path);
    };
    auto settled = [](const InfoPanelView& panel) {
        return panel.locationSection() &&
               !std::holds_alternative<PhotoLocationState::Loading>(panel.locationSection()->view());
    };

    // Pass A.
    std::vector<double> mainMs, fillMs;
    int wrongA = 0;
    {
        ShownPanes panes(state);
        InfoPanelView& panel = panes.panel;
        // The first details build the row widgets once: not a step.
        state.setFocusedID(dir.filePath(QStringLiteral("none")));
        state.setFocusedID(files.last());
        for (int i = 0; i < 50 && !settled(panel); ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        for (const QString& f : files) {
            app.busyNs = 0;
            QElapsedTimer step;
            step.start();
            state.setFocusedID(f);
            const qint64 direct = step.nsecsElapsed();
            while (!(settled(panel) && std::get_if<InfoPanelContent::Details>(&*panel.shown()) &&
                     std::get<InfoPanelContent::Details>(*panel.shown()).path == f) &&
                   step.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            fillMs.push_back(step.nsecsElapsed() / 1e6);
            QApplication::processEvents(); // until idle
            mainMs.push_back((app.busyNs + direct) / 1e6);
            if (wrongPlace(panel))
                ++wrongA;
        }
    }

    // Pass B: a step every 16 ms.
    int wrongB = 0;
    bool lastShown = false;
    double longestB = 0;
    {
        ShownPanes panes(state);
        InfoPanelView& panel = panes.panel;
        state.setFocusedID(std::nullopt);
        QApplication::processEvents();
        app.longestNs = 0;
        qsizetype next = 0;
        QString focused;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (wrongPlace(panel))
                ++wrongB;
            if (next < files.size()) {
                focused = files[next++];
                state.setFocusedID(focused);
            }
        });
        // Checked after every refresh too, not only at the ticks.
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (wrongPlace(panel))
                ++wrongB;
        });
        tick.start(16);
        check.start(1);
        QElapsedTimer total;
        total.start();
        while (next < files.size() && total.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
        tick.stop();
        while (!settled(panel) && total.elapsed() < 610000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
        QApplication::processEvents();
        check.stop();
        longestB = app.longestNs / 1e6;
        const auto* details = std::get_if<InfoPanelContent::Details>(&*panel.shown());
        lastShown = settled(panel) && details && details->path == files.last() && !wrongPlace(panel);
    }

    const double refMean = mean(reference);
    std::printf("files: %d (24 MP JPEGs, half with a place)\n", count);
    std::printf("reference gpsCoordinateOf, one thread: mean %.3f ms, p95 %.3f ms\n", refMean,
                percentile(reference, 0.95));
    const auto worst = std::max_element(mainMs.begin(), mainMs.end());
    std::printf("pass A main-thread time per step: mean %.3f ms, p99 %.3f ms, max %.3f ms at step %d (aim < 4 ms)\n",
                mean(mainMs), percentile(mainMs, 0.99), *worst, int(worst - mainMs.begin()));
    std::printf("pass A fill latency: mean %.3f ms (%.2f x reference; aim <= 1.5), p95 %.3f ms\n", mean(fillMs),
                mean(fillMs) / refMean, percentile(fillMs, 0.95));
    std::printf("pass A places shown for another file: %d\n", wrongA);
    std::printf("pass B (a step every 16 ms) longest event delivery: %.3f ms (aim < 16 ms)\n", longestB);
    std::printf("pass B last file's place shown: %s; places shown for another file: %d (must be 0)\n",
                lastShown ? "yes" : "no", wrongB);
    return wrongA == 0 && wrongB == 0 && lastShown ? 0 : 2;
}
