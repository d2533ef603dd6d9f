// Lists a folder of many files with FolderScanner::scanFiles and compares the
// time with `find DIR -maxdepth 1 -printf '%s %T@\n'` on the same folder.
//   bench_scan [count]     (default 100000 files in a temporary folder)
#include "Services/FolderScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Fills a temporary folder, runs both listings once untimed, then prints the fastest of five
// rounds of each and their ratio.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    for (int i = 0; i < count; ++i) {
        char name[256];
        // Since 7919 and the default 100000 share no factor, the names are distinct but created
        // out of numeric order: i = 1 gives IMG_7919.jpg, i = 13 gives IMG_2947.jpg. Every third
        // file is a HEIC.
        snprintf(name, sizeof name, "%s/IMG_%d%s", root.constData(), (i * 7919) % count, i % 3 ? ".jpg" : ".HEIC");
        int fd = ::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "x", 1);
            ::close(fd);
        }
    }

    // The figure includes starting the process; output goes to the null device, so no terminal
    // slows it.
    auto timeFind = [&] {
        QElapsedTimer t;
        t.start();
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {dir.path(), QStringLiteral("-maxdepth"), QStringLiteral("1"),
                                            QStringLiteral("-printf"), QStringLiteral("%s %T@\\n")});
        // -1 lifts QProcess's default 30-second limit.
        find.waitForFinished(-1);
        return t.nsecsElapsed() / 1e6;
    };
    auto timeScan = [&] {
        QElapsedTimer t;
        t.start();
        auto records = FolderScanner::scanFiles(dir.path());
        // Read before the count check and before the records are destroyed, so neither adds to the
        // time.
        const double ms = t.nsecsElapsed() / 1e6;
        if (int(records.size()) != count)
            fprintf(stderr, "unexpected count %zu\n", records.size());
        return ms;
    };

    timeFind();
    timeScan(); // warm the page cache and the collator
    double bestFind = 1e9, bestScan = 1e9;
    for (int round = 0; round < 5; ++round) {
        bestFind = std::min(bestFind, timeFind());
        bestScan = std::min(bestScan, timeScan());
    }
    // A ratio above 1 means scanFiles was slower: 300 ms against 200 ms prints 1.50.
    printf("files: %d\nfind: %.1f ms\nscanFiles (sorted): %.1f ms\nratio scan/find: %.2f\n", count, bestFind,
           bestScan, bestScan / bestFind);
    return 0;
}
