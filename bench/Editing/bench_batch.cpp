// Batch processing against libvips' own tool in the same run.
//   bench_batch [corpus folder] [count]
//  - throughput: `count` JPEGs (default 200 from mkcorpus.sh's jpeg24) to
//    JPEG quality 0.85, long edge 1920, through BatchProcessor with the run's
//    N workers, against `xargs -P N vips thumbnail … [Q=85] 1920` at libvips'
//    default threads; alternating, best of 3 each (ours fsyncs every output);
//    the ratio of the throughputs and this process's peak memory;
//  - cancel: the JPEG run cancelled after its 10th report: time to its end
//    and whether anything but whole outputs was left;
//  - HEIC: 12 pictures of 12 MP to HEIC: the longest gap between progress
//    reports, and in a second run the time from a cancel (after the first
//    report) to the run's end.
#include "Services/BatchPlanner.h"
#include "Services/BatchProcessor.h"
#include "Utilities/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <stop_token>
#include <thread>

namespace {

constexpr int kRounds = 3;

// On Linux ru_maxrss is in KiB, so 2097152 reads as 2048 MiB. It is a high-water mark that never
// falls, and RUSAGE_SELF leaves out child processes, so the vips commands don't count.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Takes the first `count` names in sorted order, so repeated runs on an unchanged folder work on
// the same pictures. Only path and filename are filled in; a count of 0 gives an empty list.
QList<ImageRecord> recordsIn(const QString& folder, int count)
{
    QList<ImageRecord> out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        if (out.size() == count)
            break;
        ImageRecord r;
        r.path = folder + QLatin1Char('/') + name;
        r.filename = name;
        out << r;
    }
    return out;
}

double runOurs(const QList<ImageRecord>& images, const QString& out)
{
    // Emptied before the clock starts, so deleting the previous round's outputs is not timed and
    // they can't clash with the new ones.
    QDir(out).removeRecursively();
    BatchSettings s;
    s.format = BatchSettings::OutputFormat::jpeg;
    s.quality = 0.85;
    s.resizeMode = BatchSettings::ResizeMode::longEdge;
    s.resizeValue = 1920;
    s.destination = BatchSettings::Destination::customFolder;
    s.outputFolder = out;
    QElapsedTimer t;
    t.start();
    // A default stop_token has no stop source behind it, so this run can't be cancelled.
    const BatchSummary summary = BatchProcessor::run(images, s, {}, std::stop_token());
    const double seconds = t.nsecsElapsed() / 1e9;
    if (summary.succeededCount() != images.size())
        std::fprintf(stderr, "ours: %lld of %lld failed\n", qlonglong(images.size() - summary.succeededCount()),
                     qlonglong(images.size()));
    return seconds;
}

