/*
 * Runs the compressor on real clips and checks the result by reading the written file back: size,
 * codec, frames, sound, matrix and metadata. compressFile runs compress on a worker thread while
 * the test's thread turns the event loop, so a progress callback can cancel, delete the source or
 * take a name in the middle of a run. Compressed gathers the outcome and the reports, and the
 * fixture's helpers list the folder, hidden files included. The failure and cancel tests rest on
 * that listing: a run that ends in an error may add nothing to the folder.
 */
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Services/PartialOutputs.h"
#include "Services/VideoCompressor.h"
#include "Services/VideoFixture.h"
#include "Services/VideoProbe.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <thread>

using namespace TestSupport;
using namespace VideoCompressor;

namespace {

struct Compressed {
    std::optional<Outcome> outcome;
    QList<double> reports;

    // Points into this object, so it is valid only as long as the Compressed it came from. Null
    // after an error and when no outcome was stored.
    const Result* result() const { return outcome ? std::get_if<Result>(&*outcome) : nullptr; }
    // A copy, unlike result(), and empty after a success. The failure messages below may
    // dereference it because they are built only once result() has come back null.
    std::optional<CompressError> error() const
    {
        if (outcome)
            if (const auto* e = std::get_if<CompressError>(&*outcome))
                return *e;
        return std::nullopt;
    }
};

// Compresses on a worker thread while this thread delivers the progress
// reports, as the application's main thread does.
Compressed compressFile(const QString& path, const Settings& settings, const CancellationToken& token = CancellationToken(),
                 const std::function<void(double)>& onReport = {})
{
    // Outlives the worker, which is joined before the return: the worker stores the outcome
    // through a reference, and the callback appends to the reports.
    Compressed out;
    // Belongs to the calling thread, so the reports are delivered there, inside processEvents.
    // That is why the list needs no lock and onReport may touch the test's own variables.
    QObject context;
    std::atomic_bool finished{false};
    std::thread worker([&] {
        out.outcome = compress(path, settings,
                               Progress{&context,
                                        [&](double f) {
                                            out.reports << f;
                                            if (onReport)
                                                onReport(f);
                                        }},
                               token);
        // Set after the outcome is stored, so the loop below cannot end before there is one.
        finished.store(true);
    });
    // processEvents returns when nothing is waiting; the short sleep keeps this loop from using a
    // whole core beside the encoder.
    while (!finished.load()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // Delivers reports queued between the loop's last pass and the worker's end; without it the
    // closing 1.0 could be missing from the list.
    QCoreApplication::processEvents();
    return out;
}

struct AudioInfo {
    QByteArray codec;
    int rate = 0;
    int channels = 0;
};

// A file that cannot be opened and one without sound both give an empty list, so callers compare
// the size with the count they expect.
QList<AudioInfo> audioOf(const QString& path)
{
    QList<AudioInfo> out;
    MediaInput input = MediaInput::open(path);
    if (!input.isOpen())
        return out;
    for (unsigned i = 0; i < input.format()->nb_streams; ++i) {
        const AVCodecParameters* p = input.format()->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO)
            out << AudioInfo{avcodec_get_name(p->codec_id), p->sample_rate, p->ch_layout.nb_channels};
    }
    return out;
}

// Reads the container's own metadata, not that of a single track. With flags 0 the whole key must
// match, but case does not matter. A missing key and a file that cannot be opened both give a null
// string.
QString metadataOf(const QString& path, const char* key)
{
    MediaInput input = MediaInput::open(path);
    if (!input.isOpen())
        return {};
    const AVDictionaryEntry* e = av_dict_get(input.format()->metadata, key, nullptr, 0);
    return e ? QString::fromUtf8(e->value) : QString();
}

} // namespace

