/*
 * Exercises video export and frame capture end to end: clips made by the ffmpeg tool go in, and
 * the written files are read back and measured. Table-driven tests first pin output names,
 * containers and time stamps, which need no media. The fixture tests then export or capture and
 * compare the result with known frame greys, times, matrices and the place of a red square.
 * Several tests list the folder before the call and require the same listing after it, so that a
 * leftover temporary counts as a failure. The fixture gives each test its own folder, yet the
 * file-size limit and the signal handling belong to the whole process, so the test that changes
 * them puts them back itself.
 */
#include "Services/VideoExporter.h"

#include "Platform/AtomicFileWriter.h"
#include "Services/ThreadAlarm.h"
#include "Services/MediaInput.h"
#include "Services/VideoFixture.h"
#include "Services/VideoOrientation.h"
#include "Services/VideoProbe.h"
#include "Services/VideoTransform.h"
#include "TestSupport.h"

#include <QDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace TestSupport;

namespace {

// Entries of the folder that are not the listed ones, hidden ones included.
QStringList othersIn(const QString& folder, const QStringList& known)
{
    // Hidden entries must be asked for by name: QDir leaves dot files out of a listing by default,
    // and a hidden temporary would then pass unnoticed.
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!known.contains(name))
            out << name;
    return out;
}

// Exports with a token that is never cancelled and drops the progress value. Tests that check
// progress or cancelling call exportVideo directly.
EditSaveResult exportOf(const QString& source, std::optional<VideoExporter::TimeRange> range, int turns = 0,
                        const QString& suffix = QStringLiteral("-剪辑"))
{
    std::atomic<double> progress{0};
    return VideoExporter::exportVideo(source, range, turns, suffix, progress, CancellationToken::never());
}

} // namespace

TEST(VideoExporterNamesTest, NamesAndContainers)
{
    // n is a zero-based attempt number: 0 adds nothing to the name, 1 adds " (2)" and 2 adds "
    // (3)". The extension is matched whatever its case and written in lower case. One that is
    // neither mp4 nor m4v, or none at all, becomes .mov, and only the last extension is cut off,
    // so "clip.2024.mp4" keeps its "2024".
    const struct {
        const char* source;
        int n;
        const char* name;
        const char* muxer;
    } cases[] = {
        {"/v/a.MP4", 0, "a-剪辑.mp4", "mp4"},
        {"/v/a.m4v", 0, "a-剪辑.m4v", "ipod"},
        {"/v/a.M4V", 1, "a-剪辑 (2).m4v", "ipod"},
        {"/v/a.mkv", 0, "a-剪辑.mov", "mov"},
        {"/v/a.avi", 0, "a-剪辑.mov", "mov"},
        {"/v/a.mts", 0, "a-剪辑.mov", "mov"},
        {"/v/a", 0, "a-剪辑.mov", "mov"},
        {"/v/clip.2024.mp4", 2, "clip.2024-剪辑 (3).mp4", "mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = QString::fromUtf8(c.source);
        EXPECT_EQ(VideoExporter::exportName(source, QStringLiteral("-剪辑"), c.n), QString::fromUtf8(c.name));
        EXPECT_EQ(VideoExporter::outputType(source).muxer, QLatin1String(c.muxer));
    }
    // A long name keeps within 255 bytes, the tail whole.
    const QString longName = QStringLiteral("/v/") + QString(120, QChar(0x89c6)) + QStringLiteral(".mp4");
    // Each of the 120 characters takes 3 bytes in UTF-8, 360 in all. The tail "-旋转 (2).mp4" takes
    // 1 + 6 + 4 + 4 = 15 bytes, which leaves at most 240 bytes, or 80 characters, for the base
    // name. The limit counts bytes, not characters.
    const QString fitted = VideoExporter::exportName(longName, QStringLiteral("-旋转"), 1);
    EXPECT_LE(fitted.toUtf8().size(), 255);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("-旋转 (2).mp4")));
    EXPECT_TRUE(VideoExporter::captureName(longName, 75.25, 0).toUtf8().size() <= 255);
    // 75.25 s is 1 minute, 15 seconds and 250 milliseconds. The counter goes after the stamp and
    // before the extension.
    EXPECT_EQ(VideoExporter::captureName(QStringLiteral("/v/clip.mov"), 75.25, 0), QStringLiteral("clip 截帧 01-15-250.jpg"));
    EXPECT_EQ(VideoExporter::captureName(QStringLiteral("/v/clip.mov"), 75.25, 1),
              QStringLiteral("clip 截帧 01-15-250 (2).jpg"));
}

