#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/SeekBarKeys.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Editing/EditSaveRunner.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoExporter.h"
#include "Services/VideoFixture.h"
#include "Services/VideoTransform.h"
#include "Platform/MpvLibrary.h"
#include "Platform/ReadOnlyFile.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/LeftBehind.h"
#include "Gate.h"
#include "Views/Viewer/MpvSoftwareView.h"
#include "App/Viewer/ViewerTexts.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/VideoBarReading.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoSeekBar.h"
#include "Views/Viewer/ViewerKeyFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include <sys/stat.h>

#include <dlfcn.h>

using namespace TestSupport;

namespace {

// Real mpv drawing through its software renderer, without sound.
class PlayerFixture : public VideoFixture {
protected:
    // Forty seconds of a small test picture: long enough never to end here.
    QString longClip()
    {
        return sharedClip(QStringLiteral("long.mp4"),
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc=size=64x64:rate=25:duration=40"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    }

    void SetUp() override
    {
        VideoFixture::SetUp();
        if (IsSkipped())
            return;
        state = std::make_unique<VideoPlaybackState>(
            [] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
        view = std::make_unique<VideoPlayerView>(*state);
        view->resize(400, 400);
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        state.reset();
    }

    // The blue clip with its red square top left, stored turned a quarter
    // clockwise by its display matrix.
    QString turnedClip() const
    {
        return squareClip(QStringLiteral("turned.mp4"), VideoTransform::compose(std::nullopt, 320, 180, 1));
    }

    MpvPlayer& player() const { return *qobject_cast<MpvPlayer*>(state->mediaPlayer()); }

    bool loadAndWait(const QString& path)
    {
        state->load(path);
        return waitUntil([&] { return state->isReady() || state->loadFailed(); }, std::chrono::seconds(20))
               && state->isReady();
    }

    // Where the red square shows once a picture of `size` with it in
    // `corner` is drawn, or (after a while) in the last picture drawn.
    std::string cornerShown(QSize size, const std::string& corner)
    {
        MpvSoftwareView* surface = view->softwareView();
        if (!surface)
            return "no surface";
        waitUntil([&] { return player().videoSize() == size; });
        EXPECT_EQ(player().videoSize(), size);
        const QSize fitted = size.scaled(view->stageRect().size(), Qt::KeepAspectRatio);
        // A picture drawn before the new chain took effect may still show.
        waitUntil([&] { return surface->frame().size() == fitted && redCorner(surface->frame()) == corner; });
        EXPECT_EQ(surface->frame().size(), fitted);
        return redCorner(surface->frame());
    }

    static bool isRed(QRgb pixel) { return qRed(pixel) > 170 && qBlue(pixel) < 90; }

    // Where the red square is: which corner of the picture.
    static std::string redCorner(const QImage& image)
    {
        const int w = image.width(), h = image.height();
        const int dx = std::max(2, w / 12), dy = std::max(2, h / 12);
        const std::pair<const char*, QPoint> corners[] = {
            {"top-left", {dx, dy}},
            {"top-right", {w - 1 - dx, dy}},
            {"bottom-left", {dx, h - 1 - dy}},
            {"bottom-right", {w - 1 - dx, h - 1 - dy}},
        };
        QStringList red;
        for (const auto& [name, point] : corners) {
            if (isRed(image.pixel(point)))
                red << QString::fromLatin1(name);
        }
        return red.join(QLatin1Char(',')).toStdString();
    }

    std::unique_ptr<VideoPlaybackState> state;
    std::unique_ptr<VideoPlayerView> view;
};

} // namespace

TEST_F(PlayerFixture, TheRedSquareLandsWhereTheTurnsPutIt)
{
    const QString path = turnedClip();
    ASSERT_TRUE(loadAndWait(path));
    state->pause();
    // Upright by its own matrix: portrait, the corner turned to the top right.
    EXPECT_EQ(cornerShown(QSize{180, 320}, "top-right"), "top-right");

    const struct {
        int turns;
        QSize size;
        const char* corner;
    } cases[] = {
        {1, {320, 180}, "bottom-right"},
        {2, {180, 320}, "bottom-left"},
        {3, {320, 180}, "top-left"},
        {0, {180, 320}, "top-right"},
    };
    for (const auto& c : cases) {
        state->applyTurns(c.turns);
        EXPECT_EQ(state->quarterTurns(), c.turns);
        EXPECT_EQ(cornerShown(c.size, c.corner), c.corner) << c.turns;
    }
}

// The picture lies above the control bar whatever its turn: a clip turned by
// its own matrix, each turn previewed, and a poster of an upright clip; in
// the window and full screen.
TEST_F(PlayerFixture, ThePictureStaysAboveTheControlBarForEveryTurn)
{
    QWidget host;
    host.resize(640, 420);
    view->setParent(&host);
    view->setGeometry(0, 0, 640, 400);
    host.show();
    ASSERT_TRUE(loadAndWait(turnedClip()));
    state->pause();
    for (const bool fullScreen : {false, true}) {
        view->setFullScreenShown(fullScreen);
        ASSERT_TRUE(waitUntilQuiet([] { return true; }));
        ASSERT_EQ(view->isFullScreenShown(), fullScreen);
        for (const int turns : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << turns * 90 << " degrees" << (fullScreen ? ", full screen" : ""));
            state->applyTurns(turns);
            const QSize size = turns % 2 ? QSize(320, 180) : QSize(180, 320);
            ASSERT_TRUE(waitUntil([&] { return player().videoSize() == size && view->softwareView()->isVisible(); }));
            ASSERT_TRUE(waitUntilQuiet([] { return true; }));
            const QRect picture = view->softwareView()->geometry();
            EXPECT_EQ(view->pictureRect(), picture);
            EXPECT_TRUE(view->stageRect().contains(picture));
            EXPECT_LT(picture.bottom(), view->controls()->geometry().top());
            EXPECT_TRUE(picture.width() == view->stageRect().width() || picture.height() == view->stageRect().height());
        }
    }
    view->setFullScreenShown(false);
    ASSERT_TRUE(waitUntilQuiet([] { return true; }));

    // An upright 1080 × 1920 clip's first frame standing in for it.
    VideoPlaybackState idle([] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
    VideoPlayerView posterOnly(idle);
    posterOnly.resize(640, 400);
    QImage upright(54, 96, QImage::Format_RGB32);
    upright.fill(Qt::red);
    posterOnly.setPosterHint(QStringLiteral("/clips/upright.mp4"), upright);
    const QRect picture = posterOnly.pictureRect();
    EXPECT_EQ(picture.height(), posterOnly.stageRect().height());
    EXPECT_LT(picture.bottom(), posterOnly.controls()->geometry().top());
    const QImage shot = posterOnly.grab().toImage();
    EXPECT_EQ(shot.pixelColor(picture.center()), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(QPoint(picture.center().x(), posterOnly.controls()->geometry().bottom() + 4)),
              QColor(Qt::red))
        << "the picture reaches under the bar";
    view->setParent(nullptr);
}

// Until its first frame is read (a slow or dead mount), a clip's stage
// shows in the viewer's colour with the file's name on it.
TEST_F(PlayerFixture, WithoutItsFirstFrameTheStageNamesTheClip)
{
    VideoPlaybackState idle([] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
    VideoPlayerView named(idle);
    named.resize(400, 300);
    named.setPosterHint(QStringLiteral("/nowhere/holiday.mp4"), QImage());
    ASSERT_EQ(named.posterPath(), QStringLiteral("/nowhere/holiday.mp4"));
    ASSERT_TRUE(named.poster().isNull());
    const QImage shot = named.grab().toImage();
    const QRect stage = named.stageRect();
    const QColor ground = ThemeColor::color(LumvexTheme::Token::viewerBackground, &named);
    EXPECT_EQ(shot.pixelColor(stage.topLeft() + QPoint(2, 2)), ground);
    int inked = 0;
    for (int x = stage.left(); x <= stage.right(); ++x)
        inked += shot.pixelColor(x, stage.center().y()) != ground ? 1 : 0;
    EXPECT_GT(inked, 10) << "no name across the stage";
}

TEST_F(PlayerFixture, AMirroringMatrixStaysMirroredWhenTurned)
{
    // Left to right: x' = 320 − x.
    const DisplayMatrix mirror{-65536, 0, 0, 0, 65536, 0, 320 * 65536, 0, 1 << 30};
    ASSERT_TRUE(loadAndWait(squareClip(QStringLiteral("mirrored.mp4"), mirror)));
    state->pause();
    EXPECT_EQ(cornerShown(QSize{320, 180}, "top-right"), "top-right");
    state->applyTurns(1);
    EXPECT_EQ(cornerShown(QSize{180, 320}, "bottom-right"), "bottom-right");
}

TEST_F(PlayerFixture, ATurnDuringLoadingShowsOnceFromTheFirstPicture)
{
    const QString path = turnedClip();
    state->load(path);
    state->applyTurns(1);
    ASSERT_TRUE(waitUntil([&] { return state->isReady() || state->loadFailed(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(state->isReady());
    state->pause();
    EXPECT_EQ(state->quarterTurns(), 1);
    EXPECT_EQ(player().turns(), 1);
    EXPECT_EQ(cornerShown(QSize{320, 180}, "bottom-right"), "bottom-right");
}

TEST_F(PlayerFixture, TheSameFileKeepsPositionRateAndTurnsAndTheEndPlaysFromTheStart)
{
    const QString path = lumaClip();
    ASSERT_TRUE(loadAndWait(path));
    state->pause();
    player().seek(1.0);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - 1.0) < 0.05; }));
    state->setRate(1.5f);
    state->applyTurns(1);
    ASSERT_TRUE(waitUntil([&] { return player().videoSize() == QSize(64, 64); }));

    state->load(path);
    EXPECT_TRUE(state->isReady());
    EXPECT_NEAR(player().position(), 1.0, 0.05);
    EXPECT_DOUBLE_EQ(player().speed(), 1.5);
    EXPECT_EQ(state->quarterTurns(), 1);

    // Stopped on the last frame, play starts from the beginning.
    player().seek(player().duration() - 0.3);
    player().play();
    ASSERT_TRUE(waitUntil([&] { return player().isAtEnd() && player().isPaused(); }));
    state->togglePlayPause();
    EXPECT_FALSE(player().isPaused());
    EXPECT_LT(player().position(), 0.5);
}

// To a screen reader the progress line is a slider whose value is the
// playhead, which it can set; the keyboard reaches it with Tab and moves it
// with the arrows; the mute button says what a press does now.
TEST_F(PlayerFixture, TheSeekBarIsASliderAndTheMuteButtonFollowsItsState)
{
    ASSERT_TRUE(loadAndWait(lumaClip()));
    state->pause();
    VideoSeekBar* bar = view->seekBar();
    QAccessibleInterface* slider = AccessibilityTest::of(bar);
    ASSERT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(AccessibilityTest::name(slider), QStringLiteral("播放进度"));
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_TRUE(value);
    // The whole seconds the time shows, as the time label truncates them.
    EXPECT_EQ(value->maximumValue().toDouble(), std::floor(player().duration()));
    value->setCurrentValue(1.0);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - 1.0) < 0.05; }));
    EXPECT_EQ(value->currentValue().toDouble(), std::floor(player().position()));
    EXPECT_TRUE(slider->text(QAccessible::Value).startsWith(QStringLiteral("0:01 / ")))
        << slider->text(QAccessible::Value).toStdString();
    EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(bar, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([&] { return player().position() < 0.05; }));

