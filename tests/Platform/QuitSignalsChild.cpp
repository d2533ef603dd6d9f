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
// It writes "ready" once a signal may come, and "last save" when the quit's
// watchdog runs what it was handed.
#include "Platform/QuitSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace {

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
        QuitSignals::quitSaved(0);
        if (mode == "saved")
            stopForGood();
        QCoreApplication::exit(0);
    });
    const QByteArray fifo = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTimer::singleShot(0, &app, [mode, fifo] {
        if (mode == "loader")
            std::thread([fifo] { ::dlopen(fifo.constData(), RTLD_NOW); }).detach();
        if (mode != "late")
            say("ready");
        if (mode == "frozen")
            stopForGood();
    });
    const int status = QCoreApplication::exec();
    QuitSignals::setReceiver(nullptr, nullptr);
    return status;
}
