// The interface thread's worst stall while the player's start thread opens
// libmpv for the first time: the libraries it needs one dlopen at a time
// (MpvLibrary::load) against one dlopen of the whole tree. Meanwhile the
// interface thread starts threads (as a thread pool growing does) or opens
// a library it already holds (as Qt's plugin lookups do); both wait on the
// dynamic loader's lock. Each run is a fresh process, alternating:
//   bench_mpv_open [RUNS]
#include "Platform/MpvLibrary.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One fresh process: prints "<open ms> <worst stall ms>".
int child(bool oneByOne, bool probeThreads)
{
    std::atomic_bool done{false};
    double openMs = 0;
    std::thread opener([&] {
        const Clock::time_point start = Clock::now();
        if (oneByOne)
            MpvLibrary::load();
        else
            dlopen(MpvLibrary::defaultName, RTLD_LAZY | RTLD_LOCAL);
        openMs = millisecondsSince(start);
        done = true;
    });
    double worst = 0;
    while (!done) {
        const Clock::time_point start = Clock::now();
        if (probeThreads) {
            std::thread([] {}).join();
        } else if (void* held = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(held);
        }
        worst = std::max(worst, millisecondsSince(start));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    opener.join();
    std::printf("%.1f %.1f\n", openMs, worst);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(std::strcmp(argv[2], "one") == 0, std::strcmp(argv[3], "thread") == 0);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("libmpv %s after %lld libraries it needs; %d runs each, fresh processes\n", MpvLibrary::defaultName,
                static_cast<long long>(MpvLibrary::dependencies().size()), runs);
    for (const char* probe : {"thread", "dlopen"}) {
        std::vector<double> open[2], stall[2];
        for (int run = 0; run < runs; ++run) {
            for (int way = 0; way < 2; ++way) {
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), QString::fromLatin1(way == 0 ? "one" : "whole"),
                         QString::fromLatin1(probe)});
                p.waitForFinished(-1);
                const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
                if (figures.size() != 2) {
                    std::fprintf(stderr, "a run failed\n");
                    return 1;
                }
                open[way].push_back(figures[0].toDouble());
                stall[way].push_back(figures[1].toDouble());
            }
        }
        for (int way = 0; way < 2; ++way) {
            std::printf("%-36s opening %6.0f ms (median), interface stall on %-6s %5.0f ms median, %5.0f ms worst\n",
                        way == 0 ? "one library per dlopen (load())" : "the whole tree in one dlopen",
                        BenchSupport::median(open[way]), probe, BenchSupport::median(stall[way]),
                        *std::max_element(stall[way].begin(), stall[way].end()));
        }
    }
    return 0;
}
