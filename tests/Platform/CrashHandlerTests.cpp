#include "Platform/CrashHandler.h"
#include "Services/DiagnosticsCollector.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Exported (not static) so the report's backtrace can name them.
extern "C" {
__attribute__((noinline)) void lumvexCrashProbeSegfault()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((noinline)) void lumvexCrashProbeAbort()
{
    CrashHandler::setLastFatalMessage("probe: the\nend");
    // Called through a pointer, so the return address stays inside this
    // function (a call to a noreturn function may end it).
    void (*volatile stop)() = std::abort;
    stop();
    asm volatile("" ::: "memory"); // no tail call: the frame stays
}

// Recurses until the stack runs out: that overflow is what it is for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int lumvexCrashProbeRecurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    return lumvexCrashProbeRecurse(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop
}

namespace {

struct Outcome {
    int signal = 0;
    QByteArray report;
};

Outcome runChild(const QString& folder, void (*crash)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        CrashHandler::install(QFile::encodeName(folder).toStdString(), "9.9 (42)");
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome out;
    out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const QStringList files = QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
    if (files.size() == 1) {
        QFile file(QDir(folder).filePath(files.first()));
        if (file.open(QIODevice::ReadOnly))
            out.report = file.readAll();
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        EXPECT_TRUE(files.first().endsWith(QStringLiteral("-%1.txt").arg(pid)));
    }
    return out;
}

} // namespace

TEST(CrashHandler, DiesOfItsSignalLeavingAReportThatNamesTheFunction)
{
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* function;
    };
    const Case cases[] = {
        {"segfault", [] { lumvexCrashProbeSegfault(); }, SIGSEGV, "lumvexCrashProbeSegfault"},
        {"abort", [] { lumvexCrashProbeAbort(); }, SIGABRT, "lumvexCrashProbeAbort"},
        {"recursion", [] { lumvexCrashProbeRecurse(0); }, SIGSEGV, "lumvexCrashProbeRecurse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/state/crashes"); // made at the crash
        const Outcome out = runChild(folder, c.crash);
        EXPECT_EQ(out.signal, c.signal);
        ASSERT_FALSE(out.report.isEmpty());
        EXPECT_TRUE(out.report.startsWith("Lumvex crash report\nsignal: "));
        EXPECT_TRUE(out.report.contains(QByteArray("version: 9.9 (42)\n")));
        EXPECT_TRUE(out.report.contains(c.function)) << out.report.constData();

        // The collector stores it once, as JSON, and the pending file goes.
        const QString stored = dir.path() + QStringLiteral("/state/Diagnostics");
        DiagnosticsCollector::collect(folder, stored);
        const QStringList files = DiagnosticsCollector::storedFiles(stored);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QDir(folder).isEmpty());
        QFile file(files.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(report.value(QStringLiteral("signal")).toInt(), c.signal);
        EXPECT_EQ(report.value(QStringLiteral("version")).toString(), QStringLiteral("9.9 (42)"));
        EXPECT_TRUE(QJsonDocument(report).toJson().contains(c.function));
        if (c.signal == SIGABRT) {
            EXPECT_EQ(report.value(QStringLiteral("fatal")).toString(), QStringLiteral("probe: the end"));
        }
    }
}

// A start that ends without a crash (no display, --help) leaves nothing in
// the home folder: the report's folder is made only for a report.
TEST(CrashHandler, MakesItsFolderOnlyForAReport)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/state/crashes");
    const Outcome out = runChild(folder, [] {});
    EXPECT_EQ(out.signal, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/state")));
}