    QToolButton* mute = nullptr;
    for (QToolButton* b : view->controls()->findChildren<QToolButton*>()) {
        if (b->accessibleName() == QStringLiteral("静音"))
            mute = b;
    }
    ASSERT_TRUE(mute);
    mute->click();
    ASSERT_TRUE(waitUntil([&] { return player().isMuted(); }));
    EXPECT_TRUE(waitUntil([&] { return mute->accessibleName() == QStringLiteral("取消静音"); }));
    for (QToolButton* b : view->controls()->findChildren<QToolButton*>())
        EXPECT_FALSE(AccessibilityTest::name(AccessibilityTest::of(b)).isEmpty());
}

TEST_F(PlayerFixture, FilesThatAreNoPlayableVideoFailWithoutBlocking)
{
    writeFile(file(QStringLiteral("text.mp4")), "#EXTM3U\nhttp://example.invalid/a.mp4\n/etc/passwd\n");
    ASSERT_EQ(::mkfifo(file(QStringLiteral("fifo.mp4")).toLocal8Bit().constData(), 0600), 0);
    for (const QString& name : {QStringLiteral("text.mp4"), QStringLiteral("fifo.mp4"), QStringLiteral("gone.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        // No writer ever opens the FIFO: a load that waited for one would
        // never fail.
        state->load(file(name));
        ASSERT_TRUE(waitUntil([&] { return state->loadFailed(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(state->hasPlayer());
    }
    // A playable file afterwards plays.
    EXPECT_TRUE(loadAndWait(lumaClip()));
}

// Without its library the player plays nothing, says why and leaves the
// view without a picture; the file is never handed to anything.
TEST_F(PlayerFixture, AMissingPlayerLibraryFailsEveryVideoWithItsReason)
{
    VideoPlaybackState missing([] {
        MpvPlayer::Options options;
        options.silent = true;
        options.library = "libmpv-absent.so.2";
        return std::make_unique<MpvPlayer>(options);
    });
    VideoPlayerView shown(missing);
    shown.resize(400, 400);
    shown.show();
    EXPECT_TRUE(missing.unavailableReason().isEmpty());
    for (const QString& clip : {lumaClip(), turnedClip()}) {
        missing.load(clip);
        ASSERT_TRUE(waitUntil([&] { return missing.loadFailed(); }, std::chrono::seconds(5)));
        EXPECT_FALSE(missing.hasPlayer());
        EXPECT_FALSE(missing.isReady());
        EXPECT_TRUE(missing.unavailableReason().contains(QStringLiteral("libmpv-absent.so.2")))
            << missing.unavailableReason().toStdString();
        missing.togglePlayPause();
        EXPECT_FALSE(missing.beginTrimming([](auto) {}));
    }
    auto* player = qobject_cast<MpvPlayer*>(missing.mediaPlayer());
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->isValid());
    EXPECT_EQ(player->library(), nullptr);
    if (MpvSoftwareView* surface = shown.softwareView()) {
        EXPECT_FALSE(surface->hasRenderContext());
    }
    // The player the application makes still plays.
    EXPECT_TRUE(loadAndWait(lumaClip()));
    EXPECT_TRUE(state->unavailableReason().isEmpty());
}

// A library folder mended while Lumvex runs: the player's library is at
// first a file that is no library, and the video fails naming it; put right
// (the real library moved into its place), the next video plays, in the
// same viewer, with a new player, without a restart.
TEST_F(PlayerFixture, AMendedLibraryFolderPlaysAtTheNextVideo)
{
    const MpvLibrary* installed = MpvLibrary::load();
    ASSERT_TRUE(installed);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(installed->create), &where), 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString library = folder.filePath(QStringLiteral("libmpv.so.2"));
    {
        QFile broken(library);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    VideoPlaybackState mended([library] {
        MpvPlayer::Options options;
        options.silent = true;
        options.library = QFile::encodeName(library);
        return std::make_unique<MpvPlayer>(options);
    });
    VideoPlayerView shown(mended);
    shown.resize(400, 400);
    shown.show();
    mended.load(lumaClip());
    ASSERT_TRUE(waitUntil([&] { return mended.loadFailed(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(mended.unavailableReason().contains(library)) << mended.unavailableReason().toStdString();
    const QString staged = folder.filePath(QStringLiteral("staged"));
    ASSERT_TRUE(QFile::link(QFile::decodeName(where.dli_fname), staged));
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(library).constData()), 0);
    mended.load(turnedClip());
    ASSERT_TRUE(waitUntil([&] { return mended.isReady() || mended.loadFailed(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(mended.isReady()) << mended.unavailableReason().toStdString();
    EXPECT_TRUE(mended.unavailableReason().isEmpty());
    auto* player = qobject_cast<MpvPlayer*>(mended.mediaPlayer());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isValid());
}

TEST_F(PlayerFixture, TransportStreamsQuickTimeAndSoundAlonePlayFromZero)
{
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mp4"),
         file(QStringLiteral("sound.mp4"))});
    run({QStringLiteral("-i"), lumaClip(), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
         QStringLiteral("mov"), file(QStringLiteral("luma.mov"))});
    const struct {
        QString path;
        QSize picture;
    } cases[] = {
        {lumaTransportStream(), {64, 64}},
        {file(QStringLiteral("luma.mov")), {64, 64}},
        {file(QStringLiteral("sound.mp4")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(loadAndWait(c.path));
        EXPECT_TRUE(state->hasPlayer());
        // The transport stream's clock starts at 1.4 s; the player's at 0.
        EXPECT_LT(player().position(), 1.0);
        EXPECT_TRUE(waitUntil([&] { return player().videoSize() == c.picture; }));
    }
}

TEST_F(PlayerFixture, TrimmingKeysMoveTheActiveEndAndTheWheelStepsFilesOnlyOutsideIt)
{
    const QString path = lumaClip();
    ASSERT_TRUE(loadAndWait(path));
    QList<int> steps;
    view->onStepImage = [&](int step) { steps << step; };
    ulong clock = 1000;
    auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, notches * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(clock += 1000);
        QApplication::sendEvent(view.get(), &event);
    };
    wheel(-1);
    EXPECT_EQ(steps, QList<int>{1});

    std::optional<VideoPlaybackState::TimeRange> trimmed;
    ASSERT_TRUE(state->beginTrimming([&](auto range) { trimmed = range; }));
    EXPECT_TRUE(waitUntil([&] { return view->trimButton()->isVisible() && view->hasFocus(); }));
    const double frame = player().frameDuration();
    EXPECT_NEAR(frame, 0.04, 1e-6);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_NEAR(state->trimRange().start, 3 * frame, 1e-6);
    // The wheel moves the range's end now, not the file.
    state->setActiveTrimHandle(VideoPlaybackState::TrimHandle::end);
    wheel(1);
    EXPECT_EQ(steps, QList<int>{1});
    EXPECT_NEAR(state->trimRange().end, player().duration() - frame, 1e-6);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(trimmed);
    EXPECT_NEAR(trimmed->start, 3 * frame, 1e-6);
    EXPECT_NEAR(trimmed->end, player().duration() - frame, 1e-6);
    EXPECT_FALSE(state->isTrimming());

    trimmed.reset();
    ASSERT_TRUE(state->beginTrimming([&](auto range) { trimmed = range ? range : VideoPlaybackState::TimeRange{-1, -1}; }));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->start, -1);
}

// Quitting cancels the edit-save runner and waits: an export cut short
// leaves neither its temporary nor a file under a real name (one that ended
// first has its whole copy under the final name).
TEST_F(PlayerFixture, QuittingDuringAnExportLeavesNoTemporary)
{
    const QString clip = longClip();
    const QByteArray bytes = readFile(clip);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    auto progress = std::make_shared<std::atomic<double>>(0.0);
    auto runner = std::make_unique<EditSaveRunner>();
    runner->run(
        [clip, progress](const CancellationToken& token) {
            return VideoExporter::exportVideo(clip, std::nullopt, 1, QStringLiteral("-旋转"), *progress, token);
        },
        {});
    while (progress->load() < 0.2)
        std::this_thread::yield();
    runner->shutdown();
    QStringList added = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : before)
        added.removeAll(name);
    EXPECT_TRUE(added.isEmpty() || added == QStringList{QStringLiteral("long-旋转.mp4")}) << added.join(' ').toStdString();
    if (!added.isEmpty()) {
        // Whole: it plays to its end.
        ASSERT_TRUE(loadAndWait(file(added.first())));
        EXPECT_NEAR(player().duration(), 40, 0.1);
    }
    EXPECT_EQ(readFile(clip), bytes);
}

// The render context goes before the player's handle, whichever of the two
// owners goes first.
TEST_F(PlayerFixture, ThePictureLetsGoOfThePlayerWhicheverGoesFirst)
{
    ASSERT_TRUE(loadAndWait(lumaClip()));
    MpvSoftwareView* surface = view->softwareView();
    ASSERT_TRUE(surface && surface->hasRenderContext());
    EXPECT_TRUE(player().isRenderAttached());
    QPointer<MpvSoftwareView> watched(surface);
    state.reset();
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->hasRenderContext());
    view.reset();
}

// Full screen carries the very surface along: a new one would cut the
// player's video output while it plays.
TEST_F(PlayerFixture, FullScreenKeepsTheSurfaceAndItsPicture)
{
    QWidget host;
    host.resize(500, 400);
    view->setParent(&host);
    view->setGeometry(0, 0, 400, 300);
    host.show();
    ASSERT_TRUE(loadAndWait(lumaClip()));
    MpvSoftwareView* surface = view->softwareView();
    ASSERT_TRUE(surface && surface->hasRenderContext());
    ASSERT_TRUE(waitUntil([&] { return !surface->frame().isNull(); }));
    const QSize before = surface->frame().size();

    view->setFullScreenShown(true);
    ASSERT_TRUE(view->isFullScreenShown());
    EXPECT_EQ(view->softwareView(), surface);
    EXPECT_TRUE(surface->hasRenderContext());
    EXPECT_TRUE(player().isRenderAttached());
    EXPECT_TRUE(waitUntil([&] { return surface->frame().size() != before; }))
        << "the picture is drawn again at the screen's size";

    view->setFullScreenShown(false);
    EXPECT_EQ(view->window(), &host);
    EXPECT_EQ(view->softwareView(), surface);
    EXPECT_TRUE(player().isRenderAttached());
    view->setParent(nullptr);
}

namespace {

// Counts the tries to open `absent` and holds the opening of `held`, on
// whatever thread opens it, until the test releases it (the hook is taken
// away at the end).
struct HeldLibraryOpen {
    QSemaphore release;
    std::atomic<QThread*> openedOn{nullptr};
    std::atomic_int absentOpens{0};

    HeldLibraryOpen(const QByteArray& held, const QByteArray& absent)
    {
        MpvLibrary::setBeforeOpenHook([this, held, absent](const QByteArray& name) {
            if (name == absent) {
                ++absentOpens;
                return;
            }
            if (name != held)
                return;
            openedOn = QThread::currentThread();
            release.tryAcquire(1, 30000);
        });
    }
    ~HeldLibraryOpen() { MpvLibrary::setBeforeOpenHook({}); }
    HeldLibraryOpen(const HeldLibraryOpen&) = delete;
    HeldLibraryOpen& operator=(const HeldLibraryOpen&) = delete;
};

} // namespace

// The player's library opens on a thread of its own: while it loads, the
// interface thread goes on turning and the viewer shows the file's first
// frame; a library that fails is tried once and its reason kept.
TEST_F(PlayerFixture, ThePlayersLibraryLoadsOffTheInterfaceThreadAndAFailureIsKept)
{
    // The installed library under its full path: a name of its own, so
    // this process opens it afresh.
    const MpvLibrary* installed = MpvLibrary::load();
    ASSERT_TRUE(installed);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(installed->create), &where), 0);
    const QByteArray fullPath(where.dli_fname);
    ASSERT_TRUE(fullPath.startsWith('/')) << fullPath.toStdString();

    HeldLibraryOpen opening(fullPath, "libmpv-absent.so.2");
    auto& [release, openedOn, absentOpens] = opening;

    const QString clip = squareClip(QStringLiteral("upright.mp4"), VideoTransform::compose(std::nullopt, 320, 180, 0));
    VideoPlaybackState held([fullPath] {
        MpvPlayer::Options options;
        options.silent = true;
        options.library = fullPath;
        return std::make_unique<MpvPlayer>(options);
    });
    VideoPlayerView shown(held);
    shown.resize(400, 400);
    shown.show();
    held.load(clip);
    ASSERT_TRUE(waitUntil([&] { return openedOn.load() != nullptr; }));
    EXPECT_NE(openedOn.load(), QThread::currentThread());
    auto* player = qobject_cast<MpvPlayer*>(held.mediaPlayer());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isStarting());
    EXPECT_FALSE(held.isReady());
    // The first frame stands in: blue in the middle, not an empty view.
    EXPECT_TRUE(waitUntil([&] {
        const QImage grabbed = shown.grab().toImage();
        const QColor middle = grabbed.pixelColor(grabbed.rect().center());
        return middle.blue() > 150 && middle.red() < 90;
    })) << "no first frame while the player starts";
    release.release();
    ASSERT_TRUE(waitUntil([&] { return held.isReady() || held.loadFailed(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(held.isReady());
    EXPECT_TRUE(player->isValid());

    // Two players without their library: one attempt, the same reason twice.
    QStringList reasons;
    for (int i = 0; i < 2; ++i) {
        VideoPlaybackState missing([] {
            MpvPlayer::Options options;
            options.silent = true;
            options.library = "libmpv-absent.so.2";
            return std::make_unique<MpvPlayer>(options);
        });
        missing.load(clip);
        ASSERT_TRUE(waitUntil([&] { return missing.loadFailed(); }, std::chrono::seconds(10)));
        reasons << missing.unavailableReason();
    }
    MpvLibrary::setBeforeOpenHook({});
    EXPECT_LE(absentOpens.load(), 1);
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_EQ(reasons[0], reasons[1]);
    EXPECT_TRUE(reasons[0].contains(QStringLiteral("libmpv-absent.so.2"))) << reasons[0].toStdString();
    QString error;
    EXPECT_EQ(MpvLibrary::load("libmpv-absent.so.2", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("libmpv-absent.so.2"))) << error.toStdString();
}

namespace {

// The open of one file waits on a gate, as an open on a mount that went
// away waits in the kernel.
Gate* s_deadMount = nullptr;
std::atomic_bool s_inDeadOpen{false};

void openOnDeadMount(const QString& path)
{
    if (!path.endsWith(QStringLiteral("/gone-share.mp4")) || !s_deadMount)
        return;
    s_inDeadOpen = true;
    s_deadMount->pass();
    s_inDeadOpen = false;
}

} // namespace

// Closing a player never waits on what it cannot stop: neither a read of a
// clip whose mount went away (the open never returns) nor its own start,
// held in the opening of its library. Each is left to its thread, which
// ends unwatched once let go, freeing the handle made meanwhile.
TEST_F(PlayerFixture, ClosingAPlayerWaitsNeitherForAStuckReadNorForItsStart)
{
    {
        SCOPED_TRACE("a stuck read");
        const QString clip = file(QStringLiteral("gone-share.mp4"));
        ASSERT_TRUE(QFile::copy(lumaClip(), clip));
        Gate mount(std::chrono::seconds(60));
        s_deadMount = &mount;
        ReadOnlyFile::setOpenHook(openOnDeadMount);
        auto stuck = std::make_unique<VideoPlaybackState>(
            [] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); });
        stuck->load(clip);
        ASSERT_TRUE(waitUntil([] { return s_inDeadOpen.load(); }));
        stuck.reset();
        // A closing that waited would have seen the gate give way.
        EXPECT_TRUE(s_inDeadOpen.load());
        EXPECT_FALSE(mount.gaveWay());
        mount.open();
        ASSERT_TRUE(waitUntil([] { return !s_inDeadOpen.load() && DetachedCall::stuck() == 0; }));
        ReadOnlyFile::setOpenHook(nullptr);
        s_deadMount = nullptr;
    }
    {
        SCOPED_TRACE("a start held in the library's opening");
        // The installed library under a name of its own, so this process
        // opens it afresh.
        const MpvLibrary* installed = MpvLibrary::load();
        ASSERT_TRUE(installed);
        Dl_info where{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(installed->create), &where), 0);
        const QString alias = file(QStringLiteral("libmpv-alias.so.2"));
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(where.dli_fname), alias));
        HeldLibraryOpen opening(QFile::encodeName(alias), "libmpv-absent.so.2");
        auto starting = std::make_unique<VideoPlaybackState>([alias] {
            MpvPlayer::Options options;
            options.silent = true;
            options.library = QFile::encodeName(alias);
            return std::make_unique<MpvPlayer>(options);
        });
        starting->load(lumaClip());
        ASSERT_TRUE(waitUntil([&] { return opening.openedOn.load() != nullptr; }));
        starting.reset();
        // Still held: a closing that waited for the start would find it done.
        EXPECT_GE(LeftBehind::count(), 1);
        opening.release.release();
        ASSERT_TRUE(waitUntil([] { return LeftBehind::count() == 0; }));
    }
    // The application's player still plays.
    EXPECT_TRUE(loadAndWait(lumaClip()));
}

// Opened ahead (once the window has painted), the library loads on the
// players' start thread while the interface thread goes on; the first player
// then starts with it, and a library that cannot be opened ahead is not tried
// again by the players, which give its reason.
TEST_F(PlayerFixture, ThePlayersLibraryOpensAheadOffTheInterfaceThread)
{
    const MpvLibrary* installed = MpvLibrary::load();
    ASSERT_TRUE(installed);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(installed->create), &where), 0);
    // The installed file under a name of its own (a doubled slash), so this
    // process opens it afresh.
    QByteArray ahead(where.dli_fname);
    ASSERT_TRUE(ahead.startsWith('/')) << ahead.toStdString();
    ahead.insert(ahead.lastIndexOf('/'), '/');
    const QByteArray absent = "libmpv-never-there.so.2";

    HeldLibraryOpen opening(ahead, absent);
    auto& [release, openedOn, absentOpens] = opening;
    const auto makeState = [](const QByteArray& library) {
        return std::make_unique<VideoPlaybackState>([library] {
            MpvPlayer::Options options;
            options.silent = true;
            options.library = library;
            return std::make_unique<MpvPlayer>(options);
        });
    };

    // Returns while the library is still held in its opening.
    MpvPlayer::loadLibraryAhead(ahead);
    ASSERT_TRUE(waitUntil([&] { return openedOn.load() != nullptr; }));
    EXPECT_NE(openedOn.load(), QThread::currentThread());
    const QString clip = squareClip(QStringLiteral("upright.mp4"), VideoTransform::compose(std::nullopt, 320, 180, 0));
    const auto first = makeState(ahead);
    VideoPlayerView shown(*first);
    shown.resize(400, 400);
    shown.show();
    first->load(clip);
    auto* player = qobject_cast<MpvPlayer*>(first->mediaPlayer());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isStarting());
    release.release();
    ASSERT_TRUE(waitUntil([&] { return first->isReady() || first->loadFailed(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(first->isReady());
    EXPECT_EQ(player->library(), MpvLibrary::load(ahead));

    MpvPlayer::loadLibraryAhead(absent);
    const auto missing = makeState(absent);
    missing->load(clip);
    ASSERT_TRUE(waitUntil([&] { return missing->loadFailed(); }, std::chrono::seconds(10)));
    MpvLibrary::setBeforeOpenHook({});
    EXPECT_EQ(absentOpens.load(), 1);
    EXPECT_TRUE(missing->unavailableReason().contains(QString::fromLatin1(absent)))
        << missing->unavailableReason().toStdString();
}

// Showing a video keeps the window's own native window: it is never
// destroyed and made again around the player's surface.
TEST_F(PlayerFixture, TheFirstVideoKeepsTheWindowsNativeWindow)
{
    QWidget host;
    host.resize(500, 400);
    view->setParent(&host);
    view->setGeometry(0, 0, 400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const WId before = host.winId();
    QWindow* handle = host.windowHandle();
    ASSERT_TRUE(loadAndWait(lumaClip()));
    ASSERT_TRUE(waitUntil([&] { return view->surface() && view->surface()->isVisible(); }));
    EXPECT_EQ(host.windowHandle(), handle);
    EXPECT_EQ(host.winId(), before);
    view->setParent(nullptr);
}

// Full screen, the bar keeps the theme's own colours over the black cover:
// in every theme, light and dark, the time and every symbol read at 4.5:1
// on it, the seek bar and the volume at 3:1.
TEST_F(PlayerFixture, TheFullScreenBarReadsInEveryThemeLightAndDark)
{
    QWidget host;
    host.resize(640, 400);
    view->setParent(&host);
    view->setGeometry(0, 0, 640, 360);
    host.show();
    ASSERT_TRUE(loadAndWait(lumaClip()));
    state->pause();
    ASSERT_TRUE(waitUntil([&] { return player().duration() > 0; }));
    view->setFullScreenShown(true);
    ASSERT_TRUE(view->isFullScreenShown());
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString()
                                            << (mode == AppearanceMode::dark ? " dark" : " light"));
            LumvexTheme::setActiveKind(kind);
            Appearance::apply(mode);
            // The new palette reaches the widgets through events.
            ASSERT_TRUE(waitUntil([&] {
                return view->controls()->isVisible()
                       && view->controls()->palette().color(QPalette::WindowText)
                              == QApplication::palette().color(QPalette::WindowText);
            }));
            const QRect bar(view->controls()->mapTo(&host, QPoint()), view->controls()->size());
            const QImage picture = host.grab(bar).toImage();
            if (qEnvironmentVariableIsSet("LUMVEX_VIDEO_BAR_PNG"))
                picture.save(qEnvironmentVariable("LUMVEX_VIDEO_BAR_PNG") + rawValue(kind)
                             + (mode == AppearanceMode::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            for (const auto& [name, ratio] : videoBarReadings(*view, picture)) {
                const bool line = name == QStringLiteral("seek bar") || name == QStringLiteral("volume");
                EXPECT_GE(ratio, line ? 3.0 : TextContrast::kSmallText) << name.toStdString();
            }
        }
    }
    view->setFullScreenShown(false);
    LumvexTheme::setActiveKind(ThemeKind::classic);
    Appearance::apply(AppearanceMode::light);
    view->setParent(nullptr);
}

// Full screen while playing, the bar steps aside after a while; moving the
// pointer or pressing any key brings it back, and it steps aside again.
TEST_F(PlayerFixture, TheFullScreenBarComesBackOnPointerMotionAndAnyKey)
{
    const QString clip = longClip();
    QWidget host;
    host.resize(640, 400);
    view->setParent(&host);
    view->setGeometry(0, 0, 640, 360);
    host.show();
    ASSERT_TRUE(loadAndWait(clip));
    ASSERT_TRUE(waitUntil([&] { return !player().isPaused(); }));
    view->setFullScreenShown(true);
    QWidget* cover = view->parentWidget();
    ASSERT_TRUE(cover && cover != &host);
    const auto hidden = [&] { return waitUntil([&] { return !view->controls()->isVisible(); }, std::chrono::seconds(20)); };
    ASSERT_TRUE(hidden()) << "the bar stays while playing";

    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"a letter on the cover", [&] { QTest::keyClick(cover, Qt::Key_A); }},
        {"an arrow on the cover", [&] { QTest::keyClick(cover, Qt::Key_Left); }},
        {"a key on a control", [&] { QTest::keyClick(view->fullScreenButton(), Qt::Key_Shift); }},
        {"the pointer moving", [&] {
             QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(view.get(), &move);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(view->controls()->isVisible());
        EXPECT_TRUE(hidden()) << "the bar stays once shown";
    }
    view->setFullScreenShown(false);
    view->setParent(nullptr);
}

// Playing in the window, the controls step aside; a key brings them back
// before it acts, so Tab from the window's other controls reaches them.
TEST_F(PlayerFixture, TabReachesTheControlsWhileTheyAreAsideDuringPlay)
{
    const QString clip = longClip();
    QWidget host;
    host.resize(640, 420);
    view->setParent(&host);
    view->setGeometry(0, 0, 640, 360);
    // A control of the window outside the player, last in the Tab chain.
    QPushButton other(QStringLiteral("other"), &host);
    other.setGeometry(0, 380, 80, 30);
    host.show();
    QApplication::setActiveWindow(&host);
    other.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(loadAndWait(clip));
    ASSERT_TRUE(waitUntil([&] { return !player().isPaused(); }));
    ASSERT_TRUE(waitUntil([&] { return !view->controls()->isVisible(); }, std::chrono::seconds(20)))
        << "the bar stays while playing";
    ASSERT_EQ(QApplication::focusWidget(), &other);
    QTest::keyClick(&other, Qt::Key_Tab);
    EXPECT_TRUE(view->controls()->isVisible());
    EXPECT_TRUE(view->controls()->isAncestorOf(QApplication::focusWidget()))
        << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    view->setParent(nullptr);
}

// While the player starts, the picture at hand (the grid's thumbnail) shows
// from the first moment, then the file's own first frame, and the time
// reads the file's length before the player knows it.
TEST_F(PlayerFixture, AVideoShowsItsPosterAndLengthBeforeThePlayerStarts)
{
    const MpvLibrary* installed = MpvLibrary::load();
    ASSERT_TRUE(installed);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(installed->create), &where), 0);
    // Under a name of its own (a doubled slash), held in its opening.
    QByteArray held(where.dli_fname);
    ASSERT_TRUE(held.startsWith('/')) << held.toStdString();
    held.insert(held.lastIndexOf('/'), "//");
    HeldLibraryOpen opening(held, "libmpv-absent.so.2");

    const QString clip = longClip();
    VideoPlaybackState starting([held] {
        MpvPlayer::Options options;
        options.silent = true;
        options.library = held;
        return std::make_unique<MpvPlayer>(options);
    });
    VideoPlayerView shown(starting);
    shown.resize(400, 400);
    shown.show();
    QImage thumbnail(32, 18, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    shown.setPosterHint(clip, thumbnail);
    starting.load(clip);
    const QImage first = shown.grab().toImage();
    EXPECT_EQ(first.pixelColor(first.rect().center()), QColor(Qt::red)) << "no poster at once";

    EXPECT_TRUE(waitUntil([&] { return shown.poster().size() == QSize(64, 64); })) << "the first frame never came";
    EXPECT_TRUE(waitUntil([&] { return shown.timeText() == QStringLiteral("0:00 / 0:40"); }))
        << shown.timeText().toStdString();
    auto* player = qobject_cast<MpvPlayer*>(starting.mediaPlayer());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isStarting());
    opening.release.release();
    ASSERT_TRUE(waitUntil([&] { return starting.isReady() || starting.loadFailed(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(starting.isReady());
}

// The focused seek bar's page keys go as a slider's do, Page Up forward, by
// a page; they are its own, so the viewer around it never steps to another
// file.
TEST_F(PlayerFixture, TheSeekBarsPageKeysMoveItByAPageAndStayWithIt)
{
    ASSERT_TRUE(loadAndWait(lumaClip()));
    state->pause();
    VideoSeekBar* bar = view->seekBar();
    const double length = player().duration();
    const double page = SeekBarKeys::pageStep(length);
    ASSERT_GT(length, 1.0);
    const double middle = length / 2;
    const struct {
        const char* name;
        double from;
        Qt::Key key;
        double to;
    } cases[] = {
        {"PageUp: a page on", middle, Qt::Key_PageUp, std::min(length, middle + page)},
        {"PageDown: a page back", middle, Qt::Key_PageDown, std::max(0.0, middle - page)},
        {"PageDown near the start: the start", 0.1, Qt::Key_PageDown, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->seekTo(c.from);
        ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - c.from) < 0.05; }));
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        EXPECT_TRUE(ViewerKeyFilter::focusedControlUses(bar, press)) << "the viewer would take it";
        QTest::keyClick(bar, c.key);
        EXPECT_TRUE(waitUntil([&] { return std::abs(player().position() - c.to) < 0.05; }))
            << "at " << player().position() << ", expected " << c.to;
    }
}

// The last frame reads as the clip's whole length however it is reached:
// played to the end, End on the seek bar or the bar clicked at its end; the
// time beside the bar and the bar's reading agree, and a frame earlier
// reads as where it is.
TEST_F(PlayerFixture, TheEndReadsTheWholeLengthHoweverItIsReached)
{
    const QString path = sharedClip(QStringLiteral("five.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=64x64:rate=25:duration=5"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    ASSERT_TRUE(loadAndWait(path));
    state->pause();
    ASSERT_TRUE(waitUntil([&] { return player().duration() > 4.9; }));
    const double length = player().duration();
    VideoSeekBar* bar = view->seekBar();
    QAccessibleInterface* reading = AccessibilityTest::of(bar);
    const QString whole = ViewerTexts::playbackTimes(length, length);
    EXPECT_EQ(whole, QStringLiteral("0:05 / 0:05"));
    const QList<std::pair<const char*, std::function<void()>>> ways{
        {"played to the end",
         [&] {
             player().seek(length - 0.5);
             player().play();
             ASSERT_TRUE(waitUntil([&] { return player().isAtEnd() && player().isPaused(); }));
         }},
        {"End on the seek bar",
         [&] {
             QTest::keyClick(bar, Qt::Key_End);
             ASSERT_TRUE(waitUntil([&] { return player().position() > length - 0.1; }));
         }},
        {"a click at the bar's end",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, bar->height() / 2));
             ASSERT_TRUE(waitUntil([&] { return player().position() > length - 0.1; }));
         }},
    };
    for (const auto& [name, reach] : ways) {
        SCOPED_TRACE(name);
        bar->seekTo(1.0);
        state->pause();
        ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - 1.0) < 0.05 && player().isPaused(); }));
        reach();
        // The label follows the player's report of where it stopped.
        EXPECT_TRUE(waitUntil([&] { return view->timeText() == whole; }))
            << view->timeText().toStdString() << " at " << player().position();
        EXPECT_EQ(reading->textInterface()->text(0, -1), whole);
        EXPECT_EQ(reading->valueInterface()->currentValue().toDouble(), std::floor(length));
        EXPECT_EQ(reading->valueInterface()->currentValue(), reading->valueInterface()->maximumValue());
    }
    // Two frames before the end is not the end.
    bar->seekTo(length - 2 * player().frameDuration());
    ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - (length - 0.08)) < 0.01; }));
    EXPECT_EQ(view->timeText(), ViewerTexts::playbackTimes(length - 0.08, length));
}