double runVips(const QList<ImageRecord>& images, const QString& out, int workers)
{
    QDir(out).removeRecursively();
    // The shell command writes straight into this folder, so it must exist first.
    QDir().mkpath(out);
    QStringList paths;
    for (const auto& r : images)
        paths << r.path;
    QProcess xargs;
    xargs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    // Started before xargs, so the time includes starting one shell and one vips process per
    // picture.
    t.start();
    xargs.start(QStringLiteral("xargs"),
                {QStringLiteral("-0"), QStringLiteral("-P"), QString::number(workers), QStringLiteral("-I{}"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("vips thumbnail \"$1\" \"$2/$(basename \"$1\")[Q=85]\" 1920"), QStringLiteral("_"),
                 QStringLiteral("{}"), out});
    xargs.waitForStarted();
    xargs.write(paths.join(QChar(0)).toUtf8() + '\0');
    // xargs reads until end of input; with the channel left open it would keep waiting, and so
    // would the unlimited wait below.
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

void cancelJpeg(const QList<ImageRecord>& images, const QString& out)
{
    QDir(out).removeRecursively();
    BatchSettings s;
    s.format = BatchSettings::OutputFormat::jpeg;
    s.resizeMode = BatchSettings::ResizeMode::longEdge;
    s.resizeValue = 1920;
    s.destination = BatchSettings::Destination::customFolder;
    s.outputFolder = out;
    std::stop_source stop;
    QElapsedTimer t;
    qint64 cancelledAt = -1;
    t.start();
    const BatchSummary summary = BatchProcessor::run(
        images, s,
        [&](qsizetype completed, const QString&) {
            // The second test keeps the first cancel time should a report of 10 come again.
            if (completed == 10 && cancelledAt < 0) {
                cancelledAt = t.elapsed();
                stop.request_stop();
            }
        },
        stop.get_token());
    // QDir::Hidden is needed because entryList otherwise skips dot files, which are counted apart
    // from the outputs. With 14 files, one of them hidden, 13 outputs are printed, to be compared
    // with the number the run reported.
    const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
    qsizetype hidden = 0;
    for (const QString& name : left)
        hidden += name.startsWith(QLatin1Char('.'));
    std::printf("jpeg cancel: %lld ms to the end, %lld outputs, %lld reported, %lld hidden files\n",
                qlonglong(t.elapsed() - cancelledAt), qlonglong(left.size() - hidden),
                qlonglong(summary.succeededCount()), qlonglong(hidden));
}

void heic(const QString& work, const QString& source)
{
    const QString folder = work + QStringLiteral("/heic-src");
    QDir().mkpath(folder);
    // 4000 bounds the long edge, so a 4:3 source gives 4000 x 3000, or 12 MP.
    QProcess::execute(QStringLiteral("vips"), {QStringLiteral("thumbnail"), source,
                                               folder + QStringLiteral("/p00.jpg[Q=90]"), QStringLiteral("4000")});
    // Copies of one picture make every encode the same work. The number is padded to two digits,
    // p01 to p11, so each copy has its own name.
    for (int i = 1; i < 12; ++i)
        QFile::copy(folder + QStringLiteral("/p00.jpg"), folder + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    const QList<ImageRecord> images = recordsIn(folder, 12);
    BatchSettings s;
    s.format = BatchSettings::OutputFormat::heic;
    s.destination = BatchSettings::Destination::customFolder;

    s.outputFolder = work + QStringLiteral("/heic-out1");
    QElapsedTimer t;
    t.start();
    // `last` starts at 0, so the wait for the first report counts as a gap too. Reports at 900,
    // 1500 and 3000 ms give gaps of 900, 600 and 1500, so longest is 1500.
    qint64 last = 0, longest = 0;
    BatchProcessor::run(
        images, s,
        [&](qsizetype, const QString&) {
            const qint64 now = t.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        },
        std::stop_token());
    std::printf("heic: 12 x 12 MP in %.1f s, longest gap between progress reports %lld ms\n", t.elapsed() / 1e3,
                qlonglong(longest));

    // A folder of its own, so the second run doesn't meet the first run's outputs.
    s.outputFolder = work + QStringLiteral("/heic-out2");
    std::stop_source stop;
    qint64 cancelledAt = -1;
    t.restart();
    BatchProcessor::run(
        images, s,
        [&](qsizetype completed, const QString&) {
            if (completed == 1 && cancelledAt < 0) {
                cancelledAt = t.elapsed();
                stop.request_stop();
            }
        },
        stop.get_token());
    // The longest gap of the uncancelled run serves as the yardstick for one encode.
    std::printf("heic: cancel to end %lld ms (one encode about %lld ms)\n", qlonglong(t.elapsed() - cancelledAt),
                qlonglong(longest));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    VipsRuntime::ensureInitialized();
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/corpus/jpeg24");
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    const QList<ImageRecord> images = recordsIn(corpus, count);
    if (images.isEmpty()) {
        std::fprintf(stderr, "no JPEGs in %s (make them with mkcorpus.sh)\n", qPrintable(corpus));
        return 1;
    }
    QTemporaryDir work;
    const int workers = BatchPlanner::workerCount(QThread::idealThreadCount());
    std::printf("%lld JPEGs, %d workers\n", qlonglong(images.size()), workers);
    // Larger than any real time, so the first round always replaces it.
    double ours = 1e9, vips = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, runOurs(images, work.filePath(QStringLiteral("ours"))));
        vips = std::min(vips, runVips(images, work.filePath(QStringLiteral("vips")), workers));
    }
    // 200 pictures in 4 s against 5 s are 50 and 40 images/s, a ratio of 1.25; above 1 means ours
    // is faster.
    const double oursRate = images.size() / ours, vipsRate = images.size() / vips;
    std::printf("ours: %.1f images/s (%.2f s)\nvips: %.1f images/s (%.2f s)\nratio: %.2f\npeak RSS: %.0f MiB\n",
                oursRate, ours, vipsRate, vips, oursRate / vipsRate, peakMiB());
    // Runs after the peak memory is printed, so that figure covers only the throughput rounds and
    // the setup before them.
    cancelJpeg(images, work.filePath(QStringLiteral("cancel")));
    // An unset or non-numeric variable reads as 0, so the HEIC part runs unless the value is
    // exactly 1.
    if (qEnvironmentVariableIntValue("BENCH_BATCH_NO_HEIC") != 1)
        heic(work.path(), images.front().path);
    return 0;
}
