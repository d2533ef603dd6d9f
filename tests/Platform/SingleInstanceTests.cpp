#include "Platform/SingleInstance.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The runtime folder decides the socket: point it at a private temporary one.
class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QByteArray previous;

    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override
    {
        if (previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous);
    }
};

} // namespace

TEST_F(SingleInstanceTest, ASecondProcessHandsItsFilesToTheFirst)
{
    const QString name = SingleInstance::defaultServerName();
    EXPECT_TRUE(name.startsWith(runtime.path() + QLatin1Char('/')));
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    const QString work = runtime.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(work);
    second.start(QStringLiteral(LUMVEX_BINARY),
                 {QStringLiteral("a.jpg"), QStringLiteral("/photos/b c.jpg"), QStringLiteral("file:///photos/d.png")});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return second.state() == QProcess::NotRunning; }))
        << "the second process did not exit";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(),
              (QStringList{work + QStringLiteral("/a.jpg"), QStringLiteral("/photos/b c.jpg"),
                           QStringLiteral("/photos/d.png")}));
}

TEST_F(SingleInstanceTest, OneListenerAndLeftoverSocketsAreTakenOver)
{
    const QString name = SingleInstance::defaultServerName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.listen());
        SingleInstance second(name);
        EXPECT_FALSE(second.listen());
    }
    EXPECT_FALSE(SingleInstance::sendToRunning(name, {QStringLiteral("/a.jpg")}, 500));

    // A socket file left by a process that crashed.
    TestSupport::writeFile(name, "stale");
    SingleInstance again(name);
    EXPECT_TRUE(again.listen());
    EXPECT_TRUE(again.isListening());
}