// While the video plays, a seek's playhead goes from where it was sent on:
// mpv's reports from before the seek, still on their way, never put it back
// where it was, forwards or backwards.
TEST_F(PlayerFixture, ASeekWhilePlayingNeverShowsWhereThePlayheadWas)
{
    ASSERT_TRUE(loadAndWait(longClip()));
    VideoSeekBar* bar = view->seekBar();
    // Each position shown, with the seconds since the seek: playing from
    // the target it can be no further on than the time passed.
    std::vector<std::pair<double, double>> shown;
    QElapsedTimer sinceSeek;
    QObject::connect(&player(), &MediaPlayer::playbackChanged, view.get(),
                     [&] { shown.emplace_back(player().position(), sinceSeek.nsecsElapsed() / 1e9); });
    const struct {
        const char* name;
        double from;
        double to;
    } seeks[] = {{"forwards", 1.0, 20.0}, {"backwards", 21.0, 5.0}, {"a little back", 6.0, 5.5}};
    // A video plays once loaded.
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.name);
        ASSERT_TRUE(waitUntil([&] { return !player().isPaused() && player().position() > seek.from; },
                              std::chrono::seconds(20)));
        shown.clear();
        sinceSeek.start();
        bar->seekTo(seek.to);
        ASSERT_TRUE(waitUntil([&] { return player().position() > seek.to + 0.3; }, std::chrono::seconds(20)));
        for (const auto& [at, after] : shown) {
            EXPECT_GE(at, seek.to - 0.05) << "the playhead went back to where it was, " << after << " s on";
            EXPECT_LE(at, seek.to + after + 0.25) << "the playhead went back to where it was, " << after << " s on";
        }
    }
}