class VideoCompressorTest : public VideoFixture {
protected:
    // 1 s of 720×540 at 25 frames a second with stereo sound.
    QString clip(const QString& name = QStringLiteral("clip.mp4"))
    {
        // The shorter side is above 480, so p480 really scales this clip: 720 × 480 / 540 = 640
        // gives 640×480.
        return sharedClip(name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=size=720x540:rate=25:duration=1"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:duration=1:sample_rate=48000"),
                                 QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:v"),
                                 QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                                 QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mp4")});
    }

    // Temporaries are hidden, so a listing without hidden entries would miss a leftover. The order
    // by name lets two listings be compared as they are.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Asks the writer itself which names are its own, so a change to their pattern needs no change
    // here.
    int temporaries() const
    {
        int n = 0;
        for (const QString& name : entries())
            n += AtomicFileWriter::isOwnTemporaryName(name) ? 1 : 0;
        return n;
    }
};

TEST_F(VideoCompressorTest, BothCodecsDecodeToTheEndAtTheRulesSize)
{
    struct Case {
        Codec codec;
        QByteArray tag;
    };
    // HEVC must carry the tag hvc1, not hev1: some players refuse the other form, in which
    // parameter sets may also sit among the frames.
    for (const Case& c : {Case{Codec::h264, "avc1"}, Case{Codec::hevc, "hvc1"}}) {
        const QString source = clip();
        const QByteArray bytes = readFile(source);
        const Compressed out = compressFile(source, {c.codec, Resolution::p480, 0});
        const Result* result = out.result();
        ASSERT_TRUE(result) << out.error()->errorDescription().toStdString();
        EXPECT_EQ(result->output, file(QStringLiteral("clip-压缩.mp4")));
        EXPECT_EQ(result->inputBytes, bytes.size());
        EXPECT_EQ(result->outputBytes, QFileInfo(result->output).size());
        EXPECT_EQ(result->droppedAudioTracks, 0);
        const VideoProbe probe = VideoProbe::of(result->output);
        EXPECT_EQ(probe.size, QSize(640, 480));
        EXPECT_EQ(probe.codecTag, c.tag);
        // One second at 25 frames a second. An encoder holds back its last frames until it is
        // flushed, so a missing flush would show here as a lower count.
        EXPECT_EQ(probe.lumas.size(), 25);
        EXPECT_EQ(probe.videoStreams, 1);
        EXPECT_NEAR(probe.duration, 1.0, 0.1);
        // Progress rises and ends at 1 once.
        ASSERT_FALSE(out.reports.isEmpty());
        EXPECT_EQ(out.reports.last(), 1.0);
        // Equal neighbours pass the sorted check below, but 1 may come only once, since it marks
        // the end.
        EXPECT_EQ(out.reports.count(1.0), 1);
        EXPECT_TRUE(std::is_sorted(out.reports.begin(), out.reports.end()));
        EXPECT_EQ(readFile(source), bytes);
        EXPECT_EQ(temporaries(), 0);
        EXPECT_TRUE(PartialOutputs::shared().paths().isEmpty());
        // The index goes first, so a player starts before the whole file is read.
        const QByteArray head = readFile(result->output).left(4096);
        // Needed beside the comparison below: a missing index is reported as -1, which would pass
        // as lying before the data.
        EXPECT_GE(head.indexOf("moov"), 0);
        // When the media data starts beyond the first 4096 bytes, 4096 is taken as its position,
        // so an index found in the head still counts as earlier.
        EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat") < 0 ? 4096 : head.indexOf("mdat"));
        // Frees the plain name for the second codec; otherwise its output would be "clip-压缩
        // (2).mp4" and the name check above would fail.
        QFile::remove(result->output);
    }
}

