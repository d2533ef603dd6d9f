// Copies one large file and a folder of many small files with the verified
// copy of FileOperations and compares the time with `cp -a` on the same data,
// in the same run and on the same file system. Our copy is on disk when it
// returns (flushed before it takes its name), `cp -a` is not: the second
// reference, `cp -a` followed by `sync -f`, is the same guarantee.
//   bench_copy [megabytes] [small files] [folder]
//   (defaults: 1024 MB, 10000 files, a temporary folder under /tmp)
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Returns wall time in milliseconds, including the start of the `cp` process. With `flush` the
// clock keeps running through `sync -f`, so the result covers getting the data to disk as well as
// copying it.
double timeCp(const QString& source, const QString& target, bool flush)
{
    QElapsedTimer t;
    t.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), source, target});
    // -1 turns off QProcess's default 30-second limit, which a large copy could exceed.
    cp.waitForFinished(-1);
    if (cp.exitCode() != 0)
        fprintf(stderr, "cp failed: %s\n", cp.readAllStandardError().constData());
    if (flush) {
        QProcess sync;
        sync.start(QStringLiteral("sync"), {QStringLiteral("-f"), target});
        sync.waitForFinished(-1);
    }
    return t.nsecsElapsed() / 1e6;
}

// Runs in this process, so unlike `timeCp` it has no process start in its figure. A FileError is
// printed instead of ending the benchmark.
double timeCopy(const QString& source, const QString& target)
{
    QElapsedTimer t;
    t.start();
    try {
        FileOperations::copyItemSkippingMACL(source, target);
    } catch (const FileOperations::FileError& e) {
        fprintf(stderr, "copy failed: %s\n", e.what());
    }
    // Read before `copyMatches`, so that comparing the two trees isn't charged to the copy.
    const double ms = t.nsecsElapsed() / 1e6;
    if (!FileOperations::copyMatches(source, target))
        fprintf(stderr, "copy does not match its source\n");
    return ms;
}

// Keeps the fastest of three rounds per method, which filters out slowdowns from other activity.
// The three methods take turns within a round, so a slow phase of the machine doesn't fall on one
// of them alone.
void compare(const char* label, const QString& source, const QString& scratch)
{
    const QString cpTarget = scratch + QStringLiteral("/cp");
    const QString ourTarget = scratch + QStringLiteral("/ours");
    double bestCp = 1e12, bestCpSync = 1e12, bestOurs = 1e12;
    for (int round = 0; round < 3; ++round) {
        // The target must be gone before each run: `cp -a` given an existing folder would copy the
        // source inside it. The sync that follows writes out pending data, so an earlier run's
        // writes don't slow this one.
        PosixFile::removeTree(cpTarget);
        ::sync();
        bestCp = std::min(bestCp, timeCp(source, cpTarget, false));
        PosixFile::removeTree(cpTarget);
        ::sync();
        bestCpSync = std::min(bestCpSync, timeCp(source, cpTarget, true));
        PosixFile::removeTree(cpTarget);
        PosixFile::removeTree(ourTarget);
        ::sync();
        bestOurs = std::min(bestOurs, timeCopy(source, ourTarget));
    }
    PosixFile::removeTree(cpTarget);
    PosixFile::removeTree(ourTarget);
    // A ratio below 1 means our copy was faster: 300 ms against 400 ms prints 0.75.
    printf("%s\n  cp -a: %.1f ms\n  cp -a; sync -f: %.1f ms\n  copyItemSkippingMACL: %.1f ms\n"
           "  ratio ours/cp: %.2f\n  ratio ours/(cp; sync): %.2f\n",
           label, bestCp, bestCpSync, bestOurs, bestOurs / bestCp, bestOurs / bestCpSync);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? atoll(argv[1]) : 1024;
    const int smallCount = argc > 2 ? atoi(argv[2]) : 10000;
    // Sources and targets both live in this folder, so the optional argument picks the file system
    // being measured.
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_copy-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_copy-XXXXXX"));
    if (!dir.isValid()) {
        fprintf(stderr, "cannot create a work folder\n");
        return 1;
    }
    const QString root = dir.path();

    // Incompressible data, written for real (no sparse file).
    const QString big = root + QStringLiteral("/big.bin");
    {
        std::vector<char> block(1 << 20);
        // The fixed seed gives the same bytes on every run.
        std::mt19937_64 random(42);
        const int fd = ::open(big.toUtf8().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        for (qint64 i = 0; i < megabytes && fd >= 0; ++i) {
            // Refills the whole 1 MiB block, 8 bytes per draw, before each write, so no block is
            // simply a repeat of the last.
            for (size_t j = 0; j + 8 <= block.size(); j += 8) {
                const auto v = random();
                memcpy(block.data() + j, &v, 8);
            }
            // A short write counts as a full disk too. Returning destroys `dir`, which removes the
            // partial data.
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) {
                fprintf(stderr, "not enough disk space for %lld MB; pass a smaller size\n", megabytes);
                return 1;
            }
        }
        if (fd >= 0)
            ::close(fd);
    }
    const QString small = root + QStringLiteral("/small");
    QDir().mkpath(small);
    for (int i = 0; i < smallCount; ++i) {
        // 500 files per folder: file 499 goes to d0, file 500 opens d1.
        const QString sub = small + QStringLiteral("/d%1").arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(sub);
        const int fd = ::open((sub + QStringLiteral("/IMG_%1.jpg").arg(i)).toUtf8().constData(),
                              O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            // Sizes run from 512 to 512 + 1535 = 2047 bytes, so the buffer must stay at least that
            // large.
            char bytes[2048];
            memset(bytes, i & 0xff, sizeof bytes);
            (void)!::write(fd, bytes, size_t(512 + i % 1536));
            ::close(fd);
        }
    }
    const QString scratch = root + QStringLiteral("/out");
    QDir().mkpath(scratch);

    compare(QStringLiteral("one file of %1 MB").arg(megabytes).toUtf8().constData(), big, scratch);
    // The folder count rounds up: 501 files give (501 + 499) / 500 = 2.
    compare(QStringLiteral("%1 small files in %2 folders").arg(smallCount).arg((smallCount + 499) / 500).toUtf8().constData(),
            small, scratch);
    return 0;
}
