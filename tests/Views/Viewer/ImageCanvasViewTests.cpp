#include "TestSupport.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/FocusRing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

using namespace TestSupport;

namespace {

const QColor red(220, 40, 40);
const QColor blue(40, 40, 220);
const QColor backdrop(0, 200, 0);

// Left half red, right half blue, with a one-pixel grid of black lines every
// 50 pixels (so misplaced pixels show), and its halved levels down to 500.
std::shared_ptr<const ViewerImage> picture(int width = 4000, int height = 3000)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width / 2, height), red);
    p.fillRect(QRect(width / 2, 0, width - width / 2, height), blue);
    p.setPen(Qt::black);
    for (int x = 0; x < width; x += 50)
        p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += 50)
        p.drawLine(0, y, width, y);
    p.end();
    return ViewerImage::make(ViewerImageKey{QStringLiteral("/p.jpg"), 1, 1}, image, std::nullopt, 500);
}

struct Canvas {
    ImageCanvasView view;
    QList<int> steps;

    Canvas()
    {
        view.setBackground([](QPainter& p, const QRect& r) { p.fillRect(r, backdrop); }, true);
        view.onStepImage = [this](int step) { steps << step; };
        view.resize(400, 300);
        view.show();
        QApplication::processEvents();
    }

    QImage shot() { return view.viewport()->grab().toImage(); }
    double magnification() const { return view.zoom().magnification(); }
    QPointF documentAt(QPointF p) const { return view.zoom().toDocument(p); }

    // One wheel event, a fifth of a second after the one before.
    void wheel(QPointF at, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(clock += 200);
        QApplication::sendEvent(view.viewport(), &event);
    }
    quint64 clock = 1000;
};

bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(ImageCanvasView, PaintsFromTheLevelNearestAboveTheScreen)
{
    const auto levels = picture(); // 4000, 2000, 1000, 500
    ASSERT_EQ(levels->levels().size(), 4);
    Canvas canvas;
    canvas.view.showPicture(levels);
    QApplication::processEvents();
    // Fitted: 400 / 4000 = 0.1 device pixels per pixel; the 500-pixel level
    // leaves 0.8.
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.1);
    QImage shot = canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{3, true}));
    // (Darkened a little by the grid lines averaged in.)
    EXPECT_TRUE(near(shot.pixelColor(100, 152), red, 48)) << shot.pixelColor(100, 152).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(300, 152), blue, 48));

    // Actual size: the picture itself, smoothed; four times: square pixels.
    canvas.view.applyZoom(ZoomAction::actualSize);
    canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{0, true}));
    for (int i = 0; i < 10; ++i)
        canvas.view.applyZoom(ZoomAction::zoomIn);
    EXPECT_DOUBLE_EQ(canvas.magnification(), 8);
    shot = canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{0, false}));
    // Nearest: whole eight-pixel blocks, no blended edge between them.
    for (int x = 0; x < 400; ++x)
        EXPECT_TRUE(shot.pixelColor(x, 150) == Qt::black || near(shot.pixelColor(x, 150), red, 0)
                    || near(shot.pixelColor(x, 150), blue, 0))
            << x;
}

