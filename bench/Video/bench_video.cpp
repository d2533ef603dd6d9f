// Video copies and frame captures against the ffmpeg tool on a long 1080p
// file: a five-minute trim from the middle (three runs each, alternating,
// medians), a whole-file turned copy, and captures at ten times.
//   bench_video [SOURCE.mp4]
// Without an argument the source is made once by ffmpeg (10 minutes of
// 1080p30 H.264 with noise and AAC, about 1 GB) and kept in
// $TMPDIR/lumvex-bench-video for later runs.
#include "Services/VideoExporter.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Blocks until the program ends, with no time limit, and gives true only for a normal exit with
// code 0; a program that can't be started gives false. By the time it returns the child has been
// waited for, which is what makes its CPU time show up under RUSAGE_CHILDREN.
bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    // The tool's error messages go straight to this program's stderr, while its standard output is
    // captured and dropped.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// CPU seconds (user and system) of this process or of its waited-for
// children.
double cpuSeconds(int who)
{
    // The kernel's figures are running totals, so callers take the difference of two readings.
    // Microseconds are added as a fraction: 1 s 500000 µs user and 0 s 250000 µs system give 1.75.
    struct rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall-clock time of one call. A failed run is reported on stderr and its time is returned all the
// same, so the callers' lists keep one entry per run.
double seconds(const std::function<bool()>& work)
{
    QElapsedTimer t;
    t.start();
    if (!work())
        std::fprintf(stderr, "a run failed\n");
    return double(t.nsecsElapsed()) / 1e9;
}

QString makeSource(const QString& ffmpeg)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/lumvex-bench-video");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/source-1080p30.mp4");
    // size() is 0 for a missing file too, so one test covers both missing and empty.
    if (QFileInfo(path).size() > 0)
        return path;
    std::printf("making the 10-minute 1080p source once (a few minutes)…\n");
    std::fflush(stdout);
    // Encoded under another name in the same folder and renamed only on success, so an interrupted
    // encode is never taken for the finished source; -y overwrites such a leftover.
    const QString partial = folder + QStringLiteral("/.partial.mp4");
    // 13 Mbit/s over 600 s is about 975 MB of video. At 30 frames a second, -g 60 puts a keyframe
    // at least every 2 s.
    const bool made = runTool(
        ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=1920x1080:r=30:d=600"),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:duration=600"), QStringLiteral("-vf"),
                 QStringLiteral("noise=alls=10:allf=t"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-b:v"), QStringLiteral("13M"),
                 QStringLiteral("-maxrate"), QStringLiteral("14M"), QStringLiteral("-bufsize"), QStringLiteral("14M"),
                 QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-threads"), QStringLiteral("4"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                 partial});
    if (!made || !QFile::rename(partial, path))
        return QString();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg not installed\n");
        return 1;
    }
    // A file given as argument is used as it is. The times below suit a ten-minute video: the trim
    // ends at 450 s and the last capture is at 570.517 s.
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : makeSource(ffmpeg);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        std::fprintf(stderr, "no source video\n");
        return 1;
    }
    BenchSupport::warmPageCache({source});
    std::printf("source: %s, %.0f MB\n", qPrintable(QFileInfo(source).fileName()),
                double(QFileInfo(source).size()) / 1e6);

    QTemporaryDir out;
    const QString theirs = out.filePath(QStringLiteral("ffmpeg-trim.mp4"));
    // No range means the whole file. Deleting the result is part of the timed work, as it is in
    // theirTrim.
    auto ourTrim = [&](std::optional<VideoExporter::TimeRange> range, int turns) {
        std::atomic<double> progress{0};
        const EditSaveResult result = VideoExporter::exportVideo(source, range, turns, QStringLiteral("bench"),
                                                                 progress, CancellationToken::never());
        if (result.succeeded())
            QFile::remove(*result.outputPath);
        else
            std::fprintf(stderr, "export: %s\n", qPrintable(*result.errorMessage));
        return result.succeeded();
    };
    // Placed before -i, -ss and -to apply to the input, so ffmpeg seeks to 150 s instead of
    // reading up to it. The 0:a map needs a source with sound. sync runs only if the copy
    // succeeded.
    auto theirTrim = [&] {
        // Ours flushes to disk before it places the file; so does this.
        const bool ok = runTool(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                         QStringLiteral("150"), QStringLiteral("-to"), QStringLiteral("450"),
                                         QStringLiteral("-i"), source, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                         QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-c"),
                                         QStringLiteral("copy"), QStringLiteral("-y"), theirs})
            && runTool(QStringLiteral("sync"), {theirs});
        QFile::remove(theirs);
        return ok;
    };

    std::vector<double> ours, reference, ourCpu, theirCpu;
    for (int run = 0; run < 3; ++run) {
        const double selfBefore = cpuSeconds(RUSAGE_SELF);
        ours.push_back(seconds([&] { return ourTrim(VideoExporter::TimeRange{150, 450}, 0); }));
        ourCpu.push_back(cpuSeconds(RUSAGE_SELF) - selfBefore);
        // The children's total already holds earlier runs and, if the source was just made, its
        // encode; subtracting leaves this ffmpeg and sync.
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        reference.push_back(seconds(theirTrim));
        theirCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - childrenBefore);
    }
    // Below 1 means ours was faster.
    const double o = BenchSupport::median(ours), r = BenchSupport::median(reference);
    std::printf("trim 150–450 s, stream copy: ours %.2f s (CPU %.2f s), ffmpeg + sync %.2f s (CPU %.2f s), "
                "ratio %.2f×\n",
                o, BenchSupport::median(ourCpu), r, BenchSupport::median(theirCpu), o / r);

    // Timed once, with no ffmpeg counterpart.
    const double turned = seconds([&] { return ourTrim(std::nullopt, 1); });
    std::printf("whole-file turned copy: ours %.2f s\n", turned);

    std::vector<double> ourCaptures, theirCaptures;
    for (int i = 0; i < 10; ++i) {
        // Gives 30.517, 90.517 and so on to 570.517 s. At 30 frames a second 0.517 s is 15.51
        // frames, so each time falls between two frames and, in the generated source, off the
        // two-second keyframe grid.
        const double t = 30.0 + 60.0 * i + 0.517;
        ourCaptures.push_back(seconds([&] {
            const EditSaveResult result = VideoExporter::captureFrame(source, t, 0, CancellationToken::never());
            if (result.succeeded())
                QFile::remove(*result.outputPath);
            return result.succeeded();
        }));
        const QString jpeg = out.filePath(QStringLiteral("frame.jpg"));
        theirCaptures.push_back(seconds([&] {
            // Three decimals carry the time exactly. The figure includes starting the ffmpeg
            // process.
            const bool ok = runTool(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                             QString::number(t, 'f', 3), QStringLiteral("-i"), source,
                                             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"),
                                             jpeg});
            QFile::remove(jpeg);
            return ok;
        }));
    }
    std::printf("capture at ten times: ours median %.0f ms (worst %.0f), ffmpeg median %.0f ms (worst %.0f)\n",
                BenchSupport::median(ourCaptures) * 1000,
                *std::max_element(ourCaptures.begin(), ourCaptures.end()) * 1000,
                BenchSupport::median(theirCaptures) * 1000,
                *std::max_element(theirCaptures.begin(), theirCaptures.end()) * 1000);
    // Exit code 1 is kept for a missing ffmpeg or source; failed runs show only on stderr.
    return 0;
}
