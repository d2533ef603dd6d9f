/*
 * Builds small clips, playlists and oddly named files in the fixture's folder and checks which
 * picture VideoFrameGrabber returns for them, or that it returns none. A test first writes its
 * input, through makeVideo(), run() or writeFile(), then asks posterFrame() for a picture and
 * judges it by its size, its count of colours or its centre pixel. The colour count is what tells
 * a decoded test pattern from a flat image of the same shape. The table-driven tests name their
 * case with SCOPED_TRACE, and a failed ASSERT ends the whole test, so later cases do not run.
 */
#include "Services/VideoFrameGrabber.h"
#include "Services/VideoFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// A test pattern has many colours; a cover image or an icon has few.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    // Squeezed to 32 by 24 whatever the aspect ratio, so at most 768 pixels are counted. The
    // default fast scaling picks existing pixels and blends no new colours in.
    const QImage small = image.convertToFormat(QImage::Format_RGB32).scaled(32, 24);
    // The mask drops alpha and the low four bits of each channel, so small coding noise adds no
    // colours: a red of 200 (0xC8) and one of 207 (0xCF) both count as 0xC0. A flat picture gives
    // 1.
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y) & 0xF0F0F0);
    return int(colours.size());
}

} // namespace

TEST_F(VideoFixture, PosterOfAStreamWithASingleKeyframe)
{
    // A keyframe interval of 1000 frames leaves a short clip with its first keyframe only, so the
    // frame at 1.5 s can be reached only by decoding forward from the start. The transport stream
    // carries no index to seek by, the MP4 does.
    const struct {
        const char* name;
        QStringList codec;
    } cases[] = {
        {"one-key.ts", {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-g"),
                        QStringLiteral("1000"), QStringLiteral("-f"), QStringLiteral("mpegts")}},
        {"one-key.mp4", {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-g"), QStringLiteral("1000")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeVideo(QString::fromLatin1(c.name), 2, c.codec);
        const auto poster = VideoFrameGrabber::posterFrame(path, 240);
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->size(), QSize(240, 180));
        EXPECT_GT(distinctColours(*poster), 8);
        const auto late = VideoFrameGrabber::frameAt(path, 1.5, 240);
        ASSERT_TRUE(late);
        EXPECT_NE(late->copy(0, 0, 240, 180), poster->copy(0, 0, 240, 180)); // the pattern moves
    }
}

// A poster decodes with the stream's own colour matrix and range: BT.709 and
// limited range for a tagged HD stream, BT.601 in full range, and for an
// untagged stream BT.709 from HD on, BT.601 below. One flat colour, encoded
// each way, must come back as itself.
TEST_F(VideoFixture, PostersUseTheStreamsColourMatrixAndRange)
{
    // The same colour as 0xC83C32 in the encoder's arguments below (0xC8 is 200, 0x3C is 60, 0x32
    // is 50); change both together.
    const QColor colour(200, 60, 50);
    // The scale filter decides how the pixels are really converted, the tags only say so, and the
    // two must agree in each tagged row. bt470bg is FFmpeg's name for a BT.601 matrix. The rows
    // without tags leave only the picture size to go by.
    const struct {
        const char* name;
        const char* size;
        const char* scale; // how the frames were made
        QStringList tags;
    } cases[] = {
        {"hd709.mkv", "1280x720", "out_color_matrix=bt709:out_range=tv",
         {QStringLiteral("-colorspace"), QStringLiteral("bt709"), QStringLiteral("-color_range"), QStringLiteral("tv")}},
        {"full601.mkv", "640x480", "out_color_matrix=bt601:out_range=pc",
         {QStringLiteral("-colorspace"), QStringLiteral("bt470bg"), QStringLiteral("-color_range"), QStringLiteral("pc")}},
        {"full709.mkv", "1280x720", "out_color_matrix=bt709:out_range=pc",
         {QStringLiteral("-colorspace"), QStringLiteral("bt709"), QStringLiteral("-color_range"), QStringLiteral("pc")}},
        {"untagged-hd.mp4", "1280x720", "out_color_matrix=bt709:out_range=tv", {}},
        {"untagged-sd.mp4", "640x480", "out_color_matrix=bt601:out_range=tv", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // FFmpeg applies options to the next file named, so the tags have to stand before the
        // output path.
        run(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("color=c=0xC83C32:size=%1:rate=25:duration=0.2").arg(QLatin1String(c.size)),
                        QStringLiteral("-vf"), QStringLiteral("scale=") + QLatin1String(c.scale), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2")}
            + c.tags + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), file(QString::fromLatin1(c.name))});
        const auto poster = VideoFrameGrabber::posterFrame(file(QString::fromLatin1(c.name)), 320);
        ASSERT_TRUE(poster);
        const QColor got = poster->pixelColor(poster->width() / 2, poster->height() / 2);
        // Five levels leave room for rounding and lossy coding, yet a wrong matrix still shows:
        // this colour encoded as BT.709 and decoded as BT.601 comes back near (188, 46, 52), with
        // red and green more than 10 off.
        EXPECT_LE(std::abs(got.red() - colour.red()), 5) << got.name().toStdString();
        EXPECT_LE(std::abs(got.green() - colour.green()), 5) << got.name().toStdString();
        EXPECT_LE(std::abs(got.blue() - colour.blue()), 5) << got.name().toStdString();
    }
}