TEST(VideoExporterNamesTest, FrameStamps)
{
    // Minutes run on past 59 instead of turning into hours: 3725.25 s is 62 × 60 + 5.25.
    // Milliseconds are cut, not rounded: the double nearest 10.7 lies just below it and gives 699,
    // and 59.999 cannot spill into the next minute. Negative, NaN and infinite times give the zero
    // stamp.
    const struct {
        double seconds;
        const char* stamp;
    } cases[] = {
        {75.25, "01-15-250"}, {3725.25, "62-05-250"}, {-3, "00-00-000"}, {0, "00-00-000"},
        {10.7, "00-10-699"}, {std::nan(""), "00-00-000"}, {INFINITY, "00-00-000"}, {59.999, "00-59-999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(VideoExporter::frameStamp(c.seconds).toStdString(), c.stamp);
    }
}

// The trimmed copy lasts the range to within a frame and starts on the
// frame at the range's start, also when that is no key frame; the frames
// before it are in the file but hidden.
TEST_F(VideoFixture, TrimStartsOnTheStartFrameAndLastsTheRange)
{
    // At 25 frames a second a frame lasts 0.04 s, so 0.52 s is frame 13, one past the key frame
    // 12, and 0.48 s is frame 12 itself. The clip has 60 frames: from 2.0 s, frame 50, only 10
    // remain even though the range ends at 9.0 s. The transport stream gives the same frames for
    // the same range, since times count from its first frame and not from its clock.
    const struct {
        const char* what;
        QString source;
        double start, end;
        int firstFrame, frames;
        const char* name;
    } cases[] = {
        {"mid-GOP start", lumaClip(), 0.52, 1.52, 13, 25, "luma-剪辑.mp4"},
        {"on a key frame", lumaClip(QStringLiteral("key.mp4")), 0.48, 0.96, 12, 12, "key-剪辑.mp4"},
        {"to the end and past", lumaClip(QStringLiteral("tail.mp4")), 2.0, 9.0, 50, 10, "tail-剪辑.mp4"},
        {"transport stream with a late clock", lumaTransportStream(), 0.52, 1.52, 13, 25, "luma-剪辑.mov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole source is kept in memory so that the check after the export catches a change
        // to even one byte.
        const QByteArray before = readFile(c.source);
        const EditSaveResult result = exportOf(c.source, VideoExporter::TimeRange{c.start, c.end});
        ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
        EXPECT_EQ(*result.outputPath, file(QString::fromUtf8(c.name)));
        EXPECT_EQ(readFile(c.source), before);
        const VideoProbe probe = VideoProbe::of(*result.outputPath);
        ASSERT_FALSE(probe.lumas.isEmpty());
        // Frame 13 has luma 16 + 52 · 219/255 = 60.66, rounded to 61. The key frame 12 has 57,
        // which is outside the tolerance of 3, so a copy that shows the hidden lead-in frame fails
        // here.
        EXPECT_NEAR(probe.lumas.first(), frameLuma(c.firstFrame), 3);
        EXPECT_NEAR(probe.frameTimes.first(), 0.0, 0.001);
        EXPECT_NEAR(probe.lumas.size(), c.frames, 1);
        // The tolerance is one frame of 0.04 s plus a little for rounding.
        EXPECT_NEAR(probe.duration, c.frames / 25.0, 0.041);
        EXPECT_EQ(probe.audioStreams, 1);
    }
}

TEST_F(VideoFixture, TurnedCopyCarriesTheMatrixAndEveryFrame)
{
    const QString source = lumaClip();
    std::atomic<double> progress{0};
    // One turn back is the same as three forward, so -1 has to come out as the matrix and the
    // orientation of 3 quarter turns.
    const EditSaveResult result = VideoExporter::exportVideo(source, std::nullopt, -1, QStringLiteral("-旋转"),
                                                             progress, CancellationToken::never());
    ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
    EXPECT_EQ(*result.outputPath, file(QStringLiteral("luma-旋转.mp4")));
    // The caller's progress value must end at exactly 1, not merely near it.
    EXPECT_DOUBLE_EQ(progress.load(), 1.0);
    const VideoProbe probe = VideoProbe::of(*result.outputPath);
    ASSERT_TRUE(probe.matrix);
    EXPECT_EQ(*probe.matrix, VideoTransform::compose(std::nullopt, 64, 64, 3));
    EXPECT_EQ(VideoOrientation::from(probe.matrix).quarterTurns, 3);
    // 2.4 s at 25 frames a second is 60 frames. With no range given, none may be lost at either
    // end.
    EXPECT_EQ(probe.lumas.size(), 60);
    EXPECT_NEAR(probe.duration, 2.4, 0.05);

    // Turned again from the turned copy: the turns add up, and the name
    // after a taken one is " (2)".
    const EditSaveResult again = exportOf(*result.outputPath, std::nullopt, 2, QStringLiteral("-旋转"));
    ASSERT_TRUE(again.succeeded());
    // The copy already carries 3 quarter turns; 2 more make 5, which is 1 after a full turn is
    // taken off. Replacing the old matrix instead of adding to it would give 2.
    EXPECT_EQ(VideoOrientation::from(VideoProbe::of(*again.outputPath, false).matrix).quarterTurns, 1);
    // This exports the first source again, whose plain name the first copy still holds. The copy
    // of the copy does not compete for it, because its base name already ends in the suffix.
    const EditSaveResult second = exportOf(source, std::nullopt, 1, QStringLiteral("-旋转"));
    ASSERT_TRUE(second.succeeded());
    EXPECT_EQ(*second.outputPath, file(QStringLiteral("luma-旋转 (2).mp4")));
}

// An .m4v source gives an .m4v copy of the iPod kind, with the source's
// permission bits.
TEST_F(VideoFixture, M4vCopyKeepsItsKindAndMode)
{
    const QString source = lumaClip(QStringLiteral("clip.m4v"));
    // 0640 differs from the usual mode of a new file, so the check below cannot pass by way of a
    // common umask such as 022.
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0640), 0);
    const EditSaveResult result = exportOf(source, VideoExporter::TimeRange{0.2, 1.0}, 1);
    ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
    EXPECT_EQ(*result.outputPath, file(QStringLiteral("clip-剪辑.m4v")));
    // An MP4 file opens with a 4-byte box size, then the box type "ftyp" and the 4-byte major
    // brand, so bytes 4 to 11 tell which kind was written.
    EXPECT_EQ(readFile(*result.outputPath).mid(4, 8), QByteArray("ftypM4V "));
    // The mask covers read, write and execute for owner, user, group and other, so an extra bit
    // fails as well as a missing one. Qt reports the rights of the current user apart from those
    // of the owner; here they are the same person, hence both pairs.
    EXPECT_EQ(QFileInfo(*result.outputPath).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

TEST_F(VideoFixture, HevcStaysHvc1)
{
    // The source is deliberately tagged hev1, so the hvc1 found in the copy must have been set by
    // the export and cannot have been carried over.
    const QString source = sharedClip(QStringLiteral("hevc.mov"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=64x64:rate=25:duration=0.4"), QStringLiteral("-c:v"),
                                       QStringLiteral("libx265"), QStringLiteral("-x265-params"),
                                       QStringLiteral("log-level=none"), QStringLiteral("-tag:v"),
                                       QStringLiteral("hev1"), QStringLiteral("-f"), QStringLiteral("mov")});
    const EditSaveResult result = exportOf(source, std::nullopt, 1, QStringLiteral("-旋转"));
    ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
    EXPECT_EQ(*result.outputPath, file(QStringLiteral("hevc-旋转.mov")));
    const VideoProbe probe = VideoProbe::of(*result.outputPath);
    EXPECT_EQ(probe.codecTag, QByteArray("hvc1"));
    // All 10 frames of the 0.4 s clip must also decode, which shows that the new tag still goes
    // with usable decoder settings.
    EXPECT_EQ(probe.lumas.size(), 10);
}

// A stream MP4 cannot hold goes into a QuickTime file under the .mp4 name.
TEST_F(VideoFixture, StreamTheContainerRefusesFallsBackToQuickTime)
{
    const QString source = sharedClip(QStringLiteral("pcm.mov"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=64x64:rate=25:duration=0.4"), QStringLiteral("-f"),
                                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=duration=0.4"), QStringLiteral("-c:v"),
                                       QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16be"),
                                       QStringLiteral("-f"), QStringLiteral("mov")});
    const QString asMp4 = file(QStringLiteral("pcm.mp4"));
    // The sound is raw PCM, which ffmpeg writes to a .mov without trouble. Renaming the file
    // afterwards makes the export choose the MP4 container from the extension and so meet a stream
    // that does not fit.
    ASSERT_TRUE(QFile::rename(source, asMp4));
    const EditSaveResult result = exportOf(asMp4, std::nullopt, 1);
    ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
    EXPECT_EQ(*result.outputPath, file(QStringLiteral("pcm-剪辑.mp4")));
    // The brand is "qt" padded with two spaces to 4 bytes. The name stays .mp4, so only the
    // content shows that the fallback took place.
    EXPECT_EQ(readFile(*result.outputPath).mid(4, 8), QByteArray("ftypqt  "));
    EXPECT_EQ(VideoProbe::of(*result.outputPath, false).audioStreams, 1);
}

TEST_F(VideoFixture, CoverArtAndSecondVideoTracksAreLeftOut)
{
    const QString clip = lumaClip();
    QImage cover(32, 32, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(file(QStringLiteral("cover.png"))));
    const QString withCover = file(QStringLiteral("cover-first.mp4"));
    // The picture is mapped first and marked as attached, so it becomes stream 0, ahead of the
    // real video. Code that simply takes the first video stream would export the cover.
    run({QStringLiteral("-i"), file(QStringLiteral("cover.png")), QStringLiteral("-i"), clip, QStringLiteral("-map"),
         QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
         QStringLiteral("-disposition:v:0"), QStringLiteral("attached_pic"), withCover});
    const QString twoTracks = file(QStringLiteral("two-tracks.mov"));
    // Here both tracks are real video. The second is 32×32, so the size check below tells which of
    // the two was kept.
    run({QStringLiteral("-i"), clip, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=32x32:rate=25:duration=2.4"), QStringLiteral("-map"), QStringLiteral("0:v"),
         QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"), QStringLiteral("0:a"),
         QStringLiteral("-c:v:0"), QStringLiteral("copy"), QStringLiteral("-c:v:1"), QStringLiteral("mpeg4"),
         QStringLiteral("-c:a"), QStringLiteral("copy"), twoTracks});
    for (const QString& source : {withCover, twoTracks}) {
        SCOPED_TRACE(source.toStdString());
        const EditSaveResult result = exportOf(source, VideoExporter::TimeRange{0.0, 1.0});
        ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
        const VideoProbe probe = VideoProbe::of(*result.outputPath);
        EXPECT_EQ(probe.videoStreams, 1);
        EXPECT_EQ(probe.audioStreams, 1);
        EXPECT_EQ(probe.size, QSize(64, 64));
        // 1.0 s at 25 frames a second is 25 frames; a still cover picture would give far fewer.
        EXPECT_NEAR(probe.lumas.size(), 25, 1);
    }
}

TEST_F(VideoFixture, InputsThatCannotBeExported)
{
    const QString clip = lumaClip();
    const QString audioOnly = file(QStringLiteral("sound.mp4"));
    run({QStringLiteral("-i"), clip, QStringLiteral("-vn"), QStringLiteral("-c"), QStringLiteral("copy"), audioOnly});
    writeFile(file(QStringLiteral("notes.mp4")), "just some text\n");
    // The playlist names a clip that exists and can be exported. Failure is therefore the right
    // result only because the playlist itself is refused and not followed to that clip.
    writeFile(file(QStringLiteral("list.mp4")), "#EXTM3U\n#EXTINF:1,\n" + QFile::encodeName(clip) + "\n");
    const QString matroska = file(QStringLiteral("other.mp4"));
    // A real Matroska file under an .mp4 name: the extension alone must not get it through.
    run({QStringLiteral("-i"), clip, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
         QStringLiteral("matroska"), matroska});
    // The range rows use a good clip, so that only the range can be the cause. The clip lasts 2.4
    // s, which puts 5.0 to 6.0 wholly outside. NaN compares false with everything, so a plain "end
    // <= start" test would let it pass.
    const struct {
        const char* what;
        QString source;
        std::optional<VideoExporter::TimeRange> range;
        const char* message;
    } cases[] = {
        {"audio only", audioOnly, std::nullopt, "这个文件里没有视频轨道。"},
        {"text", file(QStringLiteral("notes.mp4")), std::nullopt, "导出失败。"},
        {"playlist", file(QStringLiteral("list.mp4")), std::nullopt, "导出失败。"},
        {"a container not listed", matroska, std::nullopt, "导出失败。"},
        {"empty range", clip, VideoExporter::TimeRange{1.0, 1.0}, "导出失败。"},
        {"inverted range", clip, VideoExporter::TimeRange{1.5, 0.5}, "导出失败。"},
        {"range past the end", clip, VideoExporter::TimeRange{5.0, 6.0}, "导出失败。"},
        {"not a number", clip, VideoExporter::TimeRange{std::nan(""), 1.0}, "导出失败。"},
    };
    // Listed after the inputs are made, so that whatever is new later came from the export or the
    // capture.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EditSaveResult result = exportOf(c.source, c.range);
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.errorMessage.value_or(QString()).toStdString(), c.message);
        // Rows without a range have a bad file, which capture must refuse with the same message.
        // The other rows have a good file, from which a capture would succeed.
        if (!c.range) {
            const EditSaveResult capture = VideoExporter::captureFrame(c.source, 0.5, 0, CancellationToken::never());
            EXPECT_FALSE(capture.succeeded());
            EXPECT_EQ(capture.errorMessage.value_or(QString()).toStdString(), c.message);
        }
        EXPECT_EQ(othersIn(dir.path(), before), QStringList());
    }
}

