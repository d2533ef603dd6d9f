#pragma once

#include <QObject>
#include <QString>

#include <chrono>

// Whether this display's OpenGL driver loads, tried once per run in a
// process of its own (lumvex-graphics-trial) before the video's render
// thread makes a context here. A driver whose load never returns (a library
// it needs is a file that never answers) would hold the dynamic loader's
// lock in this process, and every thread start after it; one that crashes
// (a truncated copy of a library it needs) would end the process. Tried
// apart, either costs only the trial process: the verdict is "fails", the
// log names the file, and video is drawn in software.
class GraphicsDriverTrial : public QObject {
    Q_OBJECT
public:
    enum class Verdict { untried, trying, loads, fails };

    // The trial's time limit: a load that does no work (no CPU time, no
    // bytes) for this long counts as failed, and so does one still at work
    // after six times as long.
    static constexpr std::chrono::milliseconds kLimit{10000};

    // The one trial of the run. Made on the interface thread.
    static GraphicsDriverTrial& shared();

    // The program the trial runs: empty (tests and tools that set none)
    // means no trial, and the driver counts as loading.
    static void setProgram(const QString& program);
    // lumvex-graphics-trial where the install puts it (under libexec) or,
    // in a build, beside `executable`; empty where neither is.
    static QString programFor(const QString& executable);

    // Any thread.
    Verdict verdict() const;
    // Why it failed, as logged; empty unless verdict() is fails.
    QString failure() const;
    // Trials started since the start (or forget()).
    int trials() const;

    // Interface thread: starts the trial unless one runs or has answered.
    // Without a program the verdict is "loads" at once; a trial that could
    // not even be started answers "fails" for this time only, and the next
    // start tries again. decided() follows, queued, in every case.
    void start();

    // Tests: the next start() tries again, with this limit (and ceiling,
    // six limits when not given).
    void forget(std::chrono::milliseconds limit = kLimit, std::chrono::milliseconds ceiling = {});

Q_SIGNALS:
    void decided(bool loads);

private:
    GraphicsDriverTrial() = default;
    void run(const QString& program, const QString& platform, std::chrono::milliseconds limit,
             std::chrono::milliseconds ceiling, int generation);
    void answer(int generation, Verdict verdict, const QString& failure);
};
