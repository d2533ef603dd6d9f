#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// Runs a short check in a process of its own, where a library that aborts
// or never returns cannot take the application with it.
namespace ProbeChild {

struct Outcome {
    bool exited = false; // ended by itself, with `status`
    int status = 0;
    int signal = 0;       // the signal that ended it (an abort: SIGABRT)
    bool timedOut = false; // killed after the limit
    int startError = 0;   // errno when it could not be started
    bool succeeded() const { return exited && status == 0; }
};

// Starts `program` with `arguments`, its input and output on /dev/null and
// its errors on ours, and waits for it at most `limit`.
Outcome run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit);

} // namespace ProbeChild