// A reader reads the seek bar as the time it shows, in whole seconds and as
// that text, and hears each move of its keys; while the video plays it is
// not told every second, and a pause tells it where the playhead stopped.
TEST_F(PlayerFixture, TheSeekBarReadsTheTimeItShowsAndIsHeardAtEachKeyButNotWhilePlaying)
{
    AccessibilityTest::Listener listener;
    ASSERT_TRUE(loadAndWait(longClip()));
    state->pause();
    VideoSeekBar* bar = view->seekBar();
    // The keys are on the bar, as a reader's are, so the controls stay.
    QApplication::setActiveWindow(view.get());
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    bar->seekTo(20.4);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - 20.4) < 0.05; }));
    const auto shownTime = [&] {
        return ViewerTexts::playbackTime(player().position()) + QStringLiteral(" / ")
               + ViewerTexts::playbackTime(player().duration());
    };
    const auto valueEvents = [&] {
        return std::count_if(listener.heard().begin(), listener.heard().end(), [&](const auto& h) {
            return h.type == QAccessible::ValueChanged && h.object == bar;
        });
    };
    const struct {
        const char* name;
        Qt::Key key;
        double to;
    } keys[] = {
        {"Left", Qt::Key_Left, 15.4},     {"Page Up", Qt::Key_PageUp, 25.4}, {"Page Down", Qt::Key_PageDown, 15.4},
        {"Right", Qt::Key_Right, 20.4},   {"Home", Qt::Key_Home, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        listener.clear();
        QTest::keyClick(bar, k.key);
        ASSERT_TRUE(waitUntil([&] { return std::abs(player().position() - k.to) < 0.05; }));
        // The last value heard is the time shown once the player settles.
        ASSERT_TRUE(waitUntil([&] {
            const auto heard = listener.last(QAccessible::ValueChanged, bar);
            return heard && heard->value == shownTime();
        }));
        EXPECT_EQ(valueEvents(), 1);
        EXPECT_EQ(listener.last(QAccessible::ValueChanged, bar)->number.toDouble(), std::floor(player().position()));
        EXPECT_EQ(AccessibilityTest::of(bar)->textInterface()->text(0, -1), shownTime());
    }

    // Played from where Home left it, then paused: heard once, where it
    // stopped, also when that is the time heard last. A late report of the
    // seeks above is no playback: the playhead goes on from the start.
    const struct {
        const char* name;
        double past;
    } rounds[] = {{"paused as soon as it plays", 0.1}, {"paused past two seconds", 2.5}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        listener.clear();
        state->togglePlayPause();
        ASSERT_TRUE(waitUntil([&] { return player().position() > round.past && player().position() < 10; },
                              std::chrono::seconds(20)));
        EXPECT_FALSE(listener.last(QAccessible::ValueChanged, bar)) << "heard while playing";
        EXPECT_FALSE(listener.last(QAccessible::NameChanged, view->controls()->findChild<QLabel*>()))
            << "the time heard while playing";
        state->pause();
        ASSERT_TRUE(waitUntil([&] { return bool(listener.last(QAccessible::ValueChanged, bar)); }));
        EXPECT_EQ(valueEvents(), 1);
        EXPECT_EQ(listener.last(QAccessible::ValueChanged, bar)->value, shownTime());
        EXPECT_EQ(listener.last(QAccessible::ValueChanged, bar)->number.toDouble(), std::floor(player().position()));
    }
}