TEST_F(VideoCompressorTest, TurnedVideoKeepsItsMatrixAndUnturnedFrames)
{
    // A quarter turn in the fixed-point form of an MP4 matrix: 65536 is 1.0 with 16 fraction bits,
    // and 1 << 30 is 1.0 with 30.
    const QString source = squareClip(QStringLiteral("turned.mp4"), {0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30});
    const Compressed out = compressFile(source, {Codec::h264, Resolution::original, 0});
    ASSERT_TRUE(out.result());
    const VideoProbe probe = VideoProbe::of(out.result()->output);
    // Still wider than high. Had the pixels been turned, this would be 180×320, and with the
    // matrix kept as well a player would turn the picture twice.
    EXPECT_EQ(probe.size, QSize(320, 180));
    ASSERT_TRUE(probe.matrix);
    EXPECT_EQ(*probe.matrix, *VideoProbe::of(source, false).matrix);
}

TEST_F(VideoCompressorTest, TracksMetadataAndSoundAreCarriedOver)
{
    // Two video tracks and cover art; three mono 48 kHz sound tracks, the
    // second made unreadable below; a capture time and a place.
    const QString source = file(QStringLiteral("tracks.mp4"));
    // The order of the -map options sets the order of the tracks, so the 160×120 video comes first
    // and the 96×64 one second. The different sizes show further down which of them was kept.
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=96x64:rate=25:duration=1"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=300:duration=1:sample_rate=48000"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=500:duration=1:sample_rate=48000"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=700:duration=1:sample_rate=48000"),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"), QStringLiteral("2:a"),
         QStringLiteral("-map"), QStringLiteral("3:a"), QStringLiteral("-map"), QStringLiteral("4:a"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
         QStringLiteral("aac"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-metadata"),
         QStringLiteral("creation_time=2024-05-01T10:20:30.000000Z"), QStringLiteral("-metadata"),
         QStringLiteral("location=+35.6895+139.6917/"), source});
    // The second sound track's decoder configuration names no object type.
    QByteArray bytes = readFile(source);
    // Each sound track has its own esds box, so a second search, begun just past the first match,
    // lands in the second track.
    qsizetype esds = bytes.indexOf("esds");
    esds = bytes.indexOf("esds", esds + 4);
    ASSERT_GT(esds, 0);
    // The DecoderSpecificInfo tag with its four-byte length, then the
    // configuration, whose first five bits name the object type.
    const qsizetype config = bytes.indexOf(QByteArray("\x05\x80\x80\x80", 4), esds + 4);
    ASSERT_GT(config, esds);
    // The tag is at config and its length at config + 1 to config + 4, so the configuration begins
    // at config + 5. Clearing its first byte clears the five type bits. Overwriting in place keeps
    // the file's length, and with it the offsets in the index.
    bytes[config + 5] = 0;
    bytes[config + 6] = 0;
    writeFile(source, bytes);
    // All three tracks must still be listed, so that the one counted as dropped below was given up
    // by the compressor and not already lost on opening.
    ASSERT_EQ(audioOf(source).size(), 3);

    const Compressed out = compressFile(source, {Codec::h264, Resolution::p1080, 0});
    ASSERT_TRUE(out.result()) << out.error()->errorDescription().toStdString();
    const Result& r = *out.result();
    EXPECT_EQ(r.droppedAudioTracks, 1);
    const VideoProbe probe = VideoProbe::of(r.output);
    EXPECT_EQ(probe.videoStreams, 1);
    EXPECT_EQ(probe.size, QSize(160, 120));
    EXPECT_EQ(probe.lumas.size(), 25);
    const QList<AudioInfo> audio = audioOf(r.output);
    ASSERT_EQ(audio.size(), 2);
    for (const AudioInfo& a : audio) {
        // The sources are mono at 48000, so the rate and channel count below hold only if the
        // sound was converted and not just copied.
        EXPECT_EQ(a.codec, "aac");
        EXPECT_EQ(a.rate, 44100);
        EXPECT_EQ(a.channels, 2);
    }
    // Compared up to the second, which leaves the spelling of the fraction and the zone open.
    EXPECT_TRUE(metadataOf(r.output, "creation_time").startsWith(QStringLiteral("2024-05-01T10:20:30")));
    EXPECT_EQ(metadataOf(r.output, "location"), QStringLiteral("+35.6895+139.6917/"));
}