// At Fit every picture shows, however thin: a strip narrower than a device
// pixel is drawn one pixel across, and a tiny picture is enlarged by a whole
// factor, its pixels crisp blocks.
TEST(ImageCanvasView, ThinAndTinyPicturesShowAtFit)
{
    struct Case {
        QSize size;
        // Where the picture lies in a viewport of this size.
        std::function<QRect(QSize)> expected;
    };
    // Fitted at the least magnification (0.05) a long strip overflows the
    // canvas along its length and stands centred across it.
    const auto upright = [](QSize v) { return QRect(v.width() / 2, 0, 1, v.height()); };
    const Case cases[] = {
        {QSize(1, 32767), upright},
        {QSize(3, 20000), upright},
        {QSize(20000, 3), [](QSize v) { return QRect(0, v.height() / 2, v.width(), 1); }},
        {QSize(2, 2), [](QSize v) { return QRect((v.width() - 128) / 2, (v.height() - 128) / 2, 128, 128); }},
    };
    for (const Case& raw : cases) {
        SCOPED_TRACE(std::to_string(raw.size.width()) + "x" + std::to_string(raw.size.height()));
        QImage image(raw.size, QImage::Format_RGB32);
        image.fill(red);
        if (raw.size == QSize(2, 2)) {
            image.setPixelColor(1, 0, blue);
            image.setPixelColor(0, 1, Qt::white);
            image.setPixelColor(1, 1, Qt::black);
        }
        Canvas canvas;
        canvas.view.showPicture(ViewerImage::make(ViewerImageKey{QStringLiteral("/thin.png"), 1, 1}, image, std::nullopt, 500));
        QApplication::processEvents();
        ASSERT_TRUE(canvas.view.zoom().isFitMode());
        const QImage shot = canvas.shot();
        const struct {
            QSize size;
            QRect expected;
        } c{raw.size, raw.expected(shot.size())};
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor got = shot.pixelColor(x, y);
                if (!c.expected.contains(x, y)) {
                    ASSERT_EQ(got, backdrop) << x << "," << y;
                    continue;
                }
                if (c.size != QSize(2, 2)) {
                    ASSERT_TRUE(near(got, red)) << x << "," << y << " " << got.name().toStdString();
                    continue;
                }
                // Nearest: four 64-pixel blocks of the four colours, no blend.
                const bool right = x >= c.expected.center().x() + 1, bottom = y >= c.expected.center().y() + 1;
                const QColor want = bottom ? (right ? QColor(Qt::black) : QColor(Qt::white)) : (right ? blue : red);
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }
}

TEST(ImageCanvasView, PlaceholderGivesWayToThePicture)
{
    Canvas canvas;
    const auto levels = picture();
    QImage thumbnail(40, 30, QImage::Format_RGB32);
    thumbnail.fill(red);
    QPainter(&thumbnail).fillRect(QRect(20, 0, 20, 30), blue);
    canvas.view.showPlaceholder(thumbnail, QSizeF(4000, 3000));
    EXPECT_EQ(canvas.view.phase(), ImageCanvasView::Phase::placeholder);
    QImage shot = canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{-1, true}));
    // Stretched over the picture's place.
    EXPECT_TRUE(near(shot.pixelColor(20, 150), red, 60));
    EXPECT_TRUE(near(shot.pixelColor(380, 150), blue, 60));

    // Zoomed meanwhile: the picture of that size keeps the zoom.
    canvas.view.applyZoom(ZoomAction::zoomIn);
    const double zoomed = canvas.magnification();
    canvas.view.showPicture(levels);
    EXPECT_EQ(canvas.view.phase(), ImageCanvasView::Phase::picture);
    EXPECT_DOUBLE_EQ(canvas.magnification(), zoomed);
    EXPECT_FALSE(canvas.view.zoom().isFitMode());

    // A decode of another size than expected (a RAW preview) fits anew.
    canvas.view.showPlaceholder(thumbnail, QSizeF(4000, 3000));
    canvas.view.applyZoom(ZoomAction::zoomIn);
    canvas.view.showPicture(picture(1600, 1000));
    EXPECT_TRUE(canvas.view.zoom().isFitMode());
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.25);

    // Cleared: the backdrop alone.
    canvas.view.clear();
    EXPECT_EQ(canvas.view.phase(), ImageCanvasView::Phase::empty);
    shot = canvas.shot();
    for (QPoint p : {QPoint(20, 150), QPoint(200, 150), QPoint(380, 150)})
        EXPECT_EQ(shot.pixelColor(p), backdrop);
}

