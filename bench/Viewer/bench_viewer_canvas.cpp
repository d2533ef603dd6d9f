// The viewer's canvas painting, offscreen at 1600x1000 over noisy 6000x4000
// pictures with their mip levels (decoding is bench_viewer's):
//  - placeholder: a grid thumbnail shown and painted, worst of ten (aim < 30 ms);
//  - step: a decoded neighbour shown and painted, worst of ten (aim < 16 ms);
//  - 300 Ctrl+wheel zooms and 300 drag moves, each event with its paint:
//    p50 and p99 (aim p99 < 8 ms), against one drawImage of a ready
//    1600x1000 frame;
//  - compare: two such pictures side by side in 1600x1000, 300 Ctrl+wheel
//    zooms and 300 drag moves on the left, each frame both sides mirrored and
//    painted: p99 (aim < 8 ms) and its ratio to the single canvas's.
//   bench_viewer_canvas
#include "BenchSupport.h"
#include "Services/ViewerImage.h"
#include "Services/ViewerImageLoader.h"
#include "Views/Compare/CompareCanvasView.h"
#include "Views/Viewer/ImageCanvasView.h"

#include <QHBoxLayout>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <cstdio>

namespace {

// At four bytes a pixel in Format_RGB32, one 6000x4000 picture takes 96 MB before its smaller
// levels.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A smooth scene with noise, like a camera's picture.
QImage noisyPicture(quint32 seed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on each run, so timings compare between runs; the
    // caller's seeds 1, 2 and 3 give three different pictures.
    QRandomGenerator random(seed);
    for (int y = 0; y < kHeight; ++y) {
        // The cast holds because Format_RGB32 stores each pixel as one 32-bit QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Integer steps from 60 in the top row to 179 in the last (120 * 3999 / 4000 is 119). With
        // noise of at most 31, red peaks at 210, green at 230 and blue at 181, so no channel
        // leaves 0..255 and qRgb never has to cut one off.
        const int base = 60 + 120 * y / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const int n = int(random.generate() & 31);
            line[x] = qRgb(base + n, (x * 200 / kWidth) + n, 180 - base / 2 + n);
        }
    }
    return image;
}

// Takes its own copy, so sorting leaves the caller's samples in the order measured. The rank is
// rounded to the nearest index: for 300 samples, p 0.99 gives 299 * 0.99 + 0.5 = 296.51, so index
// 296, the fourth largest. An empty list returns 0 before size() - 1 could wrap around.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

double elapsedMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("making pictures…\n");
    std::vector<std::shared_ptr<const ViewerImage>> pictures;
    for (quint32 i = 0; i < 3; ++i)
        pictures.push_back(ViewerImage::make(ViewerImageKey{QStringLiteral("/p%1.jpg").arg(i), 1, 1},
                                             noisyPicture(i + 1), std::nullopt, ViewerImageLoader::kSmallestLevel));
    // 240x160 has the same 3:2 shape as the picture, so keeping the aspect ratio still fills the
    // whole box.
    const QImage thumbnail = pictures[0]->image().scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    ImageCanvasView canvas;
    canvas.setBackground([](QPainter& p, const QRect& r) { p.fillRect(r, QColor(40, 40, 40)); }, true);
    canvas.resize(1600, 1000);
    canvas.show();
    // The show and resize events are dealt with here, so that they don't land in the first timed
    // round.
    BenchSupport::waitUntil([&] { return canvas.isVisible(); });
    QCoreApplication::processEvents();
    QWidget* viewport = canvas.viewport();

    // The reference: one drawImage of a ready frame of the viewport's size.
    const QImage frame = pictures[1]->image().copy(0, 0, 1600, 1000);
    // The reference draws into a plain image, which leaves out event delivery and widget painting.
    QImage target(1600, 1000, QImage::Format_RGB32);
    std::vector<double> references;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        // The temporary painter ends with this statement, so its setup and finish are part of the
        // sample.
        QPainter(&target).drawImage(0, 0, frame);
        references.push_back(elapsedMs(t));
    }
    // The median keeps one disturbed round from shifting the figure that the ratios below divide
    // by.
    const double reference = BenchSupport::median(references);

    // Each round first empties the canvas and paints it untimed, so that show(i) starts from the
    // same state. repaint() paints before it returns, where update() would only queue the work and
    // leave it outside the clock.
    auto worstOfTen = [&](const std::function<void(int)>& show) {
        double worst = 0;
        for (int i = 0; i < 10; ++i) {
            canvas.clear();
            viewport->repaint();
            QElapsedTimer t;
            t.start();
            show(i);
            viewport->repaint();
            worst = std::max(worst, elapsedMs(t));
        }
        return worst;
    };
    // The 240x160 thumbnail goes in together with the size of the full picture, 6000x4000, not its
    // own.
    const double placeholder =
        worstOfTen([&](int) { canvas.showPlaceholder(thumbnail, QSizeF(pictures[0]->image().size())); });
    // The rounds show pictures 0, 1, 2, 0 and so on, so no two in a row show the same one.
    const double step = worstOfTen([&](int i) { canvas.showPicture(pictures[size_t(i) % pictures.size()]); });

    // The zooms start from a picture already painted, which keeps its first paint out of the first
    // sample.
    canvas.showPicture(pictures[0]);
    viewport->repaint();
    std::vector<double> zooms;
    // Made-up event time: the first wheel event is stamped 17 and each later one 16 ms on, about a
    // 60 Hz frame. The compare loop goes on counting from here, so stamps never run backwards.
    quint64 clock = 1;
    for (int i = 0; i < 300; ++i) {
        // In and out about points across the view, so every level is drawn.
        const QPointF at(200 + (i * 37) % 1200, 150 + (i * 53) % 700);
        // The direction turns every 30 events, one 120-unit notch each: events 0 to 29 go in, 30
        // to 59 out. Five runs each way bring the wheel's total travel back to zero.
        const int dy = (i / 30) % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        wheel.setTimestamp(clock += 16);
        QElapsedTimer t;
        t.start();
        // sendEvent runs the handler before it returns, which keeps it inside the timing and lets
        // the event live on the stack.
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        zooms.push_back(elapsedMs(t));
    }

    // Drags start from a set zoom, not from wherever the wheel loop ended, and the change is
    // painted before timing begins.
    canvas.applyZoom(ZoomAction::actualSize);
    viewport->repaint();
    std::vector<double> drags;
    QPointF pointer(800, 500);
    {
        // The moves below report the left button as held, so the press has to reach the viewport
        // first. It isn't timed.
        QMouseEvent press(QEvent::MouseButtonPress, pointer, viewport->mapToGlobal(pointer), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }
    // x turns every 50 moves and y every 25, so the pointer goes at most 350 right and 125 down
    // before coming back: it stays within 800..1150 and 500..625, inside the 1600x1000 view.
    for (int i = 0; i < 300; ++i) {
        // A wandering drag, as a hand makes it.
        pointer += QPointF((i / 50) % 2 == 0 ? 7 : -7, (i / 25) % 2 == 0 ? 5 : -5);
        QMouseEvent move(QEvent::MouseMove, pointer, viewport->mapToGlobal(pointer), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(viewport, &move);
        viewport->repaint();
        drags.push_back(elapsedMs(t));
    }

    // Hidden so that the single canvas asks for no paints while the pair is timed.
    canvas.hide();

    // Compare: both sides in the same 1600x1000, the right one following.
    QWidget pair;
    // pair owns the layout and both canvases through Qt's parent links, so nothing here is deleted
    // by hand.
    auto* row = new QHBoxLayout(&pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* left = new CompareCanvasView(&pair);
    auto* right = new CompareCanvasView(&pair);
    row->addWidget(left);
    row->addWidget(right);
    // Sender and receiver live in the main thread, so the mirroring runs directly inside the
    // signal's emission and not from a queued event.
    QObject::connect(left, &CompareCanvasView::transformedByUser, right, [&] { right->mirrorFrom(*left); });
    pair.resize(1600, 1000);
    pair.show();
    BenchSupport::waitUntil([&] { return pair.isVisible(); });
    left->showPicture(pictures[0]);
    right->showPicture(pictures[1]);
    QCoreApplication::processEvents();
    // A compare sample covers both sides: the right canvas is painted even though the events go
    // only to the left one.
    auto paintBoth = [&] {
        left->viewport()->repaint();
        right->viewport()->repaint();
    };
    paintBoth();
    QWidget* leftPort = left->viewport();
    std::vector<double> compareZooms;
    for (int i = 0; i < 300; ++i) {
        // x stays within 100..699, as the left canvas has only about half of the 1600 pixels.
        const QPointF at(100 + (i * 37) % 600, 150 + (i * 53) % 700);
        const int dy = (i / 30) % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, leftPort->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        wheel.setTimestamp(clock += 16);
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(leftPort, &wheel);
        paintBoth();
        compareZooms.push_back(elapsedMs(t));
    }
    left->applyZoom(ZoomAction::actualSize);
    // Mirrored by hand, so both sides start the drags alike whether or not a zoom set from code
    // emits transformedByUser.
    right->mirrorFrom(*left);
    paintBoth();
    std::vector<double> compareDrags;
    // About the middle of the left canvas. The same wander as before reaches x 750 at most and so
    // stays on that side.
    pointer = QPointF(400, 500);
    {
        QMouseEvent press(QEvent::MouseButtonPress, pointer, leftPort->mapToGlobal(pointer), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(leftPort, &press);
    }
    for (int i = 0; i < 300; ++i) {
        pointer += QPointF((i / 50) % 2 == 0 ? 7 : -7, (i / 25) % 2 == 0 ? 5 : -5);
        QMouseEvent move(QEvent::MouseMove, pointer, leftPort->mapToGlobal(pointer), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(leftPort, &move);
        paintBoth();
        compareDrags.push_back(elapsedMs(t));
    }

    std::printf("reference drawImage 1600x1000: %.2f ms\n", reference);
    std::printf("placeholder shown and painted, worst of 10: %.2f ms (aim < 30)\n", placeholder);
    std::printf("decoded neighbour shown and painted, worst of 10: %.2f ms (aim < 16)\n", step);
    // The ratio sets the 99th percentile against the median reference, a slow frame against a
    // typical drawImage.
    std::printf("Ctrl+wheel zoom + paint: p50 %.2f ms, p99 %.2f ms (%.1fx the reference; aim p99 < 8)\n",
                percentile(zooms, 0.5), percentile(zooms, 0.99), percentile(zooms, 0.99) / reference);
    std::printf("drag move + paint: p50 %.2f ms, p99 %.2f ms (%.1fx the reference; aim p99 < 8)\n",
                percentile(drags, 0.5), percentile(drags, 0.99), percentile(drags, 0.99) / reference);
    std::printf("compare Ctrl+wheel zoom + both painted: p50 %.2f ms, p99 %.2f ms (%.2fx the single canvas; aim p99 < 8)\n",
                percentile(compareZooms, 0.5), percentile(compareZooms, 0.99),
                percentile(compareZooms, 0.99) / percentile(zooms, 0.99));
    std::printf("compare drag move + both painted: p50 %.2f ms, p99 %.2f ms (%.2fx the single canvas; aim p99 < 8)\n",
                percentile(compareDrags, 0.5), percentile(compareDrags, 0.99),
                percentile(compareDrags, 0.99) / percentile(drags, 0.99));
    // The aims are only printed; missing one doesn't change the exit code.
    return 0;
}
