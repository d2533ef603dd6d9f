// Inputs that cannot be opened, each refused against one decode of a small
// picture in the same run (medians of five, alternating): a FIFO no writer
// opens, a folder and a missing file through the image opener, the full-size
// decoder and the video opener; watermark layers at sizes a picture cannot
// hold; the colour-scheme look-up without a session bus. A refusal should
// cost about a small decode or less; one that waited or read on would cost
// many.
//   bench_refusals
#include "BenchSupport.h"
#include "Editing/FullSizeDecoder.h"
#include "Editing/WatermarkRenderer.h"
#include "Platform/ColorSchemePreference.h"
#include "Services/ImageLoader.h"
#include "Services/MediaInput.h"
#include "Utilities/ImageInput.h"
#include "Utilities/VipsRuntime.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (!VipsRuntime::ensureInitialized())
        return 1;
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(small, "PNG");
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    const QString videoFifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    ::mkfifo(QFile::encodeName(videoFifo).constData(), 0600);
    const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
    QDir().mkpath(folder);
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));

    WatermarkLayer giantText;
    giantText.kind = WatermarkLayerKind::text;
    giantText.text = QStringLiteral("字");
    giantText.colorHex = QStringLiteral("#FFFFFF");
    giantText.sizePercent = 1e9;
    WatermarkLayer giantLogo;
    giantLogo.kind = WatermarkLayerKind::image;
    giantLogo.imagePath = small;
    giantLogo.sizePercent = 1e9;
    giantLogo.anchor = WatermarkAnchor::center;

    const struct {
        const char* what;
        std::function<void()> work;
    } cases[] = {
        {"image opener: FIFO, folder, missing", [&] {
             for (const QString& path : {fifo, folder, missing})
                 ImageInput::open(path);
         }},
        {"full-size loader: FIFO, folder, missing", [&] {
             for (const QString& path : {fifo, folder, missing})
                 ImageLoader::loadFullImage(path, 240);
         }},
        {"full-size decoder: FIFO, folder, missing", [&] {
             for (const QString& path : {fifo, folder, missing})
                 FullSizeDecoder::decode(path);
         }},
        {"video opener: FIFO, missing", [&] {
             MediaInput::open(videoFifo);
             MediaInput::open(dir.filePath(QStringLiteral("missing.mp4")));
         }},
        {"watermark at 1e9 % on 300 x 200", [&] {
             QImage image(300, 200, QImage::Format_RGB888);
             image.fill(Qt::blue);
             WatermarkRenderer::apply(image, {giantText, giantLogo});
         }},
        {"colour scheme without a session bus", [&] {
             qunsetenv("DBUS_SESSION_BUS_ADDRESS");
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
             ColorSchemePreference preference;
         }},
    };
    auto reference = [&] { FullSizeDecoder::decode(small); };
    reference(); // warm-up

    std::printf("each refusal against one decode of a 64 x 64 PNG (medians of 5):\n");
    for (const auto& c : cases) {
        std::vector<double> ours, theirs;
        for (int round = 0; round < 5; ++round) {
            if (round % 2) {
                ours.push_back(millisecondsOf(c.work));
                theirs.push_back(millisecondsOf(reference));
            } else {
                theirs.push_back(millisecondsOf(reference));
                ours.push_back(millisecondsOf(c.work));
            }
        }
        const double a = BenchSupport::median(ours), b = BenchSupport::median(theirs);
        std::printf("  %-42s %8.2f ms vs %6.2f ms = %.1fx (aim: a few at most)\n", c.what, a, b, b > 0 ? a / b : 0.0);
    }
    return 0;
}
