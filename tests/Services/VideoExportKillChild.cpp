// Test helper: exports a turned copy of a video and holds the export between
// 30 % and 90 % of its progress: the exporting thread checks its progress on
// a frequent alarm and stops itself in the signal handler, then the main
// thread prints "held" and waits to be killed. Prints "done" when the export
// ended before it could be held.
//   lumvex_video_kill_child SOURCE
#include "Services/ThreadAlarm.h"
#include "Services/VideoExporter.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> held{false};
std::atomic<double> progress{0};

// Checked on the exporting thread itself: a watcher thread could be kept off
// the CPU until the export had ended. Not near the end: the last packets and
// the move into place are not a partial copy.
void holdPartWay(int)
{
    const double done = progress.load();
    if (done < 0.3 || done >= 0.9)
        return;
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
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        EditSaveResult result;
        {
            const ThreadAlarm alarm(SIGUSR1, holdPartWay);
            if (!alarm.armed()) {
                printf("no alarm\n");
                fflush(stdout);
                _exit(3);
            }
            result = VideoExporter::exportVideo(source, std::nullopt, 1, QStringLiteral("-旋转"), progress,
                                                CancellationToken::never());
        }
        finished.store(true);
        printf("done %d\n", result.succeeded() ? 1 : 0);
        fflush(stdout);
    });
    while (!held.load() && !finished.load())
        std::this_thread::yield();
    if (held.load()) {
        // Not through stdio: the held thread may own a lock it needs.
        if (::write(STDOUT_FILENO, "held\n", 5) != 5)
            return 4;
        for (;;)
            ::pause();
    }
    worker.join();
    return 0;
}
