#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

#include <sys/types.h>

// Runs a short check in a process of its own, where a library that aborts
// or never returns cannot take the application with it.
namespace ProbeChild {

// The program a probe runs: this process's own executable by the kernel's
// link, which still starts the running image after a package upgrade has
// replaced or removed the file it was started from.
inline constexpr const char* kSelf = "/proc/self/exe";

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

// First thing in a probe child's main: a crash there leaves no core file
// and no crash record (of the system's reporter, which the kernel calls
// only for a dumpable process), and the child ends with the thread that
// started it, so an application that is killed leaves no probe waiting.
void enterChild();

// A probe spoken to over a socket of its own, which the child has at the
// descriptor `Options::channel` (the caller tells it the number): lines to
// it and lines back. Its standard input and output are /dev/null, so
// nothing else the child prints (a library it opens) can be taken for an
// answer; its standard error is read by the caller (or left on ours).
// Killed and reaped when destroyed, without a call to onErrorLine: what it
// wrote and was not read by then is dropped.
class Conversation {
public:
    struct Options {
        // The child's descriptor for the conversation, 3 to 9.
        int channel = 3;
        // Added to the environment ("NAME=value").
        QList<QByteArray> environment;
        // Standard error to onErrorLine instead of ours.
        std::function<void(const QByteArray& line)> onErrorLine;
        // Which of those lines are a sign of progress for next(); unset,
        // any output is.
        std::function<bool(const QByteArray& line)> errorLineShowsProgress;
    };
    // Null when it could not start; `error` holds the errno.
    static std::unique_ptr<Conversation> start(const QString& program, const QStringList& arguments,
                                               Options options, int* error);
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // False once the child no longer reads.
    bool send(const QByteArray& bytes);
    void closeInput();

    enum class Heard {
        Line,    // `line` holds the next line of its output
        Ended,   // its output ended: finish() tells how
        Quiet,   // nothing at all heard for `quiet`: killed
        Stopped, // stop() was called: killed
    };
    // The next line of its output. Any output on the channel counts as a
    // sign of life, and so does standard error as errorLineShowsProgress
    // says.
    Heard next(QByteArray* line, std::chrono::milliseconds quiet);
    // Waits for its end, at most `limit`, then kills it.
    Outcome finish(std::chrono::milliseconds limit);
    // From any thread: next() returns Stopped.
    void stop();
    pid_t pid() const { return m_pid; }

private:
    Conversation() = default;
    bool readErrors();
    // Reads what is left of its standard error once it has ended, so the
    // last line it wrote is heard even when its output ended first.
    void drainErrors();
    void kill();

    pid_t m_pid = -1;
    // Both ways; closeInput() shuts its sending half.
    int m_channel = -1;
    bool m_sending = false;
    int m_errors = -1;
    int m_wake = -1;
    bool m_reaped = false;
    bool m_outputEnded = false;
    Outcome m_outcome;
    QByteArray m_outputBuffer;
    QByteArray m_errorBuffer;
    std::function<void(const QByteArray&)> m_onErrorLine;
    std::function<bool(const QByteArray&)> m_errorLineShowsProgress;
    // Set by readErrors() when what it read was a sign of progress.
    bool m_errorProgress = false;
};

} // namespace ProbeChild
