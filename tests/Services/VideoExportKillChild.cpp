// Test helper: exports a turned copy of a video and holds the export where
// its progress first reaches 30 %: a watcher stops the exporting thread in a
// signal handler, then prints "held" and waits to be killed. Prints "done"
// when the export ended before it could be held.
//   lumvex_video_kill_child SOURCE
#include "Services/VideoExporter.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<bool> held{false};

void hold(int)
{
    held.store(true);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString source = QString::fromLocal8Bit(argv[1]);
    std::signal(SIGUSR1, hold);
    std::atomic<double> progress{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        const EditSaveResult result = VideoExporter::exportVideo(source, std::nullopt, 1, QStringLiteral("旋转"),
                                                                 progress, CancellationToken::never());
        finished.store(true);
        printf("done %d\n", result.succeeded() ? 1 : 0);
        fflush(stdout);
    });
    while (progress.load() < 0.3 && !finished.load())
        std::this_thread::yield();
    if (!finished.load()) {
        pthread_kill(worker.native_handle(), SIGUSR1);
        while (!held.load() && !finished.load())
            std::this_thread::yield();
        if (held.load()) {
            printf("held\n");
            fflush(stdout);
            for (;;)
                ::pause();
        }
    }
    worker.join();
    return 0;
}