// A picture decoded for the canvas stands for the full one: the same zoom
// numbers, drawn stretched over the full size; it asks for the full one only
// once drawn at more than a device pixel per pixel, and the full one keeps
// the zoom the user reached meanwhile.
TEST(ImageCanvasView, AReducedPictureStandsForTheFullOne)
{
    Canvas canvas;
    const auto full = picture();
    QImage small = full->levels()[3].scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto reduced = ViewerImage::make(full->key(), small, std::nullopt, 500, {}, QSizeF(4000, 3000));
    ASSERT_TRUE(reduced->isReduced());
    canvas.view.showPicture(reduced);
    QApplication::processEvents();
    EXPECT_EQ(canvas.view.pictureSize(), QSizeF(4000, 3000));
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.1);
    const QImage shot = canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{0, true}));
    EXPECT_TRUE(near(shot.pixelColor(100, 152), red, 60));
    EXPECT_TRUE(near(shot.pixelColor(300, 152), blue, 60));
    EXPECT_FALSE(canvas.view.needsFullPicture());

    // Past what it holds: smoothed while it stands in, and the full one asked for.
    canvas.view.applyZoom(ZoomAction::actualSize);
    canvas.shot();
    EXPECT_EQ(canvas.view.lastPaint(), (ImageCanvasView::PaintInfo{0, true}));
    EXPECT_TRUE(canvas.view.needsFullPicture());
    const double zoomed = canvas.magnification();
    const QPointF centre = canvas.documentAt(QPointF(200, 150));
    canvas.view.showPicture(full);
    EXPECT_FALSE(canvas.view.needsFullPicture());
    EXPECT_DOUBLE_EQ(canvas.magnification(), zoomed);
    EXPECT_EQ(canvas.documentAt(QPointF(200, 150)), centre);

    // Another file's reduced picture fits anew.
    const auto other = ViewerImage::make(ViewerImageKey{QStringLiteral("/q.jpg"), 1, 1}, small, std::nullopt, 500, {},
                                         QSizeF(4000, 3000));
    canvas.view.showPicture(other);
    EXPECT_TRUE(canvas.view.zoom().isFitMode());
}

TEST(ImageCanvasView, DragPansByMovingPixelsAndPaintsOnlyWhatItUncovers)
{
    Canvas canvas;
    canvas.view.showPicture(picture());
    canvas.view.applyZoom(ZoomAction::actualSize);
    QApplication::processEvents();

    QRegion painted;
    struct Recorder : QObject {
        QRegion* region;
        explicit Recorder(QRegion* r) : region(r) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                *region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } recorder(&painted);
    canvas.view.viewport()->installEventFilter(&recorder);

    QWidget* viewport = canvas.view.viewport();
    const QPointF before = canvas.documentAt(QPointF(200, 150));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(viewport, QPoint(190, 143));
    QTest::mouseMove(viewport, QPoint(180, 136));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(180, 136));
    QApplication::processEvents();
    // The picture followed the pointer.
    EXPECT_EQ(canvas.documentAt(QPointF(180, 136)), before);
    // Two moves of 10 × 7: strips along two edges, not the whole viewport.
    const QRect bounds = painted.boundingRect();
    qint64 area = 0;
    for (const QRect& r : painted)
        area += qint64(r.width()) * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 400 * 300 / 4) << bounds.width() << "x" << bounds.height();

    // What the screen shows (moved pixels and repainted strips) is what a
    // full paint draws.
    const QImage screen = canvas.view.screen()
                              ->grabWindow(canvas.view.window()->winId(), 0, 0, viewport->width(), viewport->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage full = canvas.shot().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), full.size());
    EXPECT_EQ(screen, full);
    canvas.view.viewport()->removeEventFilter(&recorder);
}

TEST(ImageCanvasView, WheelZoomsAboutThePointerPinchesAndSteps)
{
    Canvas canvas;
    canvas.view.showPicture(picture());

    // Ctrl with the wheel: the point under the pointer stays.
    const QPointF at(120, 80);
    const QPointF anchor = canvas.documentAt(at);
    canvas.wheel(at, QPoint(0, 120), {}, Qt::ControlModifier);
    EXPECT_NEAR(canvas.magnification(), 0.11, 1e-9);
    const QPointF moved = canvas.view.zoom().toViewport(anchor);
    EXPECT_LT(std::abs(moved.x() - at.x()), 0.5);
    EXPECT_LT(std::abs(moved.y() - at.y()), 0.5);

    // Pinch (the desktop's native zoom gesture).
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              canvas.view.viewport()->mapToGlobal(at), 0.5, QPointF());
    QApplication::sendEvent(canvas.view.viewport(), &pinch);
    EXPECT_NEAR(canvas.magnification(), 0.165, 1e-9);

    // The plain wheel steps: down to the next file, up to the previous.
    canvas.wheel(at, QPoint(0, -120));
    canvas.wheel(at, QPoint(0, 120));
    EXPECT_EQ(canvas.steps, (QList<int>{1, -1}));

    // A trackpad over a picture larger than the view pans instead.
    canvas.view.applyZoom(ZoomAction::actualSize);
    const QPointF offset = canvas.view.zoom().offset();
    canvas.wheel(at, QPoint(0, -30), QPoint(0, -30));
    EXPECT_EQ(canvas.view.zoom().offset(), offset + QPointF(0, 30));
    EXPECT_EQ(canvas.steps.size(), 2);
}

