// Video compression against the ffmpeg tool: a 30 s 1080p30 clip (stereo
// 48 kHz, about 20 Mbit/s) compressed to H.264 1080p at 8 Mbit/s by
// VideoCompressor::compress (nice 10, fsync) and by the ffmpeg tool with the
// same settings (nice 10, then sync), alternating, best of three. Prints both
// times, their ratio, both sizes and the peak resident memory of each.
//   bench_compress [SOURCE.mp4]
// Without an argument the clip is made once and kept in
// $TMPDIR/lumvex-bench-compress.
#include "Platform/ProcessMemory.h"
#include "Platform/ThreadPriority.h"
#include "Services/VideoCompressor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

namespace {

// Runs one command to its end and reports success as a single bool: a tool that cannot start,
// crashes or exits non-zero gives false.
bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    // The tool's error messages reach the terminal directly, which is why callers print only a
    // short line of their own on failure.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // The -1 removes the default 30 s limit, so a long encode is not mistaken for a failure.
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns the path of the cached clip, making it on first use, or an empty string on failure,
// which main turns into exit code 1.
QString makeSource(const QString& ffmpeg, const QString& folder)
{
    const QString path = folder + QStringLiteral("/clip-1080p30.mp4");
    // A missing file has size 0, so this one test covers both an absent and an empty clip.
    if (QFileInfo(path).size() > 0)
        return path;
    std::printf("making the 30 s 1080p source once…\n");
    std::fflush(stdout);
    // The encode goes to a temporary name and is renamed only on success. An interrupted run
    // therefore leaves no half-written clip that the size test above would accept, and -y lets the
    // next run overwrite the partial file.
    const QString partial = folder + QStringLiteral("/.partial.mp4");
    const bool made = runTool(
        ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=1920x1080:r=30:d=30"),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:duration=30:sample_rate=48000"), QStringLiteral("-vf"),
                 QStringLiteral("noise=alls=12:allf=t"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-b:v"), QStringLiteral("20M"),
                 QStringLiteral("-maxrate"), QStringLiteral("22M"), QStringLiteral("-bufsize"), QStringLiteral("22M"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"), partial});
    if (!made || !QFile::rename(partial, path))
        return QString();
    return path;
}

// Linux reports ru_maxrss in kilobytes. For RUSAGE_CHILDREN it is the largest single child already
// waited for, not the sum of them.
long peakKilobytes(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    ProcessMemory::configure();
    QCoreApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg not installed\n");
        return 1;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/lumvex-bench-compress");
    QDir().mkpath(folder);
    // A path on the command line bypasses the cached clip entirely.
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : makeSource(ffmpeg, folder);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        std::fprintf(stderr, "no source video\n");
        return 1;
    }
    // Ours writes beside its source: work on a copy in the bench folder.
    const QString ours = folder + QStringLiteral("/ours.mp4");
    // QFile::copy refuses to overwrite, so a copy left by a run that stopped early must go first.
    QFile::remove(ours);
    if (!QFile::copy(source, ours)) {
        std::fprintf(stderr, "cannot copy the source\n");
        return 1;
    }
    const QString theirs = folder + QStringLiteral("/theirs.mp4");
    const VideoCompressor::Settings settings{VideoCompressor::Codec::h264, VideoCompressor::Resolution::p1080, 8};
    std::printf("source: %s, %.1f MB\n", qPrintable(source), double(QFileInfo(source).size()) / 1e6);

    // Start value in seconds, far above a real run, so the first measured time replaces it.
    double bestOurs = 1e9;
    double bestTheirs = 1e9;
    qint64 oursBytes = 0;
    qint64 theirsBytes = 0;
    for (int run = 0; run < 3; ++run) {
        {
            QElapsedTimer t;
            t.start();
            // Declared outside the thread because the lambda fills it by reference; it may be read
            // only after join.
            VideoCompressor::Outcome outcome;
            // As the model runs it: its own thread at nice 10.
            std::thread worker([&] {
                // On Linux niceness belongs to the thread and is inherited by child processes.
                // Lowering the main thread instead would add to the 10 that the nice command
                // applies to ffmpeg below.
                ThreadPriority::lowerCurrentThread(10);
                outcome = VideoCompressor::compress(ours, settings, {}, CancellationToken());
            });
            worker.join();
            const double s = double(t.nsecsElapsed()) / 1e9;
            if (const auto* result = std::get_if<VideoCompressor::Result>(&outcome)) {
                // Overwritten in each round, so the size printed at the end is that of the last
                // run, while the time is the best one.
                oursBytes = result->outputBytes;
                QFile::remove(result->output);
            } else {
                std::fprintf(stderr, "ours failed: %s\n",
                             qPrintable(std::get<VideoCompressor::CompressError>(outcome).errorDescription()));
                return 1;
            }
            bestOurs = std::min(bestOurs, s);
            std::printf("run %d  ours   %.2f s\n", run + 1, s);
        }
        {
            QElapsedTimer t;
            t.start();
            // The timed span includes syncing the output file, to match the fsync on our side; &&
            // skips the sync when the encode fails. A GOP of 60 frames is 2 s at 30 fps. The audio
            // map is not optional, so a source without sound makes ffmpeg fail.
            const bool ok = runTool(
                QStringLiteral("nice"),
                {QStringLiteral("-n"), QStringLiteral("10"), ffmpeg, QStringLiteral("-v"), QStringLiteral("error"),
                 QStringLiteral("-y"), QStringLiteral("-noautorotate"), QStringLiteral("-i"), source,
                 QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"), QStringLiteral("0:a"),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-b:v"), QStringLiteral("8M"),
                 QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                 QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
                 QStringLiteral("-movflags"), QStringLiteral("+faststart"), theirs})
                && runTool(QStringLiteral("sync"), {theirs});
            const double s = double(t.nsecsElapsed()) / 1e9;
            if (!ok) {
                std::fprintf(stderr, "ffmpeg failed\n");
                return 1;
            }
            // The size has to be read before the file is removed.
            theirsBytes = QFileInfo(theirs).size();
            QFile::remove(theirs);
            bestTheirs = std::min(bestTheirs, s);
            std::printf("run %d  ffmpeg %.2f s\n", run + 1, s);
        }
        std::fflush(stdout);
    }
    // Below 1 means ours was faster: 11.5 s against 10.0 s gives 1.150, just on the aim. The aims
    // are only printed; missing them does not change the exit code.
    std::printf("best of 3: ours %.2f s, ffmpeg %.2f s, ratio %.3f (aim ≤ 1.15)\n", bestOurs, bestTheirs,
                bestOurs / bestTheirs);
    // Signed relative to ffmpeg: 33 MB against 30 MB prints +10.0 %.
    std::printf("sizes: ours %.2f MB, ffmpeg %.2f MB, difference %+.1f %% (aim within ±10 %%)\n",
                double(oursBytes) / 1e6, double(theirsBytes) / 1e6,
                100.0 * double(oursBytes - theirsBytes) / double(theirsBytes));
    // The compressor runs in this process, so its peak is RUSAGE_SELF and includes the benchmark
    // itself; ffmpeg is a child process.
    std::printf("peak RSS: ours %.0f MB, ffmpeg %.0f MB\n", double(peakKilobytes(RUSAGE_SELF)) / 1024,
                double(peakKilobytes(RUSAGE_CHILDREN)) / 1024);
    // The copy is the input of all three rounds, so it goes only now; the generated clip stays for
    // the next start.
    QFile::remove(ours);
    return 0;
}
