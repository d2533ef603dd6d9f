/*
 * Runs the driver trial as a child process and turns its lines into one verdict. start() decides
 * under the mutex whether a trial is needed and hands run() copies of its settings on a detached
 * thread; run() listens until a final line, the child's end or the deadline, and answer() stores
 * the result. The state lives outside the object behind one mutex, so the getters can be called
 * from other threads. decided() is posted to the object's own thread in each case. A generation
 * number ties an answer to the start() it belongs to.
 */
#include "Platform/GraphicsDriverTrial.h"

#include "Platform/MpvLibrary.h"
#include "Platform/ProbeChild.h"
#include "Utilities/LeftBehind.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Shared by the interface thread and the trial threads; the members below the mutex are read and
// written with it held.
struct DriverTrialState {
    QMutex mutex;
    QString program;
    GraphicsDriverTrial::Verdict verdict = GraphicsDriverTrial::Verdict::untried;
    QString failure;
    int trials = 0;
    // A forget() makes the answer of a trial still running count for nothing.
    int generation = 0;
    std::chrono::milliseconds limit = GraphicsDriverTrial::kLimit;
    // Zero stands for no ceiling of its own: ceilingFor() then takes six limits, 60 s for a limit
    // of 10 s.
    std::chrono::milliseconds ceiling{0};
};

DriverTrialState& driverTrialState()
{
    static DriverTrialState state;
    return state;
}

// Time for the trial's own report to arrive after its limit.
constexpr std::chrono::milliseconds kReportGrace{3000};
// A load that keeps working is waited for this many limits at most.
constexpr int kCeilingLimits = 6;

std::chrono::milliseconds ceilingFor(std::chrono::milliseconds limit, std::chrono::milliseconds ceiling)
{
    return ceiling.count() > 0 ? ceiling : kCeilingLimits * limit;
}

// For messages, with three significant digits: 10000 ms gives 10, 2500 ms gives 2.5 and 12345 ms
// gives 12.3.
QString seconds(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0, 'g', 3);
}

} // namespace

GraphicsDriverTrial& GraphicsDriverTrial::shared()
{
    // Never deleted: a trial thread may answer at any time.
    static GraphicsDriverTrial* trial = new GraphicsDriverTrial;
    return *trial;
}

// Takes effect at the next start() that finds no verdict; a trial already running keeps the
// program it was given.
void GraphicsDriverTrial::setProgram(const QString& program)
{
    DriverTrialState& s = driverTrialState();
    const QMutexLocker lock(&s.mutex);
    s.program = program;
}

