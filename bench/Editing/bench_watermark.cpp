// Watermarked copies of large photos against a plain decode and encode in the
// same run.
//   bench_watermark [work folder]
// Ten noisy 6000 x 4000 JPEGs and a 1000 x 500 PNG logo with alpha are made
// by a child process. "plain" saves a photo as a copy through the shared edit
// save with a render that returns the picture unchanged (same decoder, JPEG
// q 92, same writer); "watermark" saves it through the watermark exporter
// with three layers: a text at 5 % near the bottom right, the logo at 20 %,
// and a centred text at 30 % turned 330 degrees at 40 % opacity.
// Times: one child alternates the two on every photo, twice over, so load
// from elsewhere falls on both alike; the figure is the median per photo.
// Memory: one child per kind saves every photo once; its peak resident
// memory is its own.
#include "Editing/EditExport.h"
#include "Editing/WatermarkExporter.h"
#include "BenchSupport.h"
#include "NoisyImages.h"
#include "Utilities/VipsRuntime.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kPhotos = 10;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 2;

QString logoPath(const QString& folder)
{
    return folder + QStringLiteral("/logo.png");
}

int generate(const QString& folder)
{
    if (NoisyImages::generateJpegs(folder, kPhotos, kWidth, kHeight) != 0)
        return 1;
    try {
        // Opaque colour bands over a diagonal alpha ramp with a clear margin.
        using vips::VImage;
        VImage xy = VImage::xyz(1000, 500);
        VImage colour = (xy[0] * 0.25).bandjoin(xy[1] * 0.5).bandjoin(200.0);
        VImage alpha = ((xy[0] + xy[1]) * (255.0 / 1500.0));
        VImage inside = (xy[0] > 50) & (xy[0] < 950) & (xy[1] > 50) & (xy[1] < 450);
        alpha = inside.ifthenelse(alpha, 0.0);
        colour.bandjoin(alpha)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .pngsave(QFile::encodeName(logoPath(folder)).constData());
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

QList<WatermarkLayer> benchLayers(const QString& folder)
{
    WatermarkLayer corner;
    corner.kind = WatermarkLayerKind::text;
    corner.text = QStringLiteral("© 2026 Lumvex 水印");
    corner.anchor = WatermarkAnchor::bottomRight;
    corner.offsetXPercent = 3;
    corner.offsetYPercent = 3;
    corner.sizePercent = 5;

    WatermarkLayer logo;
    logo.kind = WatermarkLayerKind::image;
    logo.imagePath = logoPath(folder);
    logo.anchor = WatermarkAnchor::topLeft;
    logo.offsetXPercent = 4;
    logo.offsetYPercent = 4;
    logo.sizePercent = 20;

    WatermarkLayer tiled;
    tiled.kind = WatermarkLayerKind::text;
    tiled.text = QStringLiteral("SAMPLE 样张");
    tiled.anchor = WatermarkAnchor::center;
    tiled.sizePercent = 30;
    tiled.rotation = 330;
    tiled.opacity = 40;
    return {corner, logo, tiled};
}

// One save of `photo`, in seconds; negative on failure (printed).
double saveOnce(const QString& photo, bool watermark, const QList<WatermarkLayer>& layers)
{
    const EditExport::Render unchanged = [](const DecodedPicture& picture) -> std::variant<EditExport::Rendered, QString> {
        return EditExport::Rendered{picture.image, {}};
    };
    QElapsedTimer timer;
    timer.start();
    const EditSaveResult r = watermark
        ? WatermarkExporter::exportImage(photo, layers, EditSaveMode::copy)
        : EditExport::run(photo, EditSaveMode::copy, QStringLiteral("-plain"), QStringLiteral("plain"), unchanged,
                          CancellationToken::never(), ExportLog::shared());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!r.succeeded()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(photo), qPrintable(r.errorMessage.value_or(QString())));
        return -1;
    }
    QFile::remove(*r.outputPath);
    return seconds;
}

// Child side. "times": prints the plain and watermarked seconds of each save,
// alternating; "plain" or "watermark": saves every photo once and prints the
// peak resident memory in KiB.
int runPass(const QString& kind, const QString& folder)
{
    const QList<WatermarkLayer> layers = benchLayers(folder);
    const QStringList photos = NoisyImages::filesIn(folder, QStringLiteral("jpg"));
    if (kind == QLatin1String("times")) {
        for (int round = 0; round < kRounds; ++round)
            for (const QString& photo : photos)
                for (const bool watermark : {false, true}) {
                    const double s = saveOnce(photo, watermark, layers);
                    if (s < 0)
                        return 1;
                    std::printf("%.4f ", s);
                }
        std::printf("\n");
        return 0;
    }
    for (const QString& photo : photos)
        if (saveOnce(photo, kind == QLatin1String("watermark"), layers) < 0)
            return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

// What a child printed, as numbers; empty when it failed.
std::vector<double> runChild(const QString& kind, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pass"), kind, folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s pass failed\n", qPrintable(kind));
        return {};
    }
    std::vector<double> out;
    for (const QString& field : QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' ')))
        out.push_back(field.toDouble());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The export log and any settings live in a home of their own.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("LUMVEX_BENCH_HOME")) {
        qputenv("LUMVEX_BENCH_HOME", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--generate")
        return generate(QFile::decodeName(argv[2]));
    if (!VipsRuntime::ensureInitialized())
        return 1;
    QGuiApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--pass"))
        return runPass(args[2], args[3]);

    QTemporaryDir scratch;
    const QString folder = args.size() > 1 ? args[1] : scratch.path();
    QDir().mkpath(folder);
    if ((NoisyImages::filesIn(folder, QStringLiteral("jpg")).size() != kPhotos || !QFile::exists(logoPath(folder)))
        && !NoisyImages::generateInChild({folder}))
        return 1;

    const std::vector<double> times = runChild(QStringLiteral("times"), folder);
    const std::vector<double> plainPeak = runChild(QStringLiteral("plain"), folder);
    const std::vector<double> markedPeak = runChild(QStringLiteral("watermark"), folder);
    if (times.size() != size_t(2 * kPhotos * kRounds) || plainPeak.size() != 1 || markedPeak.size() != 1)
        return 1;
    std::vector<double> plain, marked;
    for (size_t i = 0; i < times.size(); i += 2) {
        plain.push_back(times[i]);
        marked.push_back(times[i + 1]);
    }
    const double plainMedian = BenchSupport::median(plain);
    const double markedMedian = BenchSupport::median(marked);
    std::printf("photos: %d of %d x %d, %d rounds\n", kPhotos, kWidth, kHeight, kRounds);
    std::printf("plain decode + encode: %.3f s per photo (median), peak %.0f MiB\n", plainMedian,
                plainPeak[0] / 1024.0);
    std::printf("watermarked copy:      %.3f s per photo (median), peak %.0f MiB\n", markedMedian,
                markedPeak[0] / 1024.0);
    std::printf("time ratio: %.3fx (aim <= 1.15x)\n", markedMedian / plainMedian);
    std::printf("peak memory ratio: %.3fx (aim <= 1.10x)\n", markedPeak[0] / plainPeak[0]);
    return 0;
}