// A full disk and a folder we may not write: the reason, no file left
// behind, the source as it was.
TEST_F(VideoFixture, WriteFailuresLeaveNothing)
{
    const QString clip = lumaClip();
    const QString square = squareClip(QStringLiteral("square.mp4"), VideoTransform::identity());
    const QByteArray bytes = readFile(clip);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    {
        // Files may not grow past 1 KiB: writes fail as on a full disk.
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing the file-size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write returns an error instead, and the code under test can handle
        // it.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered. A process may raise it again up to the hard limit
        // without special rights, which is what makes the restore below possible.
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const EditSaveResult result = exportOf(clip, std::nullopt, 1);
        // A JPEG of up to 1024 bytes would still be written under this limit, so the picture has
        // to be big enough to pass it. The capture therefore uses the 320×180 clip and not the
        // 64×64 one.
        const EditSaveResult capture = VideoExporter::captureFrame(square, 0.1, 0, CancellationToken::never());
        // The limit goes back first and the signal second: the other way round, a write past the
        // limit in between would kill the process. Both come before the checks, because the limit
        // holds for every file the test program writes.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(result.succeeded());
        // Only the start of the message is compared, as the reason that follows comes from the
        // failed write.
        EXPECT_TRUE(result.errorMessage.value_or(QString()).startsWith(QStringLiteral("写入文件失败：")));
        EXPECT_FALSE(capture.succeeded());
        EXPECT_EQ(othersIn(dir.path(), before), QStringList());
    }
    EXPECT_EQ(readFile(clip), bytes);
    {
        // Mode bits do not stop root, who can create files even in a 0555 folder, so the second
        // half means something only for a user they apply to.
        ASSERT_TRUE(TestSupport::permissionsBind());
        // Without write permission on the folder no file can be created in it, while the clip
        // inside stays readable. The mode is put back before the checks, since QTemporaryDir must
        // later delete the folder's entries, which needs that permission too.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        const EditSaveResult result = exportOf(clip, std::nullopt, 1);
        const EditSaveResult capture = VideoExporter::captureFrame(clip, 0.5, 0, CancellationToken::never());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_FALSE(result.succeeded());
        EXPECT_FALSE(result.errorMessage.value_or(QString()).isEmpty());
        EXPECT_EQ(capture.errorMessage.value_or(QString()), QStringLiteral("无法创建图片文件。"));
    }
    EXPECT_EQ(othersIn(dir.path(), before), QStringList());
    EXPECT_EQ(readFile(clip), bytes);
}

