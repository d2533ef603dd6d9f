// Adjust mode's live preview: per slider, 30 steps through the previewer on
// the proxy the viewer takes for a 1600 x 1000 canvas from a 24-MP picture
// (6000 x 4000 with its mip levels, as the viewer decodes it), timed from the
// request to the delivered result (median, p95; aim: p95 at most 16 ms),
// against the saved file's whole plan on the same proxy on one thread (the
// reference), and the largest difference between the two results in levels
// (aim: 2, sharpen and blur 4). Also the longest lateness of a 1-ms timer on
// the requesting thread during a drag whose frames a 1600 x 1000 canvas
// shows and paints (aim: at most 8 ms), against the same wait without a drag
// (what the machine's load adds), and the main thread's work per frame
// (taking it and painting it).
//   bench_edit_preview
#include "Editing/AdjustmentPreviewer.h"
#include "Editing/AdjustmentProxyRenderer.h"
#include "Services/ViewerImage.h"
#include "Views/Viewer/ImageCanvasView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QImage picture()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, QColor(40, 80, 200));
    g.setColorAt(1, QColor(240, 190, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i)
        p.fillRect((i * 211) % 5800, (i * 97) % 3800, 40 + i % 160, 30 + i % 120,
                   QColor::fromHsv((i * 37) % 360, 200, 60 + (i * 13) % 190));
    return image;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(std::min<double>(v.size() - 1, q * (v.size() - 1) + 0.5))];
}

int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* l = a.constScanLine(y);
        const uchar* r = b.constScanLine(y);
        for (qsizetype i = 0; i < a.bytesPerLine(); ++i)
            worst = std::max(worst, std::abs(int(l[i]) - int(r[i])));
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::shared_ptr<const ViewerImage> decoded = ViewerImage::make({}, picture(), QSizeF(6000, 4000), 256);
    ImageCanvasView canvas;
    canvas.setBackground([](QPainter& p, const QRect& r) { p.fillRect(r, QColor(40, 40, 40)); }, true);
    canvas.resize(1600, 1000);
    canvas.show();
    canvas.showPicture(decoded);
    QCoreApplication::processEvents();
    canvas.viewport()->repaint();

    // As adjust mode takes it: fitted into the canvas at one device pixel per point.
    AdjustmentPreviewer previewer;
    previewer.setSource(decoded->levels(), canvas.fittedPictureSize());
    const QImage proxy = previewer.proxy();
    std::printf("proxy %d x %d for a picture shown at %d x %d\n", proxy.width(), proxy.height(),
                canvas.fittedPictureSize().width(), canvas.fittedPictureSize().height());
    std::printf("previewer threads: %d\n", previewer.threadCount());

    // A slider moved the moment adjust mode opens, while the previewer still
    // readies its memory; then a pause, as a hand reaches for the sliders.
    {
        ImageAdjustments a;
        a.brightness = 0.1;
        QElapsedTimer t;
        t.start();
        bool done = false;
        previewer.request(a, true, [&](const QImage&) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        std::printf("first frame straight after entering adjust mode: %.1f ms\n", t.nsecsElapsed() / 1e6);
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    struct Slider {
        const char* name;
        std::function<void(ImageAdjustments&, double t)> set;
        int tolerance = 2;
    };
    const std::vector<Slider> sliders{
        {"亮度", [](auto& a, double t) { a.brightness = -0.5 + t; }},
        {"对比度", [](auto& a, double t) { a.contrast = 0.5 + t; }},
        {"饱和度", [](auto& a, double t) { a.saturation = 2 * t; }},
        {"色相", [](auto& a, double t) { a.hueDegrees = -180 + 360 * t; }},
        {"红", [](auto& a, double t) { a.redBalance = -0.5 + t; }},
        {"绿", [](auto& a, double t) { a.greenBalance = -0.5 + t; }},
        {"蓝", [](auto& a, double t) { a.blueBalance = -0.5 + t; }},
        {"Gamma", [](auto& a, double t) { a.gamma = 0.4 + 2.1 * t; }},
        {"锐化", [](auto& a, double t) { a.sharpen = 2 * t; }, 4},
        {"模糊", [](auto& a, double t) { a.blur = t; }, 4},
    };
    std::printf("%-8s %10s %10s %12s %8s %12s %8s %10s\n", "slider", "median ms", "p95 ms", "reference ms", "ratio",
                "one thread", "ratio", "diff/aim");
    double worstP95 = 0;
    AdjustmentProxyRenderer::Workspace workspace;
    for (const Slider& s : sliders) {
        std::vector<double> times;
        QImage last;
        for (int step = 1; step <= 30; ++step) {
            ImageAdjustments a;
            s.set(a, step / 30.0);
            QElapsedTimer t;
            t.start();
            bool done = false;
            previewer.request(a, true, [&](const QImage& image) {
                done = true;
                last = image;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        ImageAdjustments full;
        s.set(full, 1.0);
        QElapsedTimer r;
        r.start();
        const std::optional<QImage> whole = AdjustmentPreviewer::renderWhole(proxy, full, true);
        const double reference = r.nsecsElapsed() / 1e6;
        // The same work as the preview's, on this thread alone.
        r.restart();
        {
            const AdjustmentProxyRenderer renderer(proxy, full, true, &workspace);
            for (int stage = 0; stage < renderer.stageCount(); ++stage)
                renderer.run(stage, 0, renderer.rowsOf(stage));
        }
        const double single = r.nsecsElapsed() / 1e6;
        const double p95 = percentile(times, 0.95);
        worstP95 = std::max(worstP95, p95);
        std::printf("%-8s %10.1f %10.1f %12.1f %8.2f %12.1f %8.2f %7d/%d\n", s.name, percentile(times, 0.5), p95,
                    reference, reference > 0 ? p95 / reference : 0, single, reference > 0 ? single / reference : 0,
                    whole ? maxDifference(last, *whole) : 256, s.tolerance);
    }
    std::printf("worst p95 %.1f ms (aim: at most 16 ms)\n", worstP95);

    // The requesting thread while a drag runs, each frame shown on the
    // canvas and painted: 1-ms timer lateness; the same wait without a drag
    // first, for what the machine adds.
    std::vector<double> frameWork;
    auto stall = [&](bool drag) {
        double worst = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, (now - last) / 1e6 - 1);
            last = now;
        });
        tick.start();
        for (int step = 0; step < 60; ++step) {
            ImageAdjustments a;
            a.blur = step / 60.0;
            a.brightness = 0.2;
            if (drag)
                previewer.request(a, true, [&, a](const QImage& image) {
                    QElapsedTimer work;
                    work.start();
                    canvas.setAdjustmentPreview(ImageCanvasView::AdjustmentPreview{image, a, true});
                    canvas.viewport()->repaint();
                    frameWork.push_back(work.nsecsElapsed() / 1e6);
                });
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 16)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return worst;
    };
    const double idle = stall(false);
    const double dragging = stall(true);
    std::printf("longest main-thread stall during a blur drag: %.1f ms (aim: at most 8 ms); without a drag %.1f ms\n",
                dragging, idle);
    std::printf("main thread per frame (take and paint): median %.1f ms, worst %.1f ms over %zu frames\n",
                percentile(frameWork, 0.5), percentile(frameWork, 1), frameWork.size());
    return 0;
}