TEST_F(VideoFixture, CoverArtIsNeverThePoster)
{
    const QString plain = makeVideo(QStringLiteral("plain.mp4"), 1, {});
    QImage cover(640, 480, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(file(QStringLiteral("cover.png"))));
    const QString withCover = file(QStringLiteral("with-cover.mp4"));
    // The cover is mapped first, so it becomes video stream 0, and taking simply the first video
    // stream would return it. At 640 by 480 it has the same shape as the expected poster; only the
    // colour count, 1 for flat red, gives it away.
    run({QStringLiteral("-i"), plain, QStringLiteral("-i"), file(QStringLiteral("cover.png")), QStringLiteral("-map"),
         QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
         QStringLiteral("-disposition:v:0"), QStringLiteral("attached_pic"), withCover});
    const auto poster = VideoFrameGrabber::posterFrame(withCover, 240);
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->size(), QSize(240, 180));
    EXPECT_GT(distinctColours(*poster), 8);
}

// Playlists and concat scripts name other files; named like a video they
// must not make the decoder open them.
TEST_F(VideoFixture, InputsThatPointElsewhereAreNotFollowed)
{
    const QString plain = makeVideo(QStringLiteral("plain.mp4"), 1, {});
    // Shows that the target itself decodes, so an empty result below comes from the file that
    // points to it.
    ASSERT_TRUE(VideoFrameGrabber::posterFrame(plain, 240));
    // A server that takes connections and never answers: a decoder that
    // followed the address would wait on it.
    QTcpServer server;
    // No port is given, so the system picks a free one; the address can be built only after
    // listening.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x.ts";
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + QFile::encodeName(plain)
                             + "\n#EXT-X-ENDLIST\n"},
        {"relative-playlist.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nplain.mp4\n#EXT-X-ENDLIST\n"},
        {"concat.mp4", "ffconcat version 1.0\nfile '" + QFile::encodeName(plain) + "'\n"},
        {"relative-concat.mp4", "ffconcat version 1.0\nfile 'plain.mp4'\n"},
        {"network.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + address + "\n#EXT-X-ENDLIST\n"},
        {"image-sequence.mp4", "plain.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        writeFile(path, c.text);
        // Starts as true so that the check below cannot pass unless the call has really stored an
        // empty result.
        bool poster = true;
        EXPECT_TRUE(returnsWhileHeld([&] { poster = bool(VideoFrameGrabber::posterFrame(path, 240)); }, [&] {
            while (server.hasPendingConnections())
                delete server.nextPendingConnection(); // lets the decoder go
        }));
        EXPECT_FALSE(poster);
    }
    // A timeout of zero polls once, for a connection the event loop has not delivered yet.
    EXPECT_FALSE(server.waitForNewConnection(0)); // none waiting to be taken either
    EXPECT_EQ(connections, 0);
}

TEST_F(VideoFixture, EveryNameOpensItsOwnBytes)
{
    const QString plain = makeVideo(QStringLiteral("plain.mp4"), 1, {});
    // The bytes are copied under each name rather than encoded there, so the encoder's own reading
    // of such names plays no part. The names look like options, number patterns or protocol
    // prefixes, and need a file system that allows colons and question marks.
    const QByteArray bytes = readFile(plain);
    for (const char* name : {"clip.mp4[0]", "-i.mp4", "100%d.mp4", "file:x.mp4", "a:b.mp4", "what?.mp4",
                             "http:%2F%2Fx.mp4", "concat:plain.mp4"}) {
        SCOPED_TRACE(name);
        const QString path = file(QString::fromUtf8(name));
        writeFile(path, bytes);
        const auto poster = VideoFrameGrabber::posterFrame(path, 160);
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->size(), QSize(160, 120));
    }
    // Not a video at all, whatever its name.
    writeFile(file(QStringLiteral("notes.mp4")), "just some text\n");
    EXPECT_FALSE(VideoFrameGrabber::posterFrame(file(QStringLiteral("notes.mp4")), 160));
}
