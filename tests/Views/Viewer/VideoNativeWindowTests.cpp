// The video player as users run it: on a real X display with a window
// manager, mpv drawing through OpenGL (Mesa's software renderer) on its
// render thread into a native window of its own. Run by tests/with-display.sh.
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoFixture.h"
#include "Views/Common/Appearance.h"
#include "Views/Viewer/MpvRenderWindow.h"
#include "Views/Viewer/VideoBarReading.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const ThemeKind kThemes[] = {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop};

class NativeVideo : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through tests/with-display.sh";
        ASSERT_TRUE(VideoPlayerView::usesOpenGL());
        LumvexTheme::setActiveKind(ThemeKind::classic);
        Appearance::apply(AppearanceMode::light);
        state = std::make_unique<VideoPlaybackState>(
            [] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
        host = std::make_unique<QWidget>();
        host->resize(680, 420);
        // A sibling that must stay without a native window of its own.
        sibling = new QLabel(QStringLiteral("name"), host.get());
        sibling->setGeometry(650, 0, 30, 20);
        view = new VideoPlayerView(*state, host.get());
        // The clip's own shape: the picture reaches under the bar.
        view->setGeometry(0, 0, 640, 360);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override
    {
        if (view && view->isFullScreenShown())
            view->setFullScreenShown(false);
        delete view;
        view = nullptr;
        host.reset();
        state.reset();
        LumvexTheme::setActiveKind(ThemeKind::classic);
        Appearance::apply(AppearanceMode::light);
    }

    // Blue, 320 × 180, thirty seconds: long enough never to end here.
    QString blueClip() const
    {
        return sharedClip(QStringLiteral("blue.mp4"),
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("color=c=blue:s=320x180:r=25:d=30"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"),
                           QStringLiteral("mp4")});
    }

    MpvPlayer& player() const { return *qobject_cast<MpvPlayer*>(state->mediaPlayer()); }

    // Loads `path` and waits for frames drawn by mpv in the render window.
    bool playUntilFramesShow(const QString& path)
    {
        state->load(path);
        if (!waitUntil([&] { return state->isReady() || state->loadFailed(); }, std::chrono::seconds(20))
            || !state->isReady())
            return false;
        return waitUntil([&] { return view->renderWindow() && view->renderWindow()->framesShown() >= 3; },
                         std::chrono::seconds(20));
    }

    int framesShown() const { return view->renderWindow() ? view->renderWindow()->framesShown() : 0; }

    // What the X server shows in `area` (global coordinates): the windows
    // as they lie over one another.
    static QImage onScreen(const QRect& area)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QRect barOnScreen() const
    {
        return QRect(view->controls()->mapToGlobal(QPoint()), view->controls()->size());
    }

    // Native windows inside the host's: the picture's and whatever widgets
    // made their own.
    QList<QWindow*> windowsInside() const
    {
        QList<QWindow*> inside;
        for (QWindow* window : QGuiApplication::allWindows()) {
            for (QWindow* up = window->parent(); up; up = up->parent()) {
                if (up == host->windowHandle()) {
                    inside << window;
                    break;
                }
            }
        }
        return inside;
    }

    static bool isBlue(const QColor& c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }

    std::unique_ptr<VideoPlaybackState> state;
    std::unique_ptr<QWidget> host;
    QLabel* sibling = nullptr;
    VideoPlayerView* view = nullptr;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

std::string describe(const std::vector<std::pair<QString, double>>& readings)
{
    std::string out;
    for (const auto& [name, ratio] : readings)
        out += name.toStdString() + " " + std::to_string(ratio) + "; ";
    return out;
}

bool allRead(const std::vector<std::pair<QString, double>>& readings)
{
    for (const auto& [name, ratio] : readings) {
        const bool line = name == QStringLiteral("seek bar") || name == QStringLiteral("volume");
        if (ratio < (line ? 3.0 : TextContrast::kSmallText))
            return false;
    }
    return true;
}

} // namespace

// mpv's frames reach the screen through the render window, the one native
// window inside the host's; the controls and every other widget stay
// without one, painted with the window.
TEST_F(NativeVideo, FramesArriveAndThePictureAloneHasANativeWindow)
{
    ASSERT_TRUE(playUntilFramesShow(blueClip()));
    MpvRenderWindow* picture = view->renderWindow();
    EXPECT_TRUE(picture->hasRenderContext());
    EXPECT_TRUE(player().isRenderAttached());

    EXPECT_EQ(windowsInside(), QList<QWindow*>{picture});
    EXPECT_EQ(picture->parent(), host->windowHandle());
    for (QWidget* widget : host->findChildren<QWidget*>()) {
        if (!widget->isWindow()) {
            EXPECT_FALSE(widget->internalWinId()) << widget->metaObject()->className();
        }
    }

    // On screen: the picture in the middle, the bar below it.
    const QRect middle(view->mapToGlobal(view->rect().center()) - QPoint(4, 4), QSize(8, 8));
    EXPECT_TRUE(waitUntil([&] { return isBlue(onScreen(middle).pixelColor(4, 4)); })) << "no picture on screen";
    QImage bar;
    EXPECT_TRUE(waitUntil([&] {
        bar = onScreen(barOnScreen());
        return allRead(videoBarReadings(*view, bar));
    })) << describe(videoBarReadings(*view, bar));
    EXPECT_FALSE(isBlue(bar.pixelColor(bar.width() / 2, bar.height() / 2))) << "the picture lies over the bar";
}