TEST_F(VideoCompressorTest, BadInputFailsAndWritesNothing)
{
    // One wording serves for each file that cannot be opened as a movie, the missing one included.
    const QString load = QStringLiteral("无法读取：系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）");
    const QString noVideo = QStringLiteral("文件里没有视频轨道。");
    writeFile(file(QStringLiteral("text.mp4")), "just some words, not a movie\n");
    writeFile(file(QStringLiteral("zip.mp4")), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z'));
    // A playable movie for the two playlists below to point at. If opening followed them, they
    // would compress like other.mp4 instead of failing.
    writeFile(file(QStringLiteral("other.mp4")), readFile(clip(QStringLiteral("other-source.mp4"))));
    writeFile(file(QStringLiteral("list.mp4")), "ffconcat version 1.0\nfile other.mp4\n");
    writeFile(file(QStringLiteral("m3u.mp4")), "#EXTM3U\n#EXTINF:1,\nother.mp4\n");
    // Without its index: the movie's box comes last and is cut off.
    const QByteArray whole = readFile(file(QStringLiteral("other.mp4")));
    // A box begins with a four-byte size ahead of its four-letter type, so it starts at moov - 4.
    // Cutting there keeps the media data and drops the index.
    const qsizetype moov = whole.lastIndexOf("moov");
    ASSERT_GT(moov, 8);
    writeFile(file(QStringLiteral("nomoov.mp4")), whole.left(moov - 4));
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=0.5"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), file(QStringLiteral("sound.mp4"))});
    // Sound plus one still picture marked as attached. FFmpeg lists the picture as a video stream,
    // yet it must not count as a video track.
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=0.5"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=red:s=32x32:d=0.04"),
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-frames:v"),
         QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
         QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), file(QStringLiteral("cover.mp4"))});
    QFile::remove(file(QStringLiteral("other-source.mp4")));
    struct Case {
        const char* name;
        QString expected;
    };
    const Case cases[] = {{"text.mp4", load},   {"zip.mp4", load},     {"list.mp4", load}, {"m3u.mp4", load},
                          {"nomoov.mp4", load}, {"sound.mp4", noVideo}, {"cover.mp4", noVideo},
                          {"missing.mp4", load}};
    // Taken once the test files are in place, so the comparison after the loop catches an output
    // or a temporary left by any of the cases.
    const QStringList before = entries();
    for (const Case& c : cases) {
        const Compressed out = compressFile(file(QString::fromUtf8(c.name)), {});
        ASSERT_TRUE(out.error()) << c.name;
        EXPECT_EQ(out.error()->errorDescription(), c.expected) << c.name;
        // Each of these failures comes before the first report, so a bad file shows no progress at
        // all.
        EXPECT_TRUE(out.reports.isEmpty()) << c.name;
    }
    EXPECT_EQ(entries(), before);
}

TEST_F(VideoCompressorTest, CancelMidFileOrAfterTheLastFrameLeavesNothing)
{
    const QString source = clip();
    const QByteArray bytes = readFile(source);
    {
        CancellationToken token;
        // The first report cancels. The callback runs on this thread while the worker goes on, so
        // the token is used from two threads at once.
        const Compressed out = compressFile(source, {}, token, [&](double) { token.cancel(); });
        ASSERT_TRUE(out.error());
        EXPECT_EQ(out.error()->kind, CompressError::cancelled);
        EXPECT_FALSE(out.reports.contains(1.0));
    }
    {
        // Cancelled at the first look at the file system after all frames
        // were written: the check of the source before the name is chosen.
        static CancellationToken* late = nullptr;
        CancellationToken token;
        late = &token;
        // The lambda captures nothing and reaches the token through the static pointer, which
        // needs no capture.
        PosixFile::setProbeHook([](const QString&) {
            if (late)
                late->cancel();
        });
        const Compressed out = compressFile(source, {}, token);
        // Taken off before the token goes out of scope, since the hook would otherwise go on
        // cancelling through a dangling pointer. The worker has been joined by now, so no call can
        // still be running.
        PosixFile::setProbeHook(nullptr);
        late = nullptr;
        ASSERT_TRUE(out.error());
        EXPECT_EQ(out.error()->kind, CompressError::cancelled);
        EXPECT_FALSE(out.reports.contains(1.0));
    }
    // One listing covers both runs: neither an output nor a hidden temporary may stand beside the
    // source.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("clip.mp4")});
    EXPECT_EQ(readFile(source), bytes);
    EXPECT_TRUE(PartialOutputs::shared().paths().isEmpty());
}

