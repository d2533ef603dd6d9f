/*
 * Copies the probe to a path with spaces, runs it with a controlled environment and reads its
 * output, which holds the lines of both images because exec keeps the process and its stdout pipe.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Relaunch, theSecondImageGetsTheSocketAndItsArgumentsFromAPathWithSpaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("my apps/Lumvex build"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString binary = folder + QStringLiteral("/lumvex probe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELAUNCH_PROBE), binary));
    QFile::setPermissions(binary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PROBE_SOCKET"), dir.filePath(QStringLiteral("socket")));
    // An inherited PROBE_SECOND would make the first image report and return 0 without
    // relaunching.
    env.remove(QStringLiteral("PROBE_SECOND"));
    // With this variable gone, the second image can learn of the offscreen platform only from the
    // arguments carried over.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    probe.setProcessEnvironment(env);
    probe.start(binary, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("/home/u/a b.jpg")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << qPrintable(out);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two listen lines, then three arguments; a sixth line would mean the picture path came
    // through as well.
    ASSERT_EQ(lines.size(), 5) << qPrintable(out);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("first listened=1")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("listened=1")));
    // The same process: exec, not a child.
    EXPECT_EQ(lines[0].section(QStringLiteral("pid="), 1), lines[1].section(QStringLiteral("pid="), 1));
    EXPECT_EQ(lines[2], QStringLiteral("arg=") + binary);
    EXPECT_EQ(lines[3], QStringLiteral("arg=-platform"));
    EXPECT_EQ(lines[4], QStringLiteral("arg=offscreen"));
}
