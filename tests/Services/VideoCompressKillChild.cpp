// Test helper: compresses a video, printing "p FRACTION" for each progress
// report and "done 1" (or "done 0") at the end, so the test can kill it at
// chosen moments.
//   lumvex_compress_kill_child SOURCE
#include "Services/VideoCompressor.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString source = QString::fromLocal8Bit(argv[1]);
    const VideoCompressor::Progress progress{&app, [](double f) {
                                                 printf("p %.4f\n", f);
                                                 fflush(stdout);
                                             }};
    std::thread worker([&] {
        const auto outcome = VideoCompressor::compress(source, {}, progress, CancellationToken());
        const bool ok = std::holds_alternative<VideoCompressor::Result>(outcome);
        QTimer::singleShot(0, &app, [ok] {
            printf("done %d\n", ok ? 1 : 0);
            fflush(stdout);
            QCoreApplication::quit();
        });
    });
    const int status = app.exec();
    worker.join();
    return status;
}