QString GraphicsDriverTrial::programFor(const QString& executable)
{
    const QString folder = QFileInfo(executable).absolutePath();
    const QString installed = QStringLiteral(LUMVEX_TRIAL_FOLDER);
    const QString name = QStringLiteral("/lumvex-graphics-trial");
    // A relative install folder counts from the executable's: /usr/bin with ../libexec gives
    // /usr/bin/../libexec, which cleanPath() shortens to /usr/libexec. The installed program wins
    // over one beside the executable.
    for (const QString& candidate :
         {(QDir::isAbsolutePath(installed) ? installed : folder + QLatin1Char('/') + installed) + name, folder + name}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

GraphicsDriverTrial::Verdict GraphicsDriverTrial::verdict() const
{
    DriverTrialState& s = driverTrialState();
    const QMutexLocker lock(&s.mutex);
    return s.verdict;
}

QString GraphicsDriverTrial::failure() const
{
    DriverTrialState& s = driverTrialState();
    const QMutexLocker lock(&s.mutex);
    return s.failure;
}

int GraphicsDriverTrial::trials() const
{
    DriverTrialState& s = driverTrialState();
    const QMutexLocker lock(&s.mutex);
    return s.trials;
}

void GraphicsDriverTrial::forget(std::chrono::milliseconds limit, std::chrono::milliseconds ceiling)
{
    DriverTrialState& s = driverTrialState();
    const QMutexLocker lock(&s.mutex);
    // A running trial is not stopped. It was given the old number, so answer() drops its result
    // and no decided() follows for it; a new start() may run a second trial beside it.
    ++s.generation;
    s.verdict = Verdict::untried;
    s.failure.clear();
    s.trials = 0;
    s.limit = limit;
    s.ceiling = ceiling;
}

void GraphicsDriverTrial::start()
{
    DriverTrialState& s = driverTrialState();
    QString program;
    std::chrono::milliseconds limit;
    std::chrono::milliseconds ceiling;
    int generation = 0;
    {
        const QMutexLocker lock(&s.mutex);
        // The running trial's answer will reach this caller too, since decided() goes to whoever
        // is connected.
        if (s.verdict == Verdict::trying)
            return;
        if (s.verdict != Verdict::untried) {
            const bool loads = s.verdict == Verdict::loads;
            // Queued, so that decided() is not emitted while the mutex is held: a slot that asks
            // for verdict() would otherwise wait for it for ever.
            QMetaObject::invokeMethod(this, [this, loads] { Q_EMIT decided(loads); }, Qt::QueuedConnection);
            return;
        }
        if (s.program.isEmpty()) {
            s.verdict = Verdict::loads;
            QMetaObject::invokeMethod(this, [this] { Q_EMIT decided(true); }, Qt::QueuedConnection);
            return;
        }
        // Set under the same lock as the check above, so two calls cannot both start a trial.
        s.verdict = Verdict::trying;
        ++s.trials;
        program = s.program;
        limit = s.limit;
        ceiling = ceilingFor(s.limit, s.ceiling);
        generation = s.generation;
    }
    // The same platform as here (a -platform argument is not in the
    // environment the trial inherits).
    const QString platform = QGuiApplication::platformName();
    // On a thread of its own: the trial takes up to its limit. Counted as
    // left behind while it runs, so a quit meanwhile does not run the exit
    // handlers under it; its process ends with it.
    std::thread([this, program, platform, limit, ceiling, generation] {
        const LeftBehind::Mark running;
        run(program, platform, limit, ceiling, generation);
    }).detach();
}

void GraphicsDriverTrial::run(const QString& program, const QString& platform, std::chrono::milliseconds limit,
                              std::chrono::milliseconds ceiling, int generation)
{
    // The first descriptor after the standard streams, which the trial program does not accept as
    // its channel.
    constexpr int kChannel = 3;
    QStringList arguments{QStringLiteral("--channel"), QString::number(kChannel), QStringLiteral("--limit"),
                          QString::number(limit.count())};
    if (!platform.isEmpty())
        arguments << QStringLiteral("-platform") << platform;
    ProbeChild::Conversation::Options options;
    options.channel = kChannel;
    int error = 0;
    const std::unique_ptr<ProbeChild::Conversation> trial =
        ProbeChild::Conversation::start(program, arguments, options, &error);
    if (!trial) {
        // Untried, not fails: the trial said nothing about the driver, so the next start() may run
        // it again. decided(false) is still sent for this time.
        answer(generation, Verdict::untried,
               QStringLiteral("the OpenGL driver's trial (%1) could not start: %2").arg(program, QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    // The trial tells when its load has done no work for the limit; while
    // it works (slowly, on a machine busy many times over) it says so, and
    // is given another limit, up to the ceiling.
    const auto started = std::chrono::steady_clock::now();
    const auto last = started + ceiling;
    // The trial measures the limit itself; this deadline comes later, so that its own line, which
    // can name the file, arrives before the trial is given up here.
    auto deadline = started + limit + kReportGrace;
    QString fault;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        QByteArray line;
        // Once the deadline has passed nothing more is read, and the trial counts as quiet.
        const ProbeChild::Conversation::Heard heard =
            left.count() > 0 ? trial->next(&line, left) : ProbeChild::Conversation::Heard::Quiet;
        if (heard == ProbeChild::Conversation::Heard::Line) {
            const QString text = QString::fromUtf8(line);
            const QString word = text.section(QLatin1Char(' '), 0, 0);
            const QString rest = text.section(QLatin1Char(' '), 1);
            if (word == QLatin1String("made")) {
                answer(generation, Verdict::loads, {});
                return;
            }
            if (word == QLatin1String("waiting")) {
                answer(generation, Verdict::fails,
                       rest.isEmpty() ? QStringLiteral("the OpenGL driver's load did no work for %1 s").arg(seconds(limit))
                                      : QStringLiteral("the OpenGL driver's load did no work for %1 s, waiting on %2").arg(seconds(limit), rest));
                return;
            }
            if (word == QLatin1String("failed")) {
                answer(generation, Verdict::fails, QStringLiteral("the OpenGL driver could not make a context (%1)").arg(rest));
                return;
            }
            // Not final: the process ends by the signal after this line, so the text is kept until
            // Ended is heard.
            if (word == QLatin1String("fault"))
                fault = rest;
            // With a limit of 10 s, a line at 5 s moves the deadline from 13 s to 18 s, and one at
            // 50 s moves it to 60 s, the ceiling, not 63 s. The max keeps a ceiling below the
            // first deadline from pulling it back.
            if (word == QLatin1String("working"))
                deadline = std::max(deadline, std::min(std::chrono::steady_clock::now() + limit + kReportGrace, last));
            continue;
        }
        if (heard == ProbeChild::Conversation::Heard::Ended) {
            const ProbeChild::Outcome outcome = trial->finish(std::chrono::seconds(1));
            // The first word is the signal, the rest the path, which may hold spaces. Without a
            // fault line both are empty, and the signal or status of the ended process is
            // reported.
            const QString signalName = fault.section(QLatin1Char(' '), 0, 0);
            const QString file = fault.section(QLatin1Char(' '), 1);
            if (!file.isEmpty())
                answer(generation, Verdict::fails, QStringLiteral("the OpenGL driver's load crashed (%1) in %2").arg(signalName, file));
            else if (!signalName.isEmpty())
                answer(generation, Verdict::fails, QStringLiteral("the OpenGL driver's load crashed (%1)").arg(signalName));
            else if (outcome.signal != 0)
                answer(generation, Verdict::fails, QStringLiteral("the OpenGL driver's load crashed (signal %1)").arg(outcome.signal));
            else
                answer(generation, Verdict::fails,
                       QStringLiteral("the OpenGL driver could not make a context (its trial ended with status %1)").arg(outcome.status));
            return;
        }
        // Reached when the deadline passed in silence. The time named is the time waited, which
        // can be well over the limit if the trial reported work in between.
        answer(generation, Verdict::fails,
               QStringLiteral("the OpenGL driver did not start within %1 s")
                   .arg(seconds(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started))));
        return;
    }
}

// The one place where a trial's result is stored. Called on the trial's thread, so it locks for
// the state and posts the signal.
void GraphicsDriverTrial::answer(int generation, Verdict verdict, const QString& failure)
{
    DriverTrialState& s = driverTrialState();
    {
        const QMutexLocker lock(&s.mutex);
        // forget() was called after this trial started: its answer must not overwrite the fresh
        // state, or that of a newer trial.
        if (generation != s.generation)
            return;
        s.verdict = verdict;
        s.failure = verdict == Verdict::loads ? QString() : failure;
    }
    if (verdict != Verdict::loads)
        qCWarning(lcVideoLibrary, "Lumvex: %s; video is drawn in software", qUtf8Printable(failure));
    QMetaObject::invokeMethod(this, [this, verdict] { Q_EMIT decided(verdict == Verdict::loads); }, Qt::QueuedConnection);
}