namespace {

// Stands in for the viewer's own keys: Escape that reaches it closes the viewer.
class ViewerEscapes : public QObject {
public:
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++seen;
        return false;
    }
};

} // namespace

// Full screen keeps Tab among its own controls, never the hidden window
// underneath; Escape or F11 on any of them leaves full screen and does
// nothing else; the keys go back to the control that had them before.
TEST_F(PlayerFixture, FullScreenKeepsTabOnItsControlsAndLeavingGivesTheFocusBack)
{
    QWidget host;
    host.resize(500, 400);
    auto* pane = new QLineEdit(&host); // a control of the window beneath
    pane->setGeometry(0, 320, 200, 24);
    view->setParent(&host);
    view->setGeometry(0, 0, 400, 300);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(loadAndWait(lumaClip()));
    state->pause();
    ViewerEscapes viewerKeys;
    qApp->installEventFilter(&viewerKeys);

    QToolButton* button = view->fullScreenButton();
    const struct {
        const char* name;
        QWidget* before; // has the keys before full screen
        bool leaveFromControl; // Escape on the play button, else on the cover
        Qt::Key key;
    } cases[] = {
        {"from the Full Screen button, Escape on a control", button, true, Qt::Key_Escape},
        {"from the Full Screen button, F11 on the cover", button, false, Qt::Key_F11},
        {"from the picture, Escape on the cover", view.get(), false, Qt::Key_Escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewerKeys.seen = 0;
        c.before->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.before);
        if (c.before == button)
            QTest::keyClick(button, Qt::Key_Space);
        else
            view->setFullScreenShown(true);
        ASSERT_TRUE(view->isFullScreenShown());
        QWidget* cover = view->parentWidget();

        for (Qt::Key tab : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(QApplication::focusWidget(), tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* now = QApplication::focusWidget();
                ASSERT_TRUE(now == cover || cover->isAncestorOf(now))
                    << "Tab went under the cover to " << (now ? now->metaObject()->className() : "nothing");
            }
        }
        if (c.leaveFromControl) {
            for (int i = 0; i < 12 && QApplication::focusWidget() != view->playButton(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), view->playButton());
        } else {
            cover->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_FALSE(view->isFullScreenShown());
        EXPECT_EQ(viewerKeys.seen, 0) << "the key went on to the viewer too";
        EXPECT_EQ(view->window(), &host);
        EXPECT_EQ(host.focusWidget(), c.before) << "the keys are on "
                                                << (host.focusWidget() ? host.focusWidget()->metaObject()->className() : "nothing");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->removeEventFilter(&viewerKeys);
    view->setParent(nullptr);
}

namespace {

// The player view shown over a player that does what it is told at once,
// with a clip (not read: no first frame tells its length) loaded.
struct FakePlayerView {
    FakeMediaPlayer* player = nullptr;
    VideoPlaybackState state{[this] {
        auto made = std::make_unique<FakeMediaPlayer>();
        player = made.get();
        return made;
    }};
    VideoPlayerView view{state};
    QTemporaryDir folder;

    FakePlayerView()
    {
        view.resize(400, 300);
        view.show();
        state.load(folder.filePath(QStringLiteral("clip.mp4")));
    }
};

} // namespace

// The bar's time, as it is painted and as the seek bar reads it, says "-:--"
// for a length the player has not learnt, also while the clip already plays,
// and once the length is known never one short of the position (the player's
// last file's, or a first guess): "0:01 / 0:00" read as a clip that ends
// before it has begun.
TEST(VideoTimeText, TheLengthShowsOnlyOnceKnown)
{
    FakePlayerView shown;
    FakeMediaPlayer* player = shown.player;
    VideoPlayerView& view = shown.view;
    ASSERT_TRUE(player);
    QLabel* time = nullptr;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral(" / ")))
            time = label;
    }
    ASSERT_TRUE(time);
    const struct {
        double at;
        double length;
        const char* shown;
    } steps[] = {
        {0, 0, "0:00 / -:--"},
        {1, 0, "0:01 / -:--"},
        {1, 8.4, "0:01 / 0:08"},
        {9.2, 8.4, "0:09 / -:--"},
        {8.4, 8.4, "0:08 / 0:08"},
    };
    for (const auto& step : steps) {
        player->length = step.length;
        player->moveTo(step.at);
        EXPECT_EQ(time->text(), QString::fromLatin1(step.shown)) << step.at << " of " << step.length;
        EXPECT_EQ(view.timeText(), time->text());
        // The seek bar reads what the label shows, never a length it does not know.
        QAccessibleInterface* bar = AccessibilityTest::of(view.seekBar());
        EXPECT_EQ(bar->text(QAccessible::Value), time->text()) << step.at << " of " << step.length;
        EXPECT_EQ(bar->textInterface()->text(0, -1), time->text());
        EXPECT_LE(bar->valueInterface()->currentValue().toDouble(), bar->valueInterface()->maximumValue().toDouble());
    }
}

