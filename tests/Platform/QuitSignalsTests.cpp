#include "Platform/QuitSignals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <sys/stat.h>

using namespace TestSupport;
using std::chrono::milliseconds;

// A quit signal ends the process however its interface thread takes it: in
// order with the quit's status; an interface that never answers within the
// answer limit, or a quit that makes no step for the quit limit, by the
// watchdog, with 128 + the signal unless the quit's saves were done (then
// its status), after running the last save it was handed. A quit whose work
// keeps making steps is waited for past the limit, and one whose work stops
// ends the limit after its last step. A quit held on the dynamic loader's
// lock by a load that never returns (a FIFO) ends once that wait has lasted;
// one held by a load that works for longer than that wait is waited for. A
// second signal during a quit never ends it by the signal's default action.
TEST(QuitSignals, EveryQuitEndsWithItsStatus)
{
    const milliseconds step(1000);
    struct Row {
        const char* mode;
        int signal;
        int signals; // sent one after another
        int status;
        milliseconds atLeast;
        bool lastSave;
        bool slowLibrary = false; // argv[2]: the slow library, else the FIFO
    } rows[] = {
        {"orderly", SIGTERM, 1, 0, milliseconds(0), false},
        {"late", SIGTERM, 1, 0, milliseconds(0), false},
        {"orderly", SIGHUP, 1, 0, milliseconds(0), false},
        {"frozen", SIGTERM, 1, 128 + SIGTERM, QuitSignals::kAnswerLimit, true},
        {"frozen", SIGINT, 1, 128 + SIGINT, QuitSignals::kAnswerLimit, true},
        {"stuck", SIGTERM, 2, 128 + SIGTERM, QuitSignals::kQuitLimit, true},
        {"saved", SIGTERM, 2, 0, QuitSignals::kQuitLimit, false},
        {"loader", SIGTERM, 1, 128 + SIGTERM, QuitSignals::kLoaderWait, true},
        {"working", SIGTERM, 2, 0, 7 * step, false},
        {"stalls", SIGTERM, 1, 128 + SIGTERM, 3 * step + QuitSignals::kQuitLimit, true},
        // The constructor works for 2.5 s from "ready".
        {"slowload", SIGTERM, 1, 0, milliseconds(2000), false, true},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString fifo = scratch.filePath(QStringLiteral("libheld.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.signal));
        QProcess child;
        child.start(QStringLiteral(QUIT_SIGNALS_CHILD),
                    {QString::fromLatin1(row.mode), row.slowLibrary ? QStringLiteral(SLOW_LIBRARY) : fifo});
        ASSERT_TRUE(child.waitForStarted(5000));
        QByteArray out;
        ASSERT_TRUE(waitUntil([&] {
            out += child.readAllStandardOutput();
            return out.contains("ready\n") || child.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(child.state(), QProcess::Running);
        if (QByteArray(row.mode) == "loader") {
            ASSERT_TRUE(waitUntil([&] { return waitsOnAFifo(child.processId()); }));
        }
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        for (int i = 0; i < row.signals; ++i)
            ::kill(pid_t(child.processId()), row.signal);
        if (QByteArray(row.mode) == "late")
            child.write("go\n");
        ASSERT_TRUE(child.waitForFinished(30000)) << "still running 30 s after the signal";
        const auto took = milliseconds(sinceSignal.elapsed());
        out += child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), row.status);
        EXPECT_GE(took, row.atLeast);
        EXPECT_LT(took, row.atLeast + milliseconds(1500));
        EXPECT_EQ(out.contains("last save\n"), row.lastSave) << out.constData();
    }
}