TEST(ImageCanvasView, DoubleClickResizeAndTheLock)
{
    Canvas canvas;
    canvas.view.showPicture(picture());
    QWidget* viewport = canvas.view.viewport();

    // Fit → actual size at the click → fit.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(canvas.magnification(), 1);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(canvas.view.zoom().isFitMode());

    // A fitted picture stays fitted as the view grows; a zoomed one keeps its zoom.
    canvas.view.resize(800, 600);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.2);
    canvas.view.applyZoom(ZoomAction::zoomIn);
    canvas.view.resize(600, 450);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.25);

    // Locked (an edit mode): gestures do nothing, requests still work.
    canvas.view.setInteractionLocked(true);
    const QPointF offset = canvas.view.zoom().offset();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    canvas.wheel(QPointF(100, 100), QPoint(0, 120), {}, Qt::ControlModifier);
    canvas.wheel(QPointF(100, 100), QPoint(0, -120));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(viewport, QPoint(50, 50));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(canvas.magnification(), 0.25);
    EXPECT_EQ(canvas.view.zoom().offset(), offset);
    EXPECT_TRUE(canvas.steps.isEmpty());
    canvas.view.applyZoom(ZoomAction::fit);
    EXPECT_TRUE(canvas.view.zoom().isFitMode());
}

// Adjust mode's frames come at the fitted picture's device size and are
// copied, not resampled: every pixel lands where it belongs, also when the
// picture is letterboxed. A turned one is still drawn, over the backdrop.
TEST(ImageCanvasView, AnUprightPreviewOfTheFittedSizeIsPaintedPixelForPixel)
{
    Canvas canvas;
    canvas.view.showPicture(picture(4000, 2000));
    const QSize fitted = canvas.view.fittedPictureSize();
    ASSERT_EQ(fitted, QSize(400, 200));
    QImage frame(fitted, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    canvas.view.setAdjustmentPreview(ImageCanvasView::AdjustmentPreview{frame, ImageAdjustments{}, true});
    QImage shot = canvas.shot().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(400, 300));
    EXPECT_EQ(shot.copy(0, 50, 400, 200), frame);
    EXPECT_EQ(shot.pixelColor(200, 10), backdrop);

    ImageAdjustments turned;
    turned.rotationQuarterTurns = 1;
    canvas.view.setAdjustmentPreview(ImageCanvasView::AdjustmentPreview{frame, turned, true});
    shot = canvas.shot().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixelColor(5, 150), backdrop);
    EXPECT_NE(shot.pixelColor(200, 150), backdrop);
}

namespace {

// A button to come from and the canvas after it, in one active window.
struct FocusHost {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("before"), &window);
    ImageCanvasView* view = new ImageCanvasView(&window);

    FocusHost()
    {
        view->setBackground([](QPainter& p, const QRect& r) { p.fillRect(r, backdrop); }, true);
        button->setGeometry(0, 0, 80, 30);
        view->setGeometry(0, 40, 400, 300);
        window.resize(400, 340);
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // The viewport's pixels along its edges and just inside the ring that
    // are the accent colour.
    struct Edges {
        int ring = 0;   // of the band's pixels on the four sides' midpoints
        int inside = 0; // of the pixels just inside it
        int light = 0;  // of those, the light line's colour
    };
    Edges edges(const QImage& shot) const
    {
        const FocusRingLook::Colors colours =
            FocusRing::colors(view, ThemeColor::color(LumvexTheme::Token::viewerBackground, view));
        const QColor accent = colours.band;
        const int w = shot.width(), h = shot.height(), ring = ImageCanvasView::focusRingWidth;
        Edges out;
        for (int i = 0; i < ring; ++i) {
            for (QPoint p : {QPoint(i, h / 2), QPoint(w - 1 - i, h / 2), QPoint(w / 2, i), QPoint(w / 2, h - 1 - i)})
                out.ring += near(shot.pixelColor(p), accent, 2);
        }
        const QColor light = colours.line;
        for (QPoint p : {QPoint(ring, h / 2), QPoint(w - 1 - ring, h / 2), QPoint(w / 2, ring), QPoint(w / 2, h - 1 - ring)}) {
            out.inside += near(shot.pixelColor(p), accent, 2);
            out.light += near(shot.pixelColor(p), light, 2);
        }
        return out;
    }
    Edges edges() const { return edges(view->viewport()->grab().toImage()); }
};

} // namespace

