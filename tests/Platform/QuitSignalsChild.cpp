// Stands in for Lumvex's quit, for QuitSignalsTests: argv[1] says how its
// interface thread takes a quit signal.
//   orderly  begins the quit, saves and leaves its loop
//   late     as orderly, the signal coming before the application exists
//            (it goes on once a line comes on its standard input)
//   frozen   never answers: the thread stops for good once its loop runs
//   stuck    begins the quit and never ends it
//   saved    begins the quit, saves, and never ends
//   loader   a thread loads argv[2], a FIFO no writer opens, holding the
//            loader's lock for good; the quit then starts a thread, which
//            waits on that lock
//   slowload a thread loads argv[2], a library whose constructor works for
//            a while (it says "ready"); the quit waits on the loader's lock
//            until that load is done, then ends
//   working  the quit waits for work that makes a step every second, seven
//            in all, then ends
//   stalls   the quit waits for work that makes three steps and then no
//            more
// It writes "ready" once a signal may come, and "last save" when the quit's
// watchdog runs what it was handed.
#include "Platform/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace {

// Work a quit waits for, each step as long as a slow encode's; the quit
// ends after the last one.
void work(int steps, bool thenEnd)
{
    std::thread([steps, thenEnd] {
        for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            QuitSignals::noteProgress();
        }
        if (!thenEnd)
            return;
        QMetaObject::invokeMethod(qApp, [] {
            QuitSignals::quitSaved(0);
            QCoreApplication::exit(0);
        }, Qt::QueuedConnection);
    }).detach();
}

[[noreturn]] void stopForGood()
{
    for (;;)
        ::pause();
}

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QuitSignals::install();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QuitSignals::setLastSave([] {
        const char line[] = "last save\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    });
    if (mode == "late") {
        say("ready");
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    QCoreApplication app(argc, argv);
    QuitSignals::setReceiver(&app, [mode](int) {
        QuitSignals::quitBegan();
        if (mode == "stuck")
            stopForGood();
        if (mode == "loader")
            std::thread([] {}).join();
        if (mode == "slowload") {
            // Waits on the loader's lock while the load works.
            ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        }
        if (mode == "working" || mode == "stalls") {
            work(mode == "working" ? 7 : 3, mode == "working");
            return;
        }
        QuitSignals::quitSaved(0);
        if (mode == "saved")
            stopForGood();
        QCoreApplication::exit(0);
    });
    const QByteArray fifo = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTimer::singleShot(0, &app, [mode, fifo] {
        if (mode == "loader" || mode == "slowload")
            std::thread([fifo] { ::dlopen(fifo.constData(), RTLD_NOW); }).detach();
        if (mode != "late" && mode != "slowload")
            say("ready");
        if (mode == "frozen")
            stopForGood();
    });
    const int status = QCoreApplication::exec();
    QuitSignals::setReceiver(nullptr, nullptr);
    return status;
}