TEST_F(VideoCompressorTest, TakenNamesPushTheOutputOn)
{
    const QString source = clip();
    // A folder counts as taken; a file made while the run goes on too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("clip-压缩.mp4")));
    // Limits the write to the first report. A later write would put "mine" back if the output had
    // taken that name, and so hide the loss from the last check.
    bool made = false;
    const Compressed out = compressFile(source, {Codec::h264, Resolution::p480, 1}, CancellationToken(), [&](double) {
        if (!made)
            writeFile(file(QStringLiteral("clip-压缩 (2).mp4")), "mine");
        made = true;
    });
    ASSERT_TRUE(out.result());
    // The folder holds the plain name and the file made during the run holds (2). A name settled
    // before the run began could not have come out as (3).
    EXPECT_EQ(out.result()->output, file(QStringLiteral("clip-压缩 (3).mp4")));
    EXPECT_EQ(readFile(file(QStringLiteral("clip-压缩 (2).mp4"))), QByteArray("mine"));
}

TEST_F(VideoCompressorTest, SourceRemovedMidRunFailsAndLeavesNothing)
{
    const QString source = clip();
    bool removed = false;
    // On POSIX systems an open file stays readable after its name is removed, so reading can go on
    // to the last frame. The check of the source before the output gets its name has to notice the
    // loss.
    const Compressed out = compressFile(source, {}, CancellationToken(), [&](double) {
        if (!removed)
            QFile::remove(source);
        removed = true;
    });
    ASSERT_TRUE(out.error());
    EXPECT_EQ(out.error()->kind, CompressError::cannotRead);
    // Empty altogether: the source was deleted by the callback, and the run may leave neither an
    // output nor a temporary in its place.
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(',')).toStdString();
}

TEST_F(VideoCompressorTest, TransportStreamStartingLateStartsAtZeroWithEveryFrameInOrder)
{
    const QString source = lumaTransportStream();
    const Compressed out = compressFile(source, {Codec::h264, Resolution::original, 0});
    ASSERT_TRUE(out.result()) << out.error()->errorDescription().toStdString();
    const VideoProbe probe = VideoProbe::of(out.result()->output);
    // Stops the test on a wrong count, as first() below needs a list that is not empty.
    ASSERT_EQ(probe.lumas.size(), 60);
    // Where the source's first picture stands against its sound, from zero.
    const VideoProbe before = VideoProbe::of(source);
    // The late start must go from picture and sound alike, so the gap between them survives to
    // within 2 ms. 60 frames in 2.4 s are 0.04 s each, so the limit of 0.05 s below is little more
    // than one frame.
    EXPECT_NEAR(probe.frameTimes.first(), before.frameTimes.first(), 0.002);
    EXPECT_LT(probe.frameTimes.first(), 0.05);
    EXPECT_NEAR(probe.duration, 2.4, 0.1);
    // Frames are told apart by brightness, so a swapped or repeated picture can show as a wrong
    // value at its index. The margin of 4 allows for lossy encoding.
    for (int n = 0; n < probe.lumas.size(); ++n)
        EXPECT_NEAR(probe.lumas[n], frameLuma(n), 4) << n;
    EXPECT_EQ(audioOf(out.result()->output).size(), 1);
}