// Cancelled part-way, the export removes its temporary and says so.
TEST_F(VideoFixture, CancelRemovesTheTemporary)
{
    // Long enough that most of the copy is still to come when the cancel comes.
    const QString clip = sharedClip(QStringLiteral("longer.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=64x64:rate=25:duration=200"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The handler below is a lambda without captures, so it can reach these two only if they have
    // static storage.
    static std::atomic<double> progress{0};
    static CancellationToken token;
    // Static values outlive the test body. When the test is repeated in one process, the old
    // progress and the cancelled token would otherwise stop the next export at once.
    progress.store(0);
    token = CancellationToken();
    // The exporting thread itself cancels once 2 % is done: a thread watching
    // the progress may not run again until the copy has ended.
    const ThreadAlarm alarm(SIGUSR2, [](int) {
        // This runs as a signal handler and may interrupt the export anywhere, even inside an
        // allocation. Keep it to async-signal-safe work: no locks, no allocation, no Qt strings.
        if (progress.load() >= 0.02)
            token.cancel();
    });
    // Without the alarm nothing would cancel the token, and the export would run to its end.
    ASSERT_TRUE(alarm.armed());
    const EditSaveResult result =
        VideoExporter::exportVideo(clip, std::nullopt, 1, QStringLiteral("-旋转"), progress, token);
    // Tells a cancel that never came from one that the export did not obey.
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(result.errorMessage.value_or(QString()), QStringLiteral("已取消导出。"));
    EXPECT_EQ(othersIn(dir.path(), before), QStringList());
}

TEST_F(VideoFixture, CaptureTakesTheFrameOnScreen)
{
    // The frame on screen at a time is the last one that starts at or before it. Frame 29 covers
    // 1.16 s to 1.20 s, so 1.199 s still belongs to it and 1.20 s is frame 30. Past the end, the
    // last frame, 59, is taken; it starts at 2.36 s, and the name says 359 because of the
    // truncation.
    const struct {
        const char* what;
        QString source;
        double seconds;
        int frame;
        const char* name;
    } cases[] = {
        // Named by the frame's own time, milliseconds truncated from the
        // floating-point value (1.2 s is 1.19999…).
        {"inside frame 7", lumaClip(), 7 / 25.0 + 0.01, 7, "luma 截帧 00-00-280.jpg"},
        {"just before frame 30", lumaClip(), 30 / 25.0 - 0.001, 29, "luma 截帧 00-01-159.jpg"},
        {"exactly on frame 30", lumaClip(), 30 / 25.0, 30, "luma 截帧 00-01-199.jpg"},
        {"at 0", lumaClip(), 0, 0, "luma 截帧 00-00-000.jpg"},
        {"past the end", lumaClip(), 9, 59, "luma 截帧 00-02-359.jpg"},
        {"transport stream, inside frame 20", lumaTransportStream(), 20 / 25.0 + 0.03, 20, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EditSaveResult result = VideoExporter::captureFrame(c.source, c.seconds, 0, CancellationToken::never());
        ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
        // The transport stream's row has no expected name; its grey alone identifies the frame.
        if (c.name) {
            EXPECT_EQ(QFileInfo(*result.outputPath).fileName().toStdString(), c.name);
        }
        const QImage image(*result.outputPath);
        ASSERT_EQ(image.size(), QSize(64, 64));
        // Neighbouring frames are 4 grey levels apart and the tolerance is 3, so the exact grey of
        // the frame before or after does not pass.
        EXPECT_NEAR(qGray(image.pixel(32, 32)), frameGrey(c.frame), 3);
        QFile::remove(*result.outputPath);
    }
    // The transport stream's name counts from its first frame too.
    const EditSaveResult ts = VideoExporter::captureFrame(lumaTransportStream(QStringLiteral("again.mts")), 1.0, 0,
                                                          CancellationToken::never());
    ASSERT_TRUE(ts.succeeded());
    // Frame 24 starts at 0.96 s and frame 25 at 1.0 s, which may truncate to 999. The prefix
    // accepts either, but not a time read straight from the stream's clock, which was shifted by
    // 1.4 s.
    EXPECT_TRUE(QFileInfo(*ts.outputPath).fileName().startsWith(QStringLiteral("again 截帧 00-00-9")))
        << QFileInfo(*ts.outputPath).fileName().toStdString();
    // A second capture of the same frame takes the next free name.
    const EditSaveResult first = VideoExporter::captureFrame(lumaClip(), 0.5, 0, CancellationToken::never());
    // 0.5 s lies in frame 12, shown from 0.48 s to 0.52 s, hence the 480 in both names. Making the
    // clip again replaces only the clip, so the first capture still holds the plain name.
    const EditSaveResult second = VideoExporter::captureFrame(lumaClip(), 0.5, 0, CancellationToken::never());
    ASSERT_TRUE(first.succeeded() && second.succeeded());
    EXPECT_EQ(QFileInfo(*second.outputPath).fileName().toStdString(), "luma 截帧 00-00-480 (2).jpg");
}

// The square sits at the top left of the coded picture; where it shows
// follows the stream's matrix and the preview's turns. Red stays red.
TEST_F(VideoFixture, CaptureShowsTheTurnsAndTheColours)
{
    const DisplayMatrix quarter = VideoTransform::compose(std::nullopt, 320, 180, 1);
    // The points are centres of the 40×40 square after turning clockwise. One turn of the 320×180
    // picture gives 180×320 with the square at x 140 to 180, y 0 to 40, centre (160, 20). Two
    // turns put it at the bottom right, centre (300, 160). The stream's turn and the preview's add
    // up, so 1 + 3 is upright again.
    const struct {
        const char* what;
        DisplayMatrix matrix;
        int turns;
        QSize size;
        QPoint square;
    } cases[] = {
        {"upright", VideoTransform::identity(), 0, QSize(320, 180), QPoint(20, 20)},
        {"turned once by the preview", VideoTransform::identity(), 1, QSize(180, 320), QPoint(160, 20)},
        {"a phone's quarter turn", quarter, 0, QSize(180, 320), QPoint(160, 20)},
        {"a phone's turn and three more", quarter, 3, QSize(320, 180), QPoint(20, 20)},
        {"a phone's turn and one more", quarter, 1, QSize(320, 180), QPoint(300, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = squareClip(QStringLiteral("square.mp4"), c.matrix);
        const EditSaveResult result = VideoExporter::captureFrame(source, 0.2, c.turns, CancellationToken::never());
        ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
        const QImage image(*result.outputPath);
        ASSERT_EQ(image.size(), c.size);
        // Sampled at the middle of the square, away from its edges, where reduced colour
        // resolution and JPEG compression mix red with blue.
        const QColor red = image.pixelColor(c.square);
        // Read as BT.601, this red comes out near (233, 0, 2).
        EXPECT_GT(red.red(), 245) << red.name().toStdString();
        EXPECT_LT(red.green(), 12) << red.name().toStdString();
        EXPECT_LT(red.blue(), 12) << red.name().toStdString();
        // The middle of the picture lies outside the square in each of these orientations, so it
        // has to be the blue background.
        const QColor blue = image.pixelColor(c.size.width() / 2, c.size.height() / 2);
        EXPECT_LT(blue.red(), 20);
        EXPECT_GT(blue.blue(), 235);
        QFile::remove(*result.outputPath);
    }
}

// Another player (the ffmpeg tool, which turns pictures by the display
// matrix) shows a turned copy the way the preview and the capture do.
TEST_F(VideoFixture, TurnedCopyPlaysTurnedElsewhere)
{
    const DisplayMatrix quarter = VideoTransform::compose(std::nullopt, 320, 180, 1);
    // Three clockwise turns bring the top left corner to the bottom left: the square then covers x
    // 0 to 40 and y 280 to 320, centre (20, 300).
    const struct {
        const char* what;
        DisplayMatrix matrix;
        int turns;
        QSize size;
        QPoint square;
    } cases[] = {
        {"one turn", VideoTransform::identity(), 1, QSize(180, 320), QPoint(160, 20)},
        {"three turns", VideoTransform::identity(), 3, QSize(180, 320), QPoint(20, 300)},
        {"a phone's turn and one more", quarter, 1, QSize(320, 180), QPoint(300, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = squareClip(QStringLiteral("square.mp4"), c.matrix);
        const EditSaveResult result = exportOf(source, std::nullopt, c.turns, QStringLiteral("-旋转"));
        ASSERT_TRUE(result.succeeded()) << result.errorMessage->toStdString();
        const QString png = file(QStringLiteral("shown.png"));
        run({QStringLiteral("-i"), *result.outputPath, QStringLiteral("-frames:v"), QStringLiteral("1"), png});
        const QImage shown(png);
        ASSERT_EQ(shown.size(), c.size);
        // The limits are wider than in the capture test because only the place of the square
        // matters here: a red of (233, 0, 2) passes too.
        EXPECT_GT(shown.pixelColor(c.square).red(), 200);
        EXPECT_LT(shown.pixelColor(c.square).blue(), 60);
        const EditSaveResult capture = VideoExporter::captureFrame(source, 0.1, c.turns, CancellationToken::never());
        ASSERT_TRUE(capture.succeeded());
        EXPECT_EQ(QImage(*capture.outputPath).size(), c.size);
        EXPECT_GT(QImage(*capture.outputPath).pixelColor(c.square).red(), 200);
        // Each row uses the same source name, so a copy left behind would push the next row's
        // export to a numbered name.
        for (const QString& made : {*result.outputPath, *capture.outputPath, png})
            QFile::remove(made);
    }
}

// Two transport streams joined, the second with another program and sound:
// streams appear part-way through reading.
TEST_F(VideoFixture, TransportStreamThatChangesPartWay)
{
    // The first part is 8 s of video alone, 200 frames. The second is 2 s with sound, on other
    // stream ids, its clock moved on by 8 s so that time continues across the join.
    const QString first = file(QStringLiteral("a.ts")), second = file(QStringLiteral("b.ts"));
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=s=64x64:r=25:d=8"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-f"), QStringLiteral("mpegts"), first});
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=s=64x64:r=25:d=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=2"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-mpegts_pmt_start_pid"), QStringLiteral("0x1000"), QStringLiteral("-mpegts_start_pid"),
         QStringLiteral("0x200"), QStringLiteral("-output_ts_offset"), QStringLiteral("8"), QStringLiteral("-f"),
         QStringLiteral("mpegts"), second});
    const QString joined = file(QStringLiteral("joined.mts"));
    // A transport stream is a run of self-contained packets without an index for the whole file,
    // so joining the bytes gives a readable stream.
    writeFile(joined, readFile(first) + readFile(second));
    const EditSaveResult whole = exportOf(joined, std::nullopt, 1);
    ASSERT_TRUE(whole.succeeded()) << whole.errorMessage->toStdString();
    // The 200 frames before the change must survive. Whether the 50 after it are kept is left
    // open.
    EXPECT_GE(VideoProbe::of(*whole.outputPath).lumas.size(), 200);
    // The range spans the join at 8 s, so the new streams turn up in the middle of the copy.
    const EditSaveResult part = exportOf(joined, VideoExporter::TimeRange{7.0, 9.0});
    ASSERT_TRUE(part.succeeded()) << part.errorMessage->toStdString();
    // 9.0 s lies after the end of the first part, so the capture has to read past the change. Only
    // its success is checked, not which picture it gives.
    const EditSaveResult capture = VideoExporter::captureFrame(joined, 9.0, 0, CancellationToken::never());
    EXPECT_TRUE(capture.succeeded());
}

// Wide pixels come out at the width they are shown at, then turned.
TEST_F(VideoFixture, CaptureShowsTheSampleAspect)
{
    const QString source = file(QStringLiteral("wide.mp4"));
    run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=s=64x48:r=25:d=0.4,setsar=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), source});
    // A sample aspect of 2 makes 64×48 coded pixels show as 128×48, and one turn makes that
    // 48×128. Turning first and widening afterwards would give 96×64 instead.
    for (const auto& [turns, size] : {std::pair{0, QSize(128, 48)}, std::pair{1, QSize(48, 128)}}) {
        const EditSaveResult result = VideoExporter::captureFrame(source, 0.1, turns, CancellationToken::never());
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(QImage(*result.outputPath).size(), size);
        QFile::remove(*result.outputPath);
    }
}
