#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MpvPlayer.h"
#include "TestSupport.h"
#include "Views/Viewer/MpvSoftwareView.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Real mpv drawing through its software renderer, without sound.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg not installed";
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

    QString file(const QString& name) const { return dir.filePath(name); }

    void ffmpegRun(const QStringList& args)
    {
        QProcess p;
        p.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // 2.4 s of 64×64 at 25 fps, H.264 with a sound track.
    QString makeClip(const QString& name = QStringLiteral("clip.mp4"))
    {
        ffmpegRun({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=64x64:rate=25:duration=2.4"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2.4"),
                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("12"),
                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                   QStringLiteral("aac"), QStringLiteral("-shortest"), file(name)});
        return file(name);
    }

    // 320×180 blue with a red square at its top-left corner, stored with a
    // display matrix that turns it a quarter clockwise.
    QString makeTurnedClip()
    {
        ffmpegRun({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("color=c=blue:s=320x180:r=25:d=1,drawbox=x=0:y=0:w=80:h=60:color=red:t=fill"),
                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"),
                   file(QStringLiteral("turned.mp4"))});
        return file(QStringLiteral("turned.mp4"));
    }

    MpvPlayer& player() const { return *qobject_cast<MpvPlayer*>(state->mediaPlayer()); }

    bool loadAndWait(const QString& path)
    {
        state->load(path);
        return waitUntil([&] { return state->isReady() || state->loadFailed(); }, std::chrono::seconds(20))
               && state->isReady();
    }

    // Waits for a picture of `size` to be drawn and returns it.
    QImage pictureOf(QSize size)
    {
        EXPECT_TRUE(waitUntil([&] { return player().videoSize() == size; })) << "video size";
        MpvSoftwareView* surface = view->softwareView();
        if (!surface)
            return {};
        const QSize fitted = size.scaled(view->size(), Qt::KeepAspectRatio);
        // A frame drawn after the turn: the right shape and painted.
        EXPECT_TRUE(waitUntil([&] {
            const QImage frame = surface->frame();
            return frame.size() == fitted && QColor(frame.pixel(frame.width() / 2, frame.height() / 2)).blue() > 150;
        })) << "frame";
        return surface->frame();
    }

    static bool isRed(QRgb pixel) { return qRed(pixel) > 170 && qBlue(pixel) < 90; }

    // Where the red square is: which corner of the picture.
    static QString redCorner(const QImage& image)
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
        return red.join(QLatin1Char(','));
    }

    QTemporaryDir dir;
    QString ffmpeg;
    std::unique_ptr<VideoPlaybackState> state;
    std::unique_ptr<VideoPlayerView> view;
};

} // namespace

TEST_F(PlayerFixture, TheRedSquareLandsWhereTheTurnsPutIt)
{
    const QString path = makeTurnedClip();
    ASSERT_TRUE(loadAndWait(path));
    state->pause();
    // Upright by its own matrix: portrait, the corner turned to the top right.
    EXPECT_EQ(redCorner(pictureOf({180, 320})), QStringLiteral("top-right"));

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
        EXPECT_EQ(redCorner(pictureOf(c.size)), QString::fromLatin1(c.corner)) << c.turns;
    }
}

TEST_F(PlayerFixture, ATurnDuringLoadingShowsOnceFromTheFirstPicture)
{
    const QString path = makeTurnedClip();
    state->load(path);
    state->applyTurns(1);
    ASSERT_TRUE(waitUntil([&] { return state->isReady() || state->loadFailed(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(state->isReady());
    state->pause();
    EXPECT_EQ(state->quarterTurns(), 1);
    EXPECT_EQ(player().turns(), 1);
    EXPECT_EQ(redCorner(pictureOf({320, 180})), QStringLiteral("bottom-right"));
}

TEST_F(PlayerFixture, TheSameFileKeepsPositionRateAndTurnsAndTheEndPlaysFromTheStart)
{
    const QString path = makeClip();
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
    player().seek(player().duration());
    ASSERT_TRUE(waitUntil([&] { return player().isAtEnd(); }));
    state->togglePlayPause();
    EXPECT_FALSE(player().isPaused());
    EXPECT_LT(player().position(), 0.5);
}

TEST_F(PlayerFixture, FilesThatAreNoPlayableVideoFailWithoutBlocking)
{
    writeFile(file(QStringLiteral("text.mp4")), "#EXTM3U\nhttp://example.invalid/a.mp4\n/etc/passwd\n");
    ASSERT_EQ(::mkfifo(file(QStringLiteral("fifo.mp4")).toLocal8Bit().constData(), 0600), 0);
    for (const QString& name : {QStringLiteral("text.mp4"), QStringLiteral("fifo.mp4"), QStringLiteral("gone.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        QElapsedTimer clock;
        clock.start();
        state->load(file(name));
        ASSERT_TRUE(waitUntil([&] { return state->loadFailed(); }, std::chrono::seconds(10)));
        EXPECT_FALSE(state->hasPlayer());
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // A playable file afterwards plays.
    EXPECT_TRUE(loadAndWait(makeClip()));
}

TEST_F(PlayerFixture, TrimmingKeysMoveTheActiveEndAndTheWheelStepsFilesOnlyOutsideIt)
{
    const QString path = makeClip();
    ASSERT_TRUE(loadAndWait(path));
    QList<int> steps;
    view->onStepImage = [&](int step) { steps << step; };
    auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, notches * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
        QTest::qWait(100);
    };
    wheel(-1);
    EXPECT_EQ(steps, QList<int>{1});

    std::optional<VideoPlaybackState::TimeRange> trimmed;
    ASSERT_TRUE(state->beginTrimming([&](auto range) { trimmed = range; }));
    EXPECT_TRUE(view->trimButton()->isVisible());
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
