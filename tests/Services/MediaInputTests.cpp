/*
 * Opens generated clips and checks what the input accepts and reports. The tests cover the
 * containers allowed for each use, the refusal of pipes, missing files and cancelled requests with
 * their FFmpeg error codes, and the start time, streams and display matrix of an opened clip.
 * Clips come from the shared fixture, which also runs the conversions.
 */
#include "Services/MediaInput.h"
#include "Services/VideoFixture.h"
#include "TestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

using namespace TestSupport;

// Playback, export and capture take the containers of the listed video
// extensions only; thumbnails also Matroska, WebM and AVI.
TEST_F(VideoFixture, ContainersOnTheAllowList)
{
    const QString clip = lumaClip();
    const struct {
        const char* name;
        const char* format;
        bool playable;
    } cases[] = {
        {"a.mov", "mov", true},     {"a.3gp", "3gp", true},          {"a.mts", "mpegts", true},
        {"a.mkv", "matroska", false}, {"a.avi", "avi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        // The pictures are copied without encoding them again, so the cases differ only in their
        // container. Dropping the sound leaves the video as stream 0, which is checked below.
        run({QStringLiteral("-i"), clip, QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-an"),
             QStringLiteral("-f"), QLatin1String(c.format), path});
        MediaInput playable = MediaInput::open(path);
        EXPECT_EQ(playable.isOpen(), c.playable);
        MediaInput::Options options;
        options.containers = MediaInput::Containers::thumbnails;
        MediaInput thumbnail = MediaInput::open(path, options);
        EXPECT_TRUE(thumbnail.isOpen());
        EXPECT_EQ(thumbnail.firstVideoStream(), 0);
    }
    EXPECT_STREQ(MediaInput::formatWhitelist(), "mov,mp4,m4a,3gp,3g2,mj2,mpegts,mpeg,mpegvideo");
}

TEST_F(VideoFixture, InputsThatAreNotFilesOrAreCancelled)
{
    const QString clip = lumaClip();
    // A FIFO named like a video must not wait for a writer; none ever
    // opens it, so an open that waited would still be waiting.
    const QString fifo = file(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Starts as true, so the check below passes only if open really returned and reported a closed
    // input.
    bool fifoOpened = true;
    EXPECT_TRUE(returnsWhileHeld([&] { fifoOpened = MediaInput::open(fifo).isOpen(); }, [&] { releaseFifo(fifo); }));
    EXPECT_FALSE(fifoOpened);
    EXPECT_FALSE(MediaInput::open(file(QStringLiteral("missing.mp4"))).isOpen());
    EXPECT_EQ(MediaInput::open(file(QStringLiteral("missing.mp4"))).error(), AVERROR(ENOENT));

    CancellationToken token;
    token.cancel();
    MediaInput::Options options;
    options.token = token;
    // The clip itself is playable, so only the cancelled token can make this fail. AVERROR_EXIT
    // tells it apart from a missing file.
    MediaInput cancelled = MediaInput::open(clip, options);
    EXPECT_FALSE(cancelled.isOpen());
    EXPECT_EQ(cancelled.error(), AVERROR_EXIT);
}

TEST_F(VideoFixture, ClockStartAndStreams)
{
    MediaInput mp4 = MediaInput::open(lumaClip());
    ASSERT_TRUE(mp4.isOpen());
    EXPECT_DOUBLE_EQ(mp4.startSeconds(), 0);
    MediaInput ts = MediaInput::open(lumaTransportStream());
    ASSERT_TRUE(ts.isOpen());
    // The transport stream's clock starts late; its sound a little earlier
    // than its pictures.
    EXPECT_GT(ts.startSeconds(), 1.4);
    const AVStream* video = ts.format()->streams[ts.firstVideoStream()];
    // start_time counts in units of time_base: at the 90 kHz of a transport stream, 2070 ticks are
    // 0.023 seconds.
    EXPECT_NEAR(double(video->start_time) * av_q2d(video->time_base) - ts.startSeconds(), 0.023, 0.01);

    // The entries are fixed point: 1 << 16 is 1.0, and 1 << 30 is 1.0 in the last column. A point
    // (x, y) goes to (180 - y, x), a quarter turn; the offset of 180 brings the picture back to
    // coordinates from zero up.
    const DisplayMatrix quarter = {0, 1 << 16, 0, -(1 << 16), 0, 0, 180 << 16, 0, 1 << 30};
    MediaInput turned = MediaInput::open(squareClip(QStringLiteral("turned.mp4"), quarter));
    ASSERT_TRUE(turned.isOpen());
    const auto track = turned.firstVideoTrack();
    ASSERT_TRUE(track);
    // The coded size stays as stored; the turn is reported only through the matrix.
    EXPECT_EQ(track->codedSize, QSize(320, 180));
    ASSERT_TRUE(track->matrix);
    EXPECT_EQ((*track->matrix)[1], 1 << 16);
    EXPECT_EQ((*track->matrix)[3], -(1 << 16));
    EXPECT_FALSE(mp4.firstVideoTrack()->matrix);

    const QString soundOnly = file(QStringLiteral("sound.mp4"));
    run({QStringLiteral("-i"), lumaClip(), QStringLiteral("-vn"), QStringLiteral("-c"), QStringLiteral("copy"),
         soundOnly});
    MediaInput sound = MediaInput::open(soundOnly);
    ASSERT_TRUE(sound.isOpen());
    // A file with sound alone still opens; it just has no video track, so callers must test the
    // result before using it.
    EXPECT_FALSE(sound.firstVideoTrack());
}