// Focus that came by a key draws a ring in the accent colour inside the
// viewport's edge; focus by a click or by the program draws none.
TEST(ImageCanvasView, FocusRingShowsOnlyForKeyboardFocus)
{
    struct Case {
        Qt::FocusReason reason;
        bool ring;
    };
    const Case cases[] = {
        {Qt::TabFocusReason, true},     {Qt::BacktabFocusReason, true}, {Qt::ShortcutFocusReason, true},
        {Qt::MouseFocusReason, false},  {Qt::OtherFocusReason, false},
    };
    FocusHost host;
    FocusKeys keys;
    qApp->installEventFilter(&keys);
    const auto removeKeys = qScopeGuard([&] { qApp->removeEventFilter(&keys); });
    host.view->showPicture(picture());
    ASSERT_EQ(host.edges().ring, 0);
    // The pointer was used last: focus the program moves shows no ring.
    QTest::mouseClick(host.button, Qt::LeftButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        host.button->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        host.view->setFocus(c.reason);
        QApplication::processEvents();
        ASSERT_TRUE(host.view->hasFocus());
        const FocusHost::Edges e = host.edges();
        EXPECT_EQ(e.ring, c.ring ? 4 * ImageCanvasView::focusRingWidth : 0);
        EXPECT_EQ(e.inside, 0);
        EXPECT_EQ(e.light, c.ring ? 4 : 0);
        EXPECT_EQ(host.view->showsFocusRing(), c.ring);
    }

    // The real keys and the real pointer: Tab from the button rings it, a
    // click on the picture takes the ring away, the focus leaving too.
    host.button->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(host.button, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(host.view->hasFocus());
    EXPECT_EQ(host.edges().ring, 4 * ImageCanvasView::focusRingWidth);
    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
    QApplication::processEvents();
    EXPECT_TRUE(host.view->hasFocus());
    EXPECT_EQ(host.edges().ring, 0);
    QTest::keyClick(host.view, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(host.button, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(host.edges().ring, 4 * ImageCanvasView::focusRingWidth);
    host.button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(host.edges().ring, 0);

    // Focus the program moves (Escape out of a mode) is ringed when a key
    // led to it, and not when a click did.
    QTest::keyClick(host.button, Qt::Key_Escape);
    host.view->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(host.edges().ring, 4 * ImageCanvasView::focusRingWidth);
    QTest::mouseClick(host.button, Qt::LeftButton);
    host.button->setFocus(Qt::OtherFocusReason);
    host.view->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(host.edges().ring, 0);
}

// While the ring shows, a pan moves the picture's pixels but not the ring:
// what the screen shows is what a full paint draws, ring at the edge.
TEST(ImageCanvasView, FocusRingStaysAtTheEdgeWhileThePicturePans)
{
    FocusHost host;
    host.view->showPicture(picture());
    host.view->applyZoom(ZoomAction::actualSize);
    host.view->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    host.view->horizontalScrollBar()->setValue(host.view->horizontalScrollBar()->value() + 37);
    host.view->verticalScrollBar()->setValue(host.view->verticalScrollBar()->value() - 23);
    QApplication::processEvents();

    QWidget* viewport = host.view->viewport();
    const QPoint at = viewport->mapTo(&host.window, QPoint());
    const QImage screen = host.window.screen()
                              ->grabWindow(host.window.winId(), at.x(), at.y(), viewport->width(), viewport->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage full = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), full.size());
    EXPECT_EQ(screen, full);
    const FocusHost::Edges e = host.edges(screen);
    EXPECT_EQ(e.ring, 4 * ImageCanvasView::focusRingWidth);
    EXPECT_EQ(e.inside, 0);
}