// A reader hears a pause after playing once on the seek bar, with the time
// shown, also where it stopped at the time heard last and when the controls
// come back with the pause; the player reporting the pause before its last
// position, and again, adds nothing. The time beside the bar is not heard
// each second of playback either: its new name comes with the pause, where
// it changed.
TEST(VideoSeekBarReading, APauseAfterPlayingIsHeardOnceWhereItStopped)
{
    const struct {
        const char* name;
        double stop;
        bool controlsAside;
        const char* heard;
        int timeNames; // name events of the time beside the bar
    } cases[] = {
        {"at the time heard last", 4.9, false, "0:04 / 0:10", 0},
        {"later", 6.3, false, "0:06 / 0:10", 1},
        {"at the time heard last, controls aside", 4.9, true, "0:04 / 0:10", 0},
        {"later, controls aside", 6.3, true, "0:06 / 0:10", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccessibilityTest::Listener listener;
        FakePlayerView shown;
        FakeMediaPlayer* player = shown.player;
        VideoPlayerView& view = shown.view;
        ASSERT_TRUE(player);
        player->answerLoaded();
        VideoSeekBar* bar = view.seekBar();
        QLabel* time = view.controls()->findChild<QLabel*>();
        ASSERT_TRUE(time);
        player->moveTo(4.2, false);
        ASSERT_TRUE(listener.last(QAccessible::ValueChanged, bar));
        ASSERT_EQ(listener.last(QAccessible::ValueChanged, bar)->value, QStringLiteral("0:04 / 0:10"));

        listener.clear();
        for (const double at : {4.4, 4.6, c.stop > 5 ? 5.5 : 4.8})
            player->moveTo(at);
        EXPECT_FALSE(listener.last(QAccessible::NameChanged, time)) << "the time heard while playing";
        if (c.controlsAside)
            view.controls()->hide();
        player->moveTo(c.stop - 0.04, false); // the pause, before its last position
        player->moveTo(c.stop, false);
        player->moveTo(c.stop, false);
        QList<AccessibilityTest::Listener::Heard> heard;
        for (const auto& h : listener.heard()) {
            if (h.type == QAccessible::ValueChanged && h.object == bar)
                heard << h;
        }
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard.front().value, QString::fromLatin1(c.heard));
        EXPECT_TRUE(heard.front().shown);
        QList<AccessibilityTest::Listener::Heard> names;
        for (const auto& h : listener.heard()) {
            if (h.type == QAccessible::NameChanged && h.object == time)
                names << h;
        }
        ASSERT_EQ(names.size(), c.timeNames);
        for (const auto& h : names) {
            EXPECT_EQ(h.name, QString::fromLatin1(c.heard));
            EXPECT_TRUE(h.shown);
        }
        EXPECT_EQ(AccessibilityTest::of(time)->text(QAccessible::Name), QString::fromLatin1(c.heard));
    }
}