// Full screen, the bar reads on screen in every theme, light and dark: its
// time and symbols at 4.5:1 on its fill, the seek bar and volume at 3:1.
TEST_F(NativeVideo, TheFullScreenBarReadsOnScreenInEveryTheme)
{
    ASSERT_TRUE(playUntilFramesShow(blueClip()));
    state->pause();
    view->setFullScreenShown(true);
    const QRect screen = host->screen()->geometry();
    ASSERT_TRUE(waitUntil([&] { return host->isFullScreen() && host->geometry() == screen; }));
    PaintCounter painted(view->controls());
    for (ThemeKind kind : kThemes) {
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString()
                                            << (mode == AppearanceMode::dark ? " dark" : " light"));
            LumvexTheme::setActiveKind(kind);
            Appearance::apply(mode);
            // A theme of the same lightness changes no palette: drawn anew.
            const int before = painted.paints;
            for (QWidget* widget : host->findChildren<QWidget*>())
                widget->update();
            ASSERT_TRUE(waitUntil([&] { return view->controls()->isVisible() && painted.paints > before; }));
            QImage bar;
            waitUntil([&] {
                bar = onScreen(barOnScreen());
                return allRead(videoBarReadings(*view, bar));
            }, std::chrono::seconds(5));
            if (qEnvironmentVariableIsSet("LUMVEX_VIDEO_BAR_PNG"))
                bar.save(qEnvironmentVariable("LUMVEX_VIDEO_BAR_PNG") + QStringLiteral("native-") + rawValue(kind)
                         + (mode == AppearanceMode::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            for (const auto& [name, ratio] : videoBarReadings(*view, bar)) {
                const bool line = name == QStringLiteral("seek bar") || name == QStringLiteral("volume");
                EXPECT_GE(ratio, line ? 3.0 : TextContrast::kSmallText) << name.toStdString();
            }
        }
    }
}

// Full screen and back, the window and the picture's window keep their native
// windows, the controls stay without one, and frames go on arriving at each
// size.
TEST_F(NativeVideo, LeavingFullScreenKeepsTheNativeWindows)
{
    ASSERT_TRUE(playUntilFramesShow(blueClip()));
    const WId window = host->winId();
    MpvRenderWindow* picture = view->renderWindow();
    const WId pictureId = picture->winId();

    view->setFullScreenShown(true);
    ASSERT_TRUE(waitUntil([&] { return host->isFullScreen(); }));
    int frames = framesShown();
    EXPECT_TRUE(waitUntil([&] { return framesShown() > frames + 2; })) << "no frames full screen";
    EXPECT_EQ(view->renderWindow(), picture);

    view->setFullScreenShown(false);
    ASSERT_TRUE(waitUntil([&] { return !host->isFullScreen(); }));
    frames = framesShown();
    EXPECT_TRUE(waitUntil([&] { return framesShown() > frames + 2; })) << "no frames after full screen";
    EXPECT_EQ(host->winId(), window);
    EXPECT_EQ(view->renderWindow(), picture);
    EXPECT_EQ(picture->winId(), pictureId);
    EXPECT_FALSE(view->controls()->internalWinId());
    EXPECT_EQ(view->window(), host.get());
}

// Showing a video keeps the window's own native window: it is never
// destroyed and made again around the player's picture.
TEST_F(NativeVideo, TheFirstVideoKeepsTheWindowsNativeWindow)
{
    const WId before = host->winId();
    QWindow* handle = host->windowHandle();
    ASSERT_TRUE(playUntilFramesShow(blueClip()));
    EXPECT_TRUE(view->surface() && view->surface()->isVisible());
    EXPECT_EQ(host->windowHandle(), handle);
    EXPECT_EQ(host->winId(), before);
}

// The picture turned before it is saved lies in the stage above the bar:
// the portrait picture fills the stage's height and stops short of the bar,
// which reads whole.
TEST_F(NativeVideo, TheTurnedPictureLiesAboveTheBar)
{
    ASSERT_TRUE(playUntilFramesShow(blueClip()));
    state->pause();
    state->applyTurns(1);
    ASSERT_TRUE(waitUntil([&] { return player().videoSize() == QSize(180, 320); }));
    ASSERT_TRUE(waitUntil(
        [&] { return view->surface()->isVisible() && view->surface()->height() == view->stageRect().height(); }));
    EXPECT_LT(view->surface()->geometry().bottom(), view->controls()->geometry().top());
    const int frames = framesShown();
    ASSERT_TRUE(waitUntil([&] { return framesShown() > frames; }));
    const QRect middle(view->mapToGlobal(view->rect().center()) - QPoint(4, 4), QSize(8, 8));
    EXPECT_TRUE(waitUntil([&] { return isBlue(onScreen(middle).pixelColor(4, 4)); })) << "no turned picture on screen";
    QImage bar;
    EXPECT_TRUE(waitUntil([&] {
        bar = onScreen(barOnScreen());
        return allRead(videoBarReadings(*view, bar)) && !isBlue(bar.pixelColor(bar.width() / 2, bar.height() / 2));
    })) << describe(videoBarReadings(*view, bar));
}
