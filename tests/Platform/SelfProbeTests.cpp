// The program's own probe switches, run as the program: --heif-probe (an
// encoder tried in a process of its own) and --mpv-probe (the video
// library's trial).
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// Wrong or missing words get a usage line on standard error and status 2,
// never silence.
TEST(SelfProbe, AnswersWrongWordsWithAUsageLine)
{
    const QStringList rows[] = {
        {QStringLiteral("--heif-probe")},
        {QStringLiteral("--heif-probe"), QStringLiteral("heic")},
        {QStringLiteral("--heif-probe"), QStringLiteral("png"), QStringLiteral("10")},
        {QStringLiteral("--heif-probe"), QStringLiteral("avif"), QStringLiteral("ten")},
        // Depths outside "0, or 8 to 16".
        {QStringLiteral("--heif-probe"), QStringLiteral("avif"), QStringLiteral("1")},
        {QStringLiteral("--heif-probe"), QStringLiteral("heic"), QStringLiteral("7")},
        {QStringLiteral("--heif-probe"), QStringLiteral("heic"), QStringLiteral("17")},
        {QStringLiteral("--heif-probe"), QStringLiteral("avif"), QStringLiteral("-8")},
        {QStringLiteral("--heif-probe"), QStringLiteral("avif"), QStringLiteral("10"), QStringLiteral("more")},
        {QStringLiteral("--mpv-probe"), QStringLiteral("libmpv.so.2")},
    };
    for (const QStringList& arguments : rows) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess lumvex;
        lumvex.start(QStringLiteral(LUMVEX_BINARY), arguments);
        lumvex.closeWriteChannel();
        ASSERT_TRUE(lumvex.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(lumvex.readAllStandardError());
        EXPECT_EQ(lumvex.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvex.exitCode(), 2);
        EXPECT_TRUE(errors.startsWith(QLatin1String("usage: ")) && errors.contains(arguments.first())) << errors.toStdString();
        EXPECT_TRUE(lumvex.readAllStandardOutput().isEmpty());
    }
}

// A library that aborts as the trial opens it ends the trial alone: the
// trial allowed no core file and was not dumpable (the process says so
// itself, whatever the machine's core pattern), and no crash record of
// Lumvex's was written for it.
TEST(SelfProbe, ATrialThatAbortsLeavesNoCoreAndNoCrashRecord)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString work = home.filePath(QStringLiteral("work"));
    const QString state = home.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(state));
    const QString report = home.filePath(QStringLiteral("report"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    environment.insert(QStringLiteral("LUMVEX_ABORTING_REPORT"), report);
    // The trial's channel: a socket at its descriptor 3.
    int channel[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
    QProcess trial;
    trial.setProcessEnvironment(environment);
    trial.setWorkingDirectory(work);
    const int childEnd = channel[1];
    trial.setChildProcessModifier([childEnd] {
        if (childEnd == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(childEnd, 3);
    });
    trial.start(QStringLiteral(LUMVEX_BINARY), {QStringLiteral("--mpv-probe"), QStringLiteral("3")});
    ::close(channel[1]);
    ASSERT_TRUE(trial.waitForStarted(60000));
    const QByteArray name = QByteArrayLiteral(ABORTING_LIBRARY) + '\n';
    EXPECT_EQ(::write(channel[0], name.constData(), size_t(name.size())), name.size());
    ::shutdown(channel[0], SHUT_WR);
    ASSERT_TRUE(trial.waitForFinished(60000));
    ::close(channel[0]);
    EXPECT_EQ(trial.exitStatus(), QProcess::CrashExit);
    QFile said(report);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << "the library was not opened";
    EXPECT_EQ(said.readAll().toStdString(), "core-limit 0 dumpable 0\n");
    for (const QString& folder : {work, state}) {
        QDirIterator left(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    }
}
