#include "Platform/ProbeChild.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>

#include <sys/wait.h>

using namespace std::chrono_literals;

// However the child ends, the caller hears how and goes on: by itself, by a
// signal, past its limit (stopped there), or never started.
TEST(ProbeChild, EveryEndIsReportedAndNoneEndsTheCaller)
{
    const struct {
        const char* label;
        const char* program;
        QStringList arguments;
        std::chrono::milliseconds limit;
        ProbeChild::Outcome expected;
    } rows[] = {
        {"succeeds", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("exit 0")}, 60s, {true, 0, 0, false, 0}},
        {"refuses", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("exit 1")}, 60s, {true, 1, 0, false, 0}},
        {"aborts", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("kill -ABRT $$")}, 60s, {false, 0, SIGABRT, false, 0}},
        {"never ends", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("exec sleep 600")}, 300ms, {false, 0, SIGKILL, true, 0}},
        {"missing", "/nonexistent/probe", {}, 60s, {false, 0, 0, false, ENOENT}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const ProbeChild::Outcome outcome = ProbeChild::run(QString::fromLatin1(row.program), row.arguments, row.limit);
        EXPECT_EQ(outcome.exited, row.expected.exited);
        EXPECT_EQ(outcome.status, row.expected.status);
        EXPECT_EQ(outcome.signal, row.expected.signal);
        EXPECT_EQ(outcome.timedOut, row.expected.timedOut);
        EXPECT_EQ(outcome.startError, row.expected.startError);
        EXPECT_EQ(outcome.succeeded(), row.expected.exited && row.expected.status == 0);
    }
}

// An encoder that aborts in the probe leaves no core: the probe process
// turned core files off and is not dumpable (it says so itself, whatever
// the machine's core pattern), and the abort reaches the caller as such.
TEST(ProbeChild, AnEncoderThatAbortsLeavesNoCore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("report"));
    qputenv("LUMVEX_PROBE_ABORTS", QFile::encodeName(report));
    const ProbeChild::Outcome outcome = ProbeChild::run(
        QStringLiteral(ENCODER_PROBE_CHILD), {QStringLiteral("--heif-probe"), QStringLiteral("avif"), QStringLiteral("10")}, 60s);
    qunsetenv("LUMVEX_PROBE_ABORTS");
    EXPECT_EQ(outcome.signal, SIGABRT);
    QFile said(report);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << "the stand-in encoder was not run";
    EXPECT_EQ(said.readAll().toStdString(), "core-limit 0 dumpable 0\n");
}

// A conversation hears the child only on its channel: what it prints on
// its standard output is never an answer. Its standard error is heard to
// the last line even when the child wrote it all and ended before any was
// read (as a trial that aborts ends, its last line naming the file).
TEST(ProbeChild, AConversationHearsTheChannelAndEveryLineOfErrors)
{
    QByteArrayList errors;
    ProbeChild::Conversation::Options options;
    options.onErrorLine = [&errors](const QByteArray& line) { errors << line; };
    // 600 lines of 99 bytes (within a pipe's buffer, so the child never
    // waits for a reader), then "last"; "noise" on the standard output.
    const QString script = QStringLiteral(
        "echo noise; read name <&3; echo \"answer $name\" >&3; "
        "head -c 59400 /dev/zero | tr '\\0' x | fold -w 99 >&2; echo >&2; echo last >&2");
    int error = 0;
    const auto child = ProbeChild::Conversation::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script},
                                                       options, &error);
    ASSERT_TRUE(child) << std::strerror(error);
    ASSERT_TRUE(child->send("one\n"));
    child->closeInput();
    // Its end waited for without reaping it, before anything is read.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child->pid()), &info, WEXITED | WNOWAIT), 0);
    QByteArray line;
    ASSERT_EQ(child->next(&line, 60s), ProbeChild::Conversation::Heard::Line);
    EXPECT_EQ(line, "answer one");
    EXPECT_EQ(child->next(&line, 60s), ProbeChild::Conversation::Heard::Ended);
    EXPECT_TRUE(child->finish(60s).succeeded());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), "last");
    EXPECT_EQ(errors.size(), 601);
}

// A conversation destroyed with lines of errors the child wrote and no one
// read yet does not pass them on: onErrorLine may write into an owner that
// is already gone (as a trial's owner, whose members went before it).
TEST(ProbeChild, AConversationDestroyedPassesOnNoErrorsLeftUnread)
{
    QByteArrayList errors;
    ProbeChild::Conversation::Options options;
    options.onErrorLine = [&errors](const QByteArray& line) { errors << line; };
    // "late" is written only once the answer has been read.
    const QString script = QStringLiteral("echo ready >&3; read go <&3; echo late >&2");
    int error = 0;
    auto child = ProbeChild::Conversation::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, options, &error);
    ASSERT_TRUE(child) << std::strerror(error);
    QByteArray line;
    ASSERT_EQ(child->next(&line, 60s), ProbeChild::Conversation::Heard::Line);
    EXPECT_EQ(line, "ready");
    ASSERT_TRUE(child->send("go\n"));
    // Ended, "late" in the pipe, not reaped.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child->pid()), &info, WEXITED | WNOWAIT), 0);
    child.reset();
    EXPECT_TRUE(errors.isEmpty()) << QByteArray(errors.join('|')).constData();
}

// What the child prints on its standard error keeps the conversation alive
// only as far as errorLineShowsProgress says: endless chatter that is no
// progress ends at the quiet limit, before the child's late answer; lines
// that are progress, or any line where nothing is said of them, carry it to
// the answer.
TEST(ProbeChild, ChatterOnStandardErrorCountsAsProgressOnlyWhereSaid)
{
    struct Case {
        const char* what;
        const char* script;
        bool stepsOnly;
        std::chrono::milliseconds quiet;
        ProbeChild::Conversation::Heard heard;
        const char* said; // the line heard, none at the quiet limit
    };
    // Chatter twenty times a second for five seconds; a step every half
    // second for four.
    const char* chatter = "i=0; while [ $i -lt 100 ]; do echo chatter >&2; sleep 0.05; i=$((i+1)); done; echo done >&3";
    const char* steps = "i=0; while [ $i -lt 8 ]; do echo step $i >&2; sleep 0.5; i=$((i+1)); done; echo done >&3";
    using H = ProbeChild::Conversation::Heard;
    const Case cases[] = {
        {"chatter that is no progress", chatter, true, 1000ms, H::Quiet, ""},
        {"steps that are progress", steps, true, 1500ms, H::Line, "done"},
        {"chatter, nothing said of it", chatter, false, 1000ms, H::Line, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lines = 0;
        ProbeChild::Conversation::Options options;
        options.onErrorLine = [&lines](const QByteArray&) { ++lines; };
        if (c.stepsOnly)
            options.errorLineShowsProgress = [](const QByteArray& line) { return line.startsWith("step "); };
        int error = 0;
        const auto child = ProbeChild::Conversation::start(QStringLiteral("/bin/sh"),
                                                           {QStringLiteral("-c"), QString::fromLatin1(c.script)}, options, &error);
        ASSERT_TRUE(child) << std::strerror(error);
        QByteArray line;
        EXPECT_EQ(int(child->next(&line, c.quiet)), int(c.heard));
        EXPECT_EQ(line, QByteArray(c.said));
        EXPECT_GT(lines, 0);
    }
}
