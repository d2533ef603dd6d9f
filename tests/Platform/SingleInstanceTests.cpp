#include "Platform/SingleInstance.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The display as the socket names it: the same display however its name is
// written, another display (or a forwarded one) apart.
TEST(SingleInstance, TheDisplayKeyIsOnePerDisplay)
{
    const QString runtime = QStringLiteral("/run/user/1000");
    struct Row {
        const char* wayland;
        const char* x11;
        const char* key;
    };
    const Row rows[] = {
        {"", ":0", "x11::0"},
        {"", ":0.0", "x11::0"},
        {"", ":0.1", "x11::0"},
        {"", "unix:0", "x11::0"},
        {"", "unix/:0.0", "x11::0"},
        {"", ":1", "x11::1"},
        {"", "localhost:10.0", "x11:localhost:10"},
        {"", "LocalHost:10", "x11:localhost:10"},
        {"", "tcp/localhost:10", "x11:localhost:10"},
        {"", "otherhost:0.0", "x11:otherhost:0"},
        {"", "decnode::0", "x11:decnode:0"},
        {"", "odd", "x11:odd"},
        {"", "", ""},
        {"wayland-0", ":0", "wayland:wayland-0"},
        {"/run/user/1000/wayland-0", "", "wayland:wayland-0"},
        {"/tmp/elsewhere/wayland-1", "", "wayland:/tmp/elsewhere/wayland-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.wayland) + " | " + row.x11);
        EXPECT_EQ(SingleInstance::displayKey(QString::fromLatin1(row.wayland), QString::fromLatin1(row.x11), runtime),
                  QString::fromLatin1(row.key));
    }
}

namespace {

// No runtime folder (su, ssh -X, a bare window manager): the temporary
// folder is a private one of the test's, and DISPLAY says which display.
class NoRuntimeFolder : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    QHash<QByteArray, QByteArray> saved;

    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"})
            saved.insert(name, qgetenv(name));
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void TearDown() override
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isEmpty())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    static QString nameOn(const char* display)
    {
        qputenv("DISPLAY", display);
        return SingleInstance::defaultServerName();
    }
    // The socket's folder: inside the temporary folder, a folder only its
    // user may enter.
    void expectPrivateFolder(const QString& name)
    {
        const QString folder = QFileInfo(name).path();
        EXPECT_TRUE(folder.startsWith(temporary.path() + QLatin1Char('/'))) << name.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
};

} // namespace

TEST_F(NoRuntimeFolder, EachDisplayHasASocketOfItsOwn)
{
    const QString onA = nameOn(":35");
    EXPECT_EQ(nameOn(":35.0"), onA);
    const QString onB = nameOn(":36");
    EXPECT_NE(onA, onB);
    EXPECT_NE(nameOn("localhost:35.0"), onA);
    expectPrivateFolder(onA);
    expectPrivateFolder(onB);

    SingleInstance first(onA);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);
    // The second display's instance listens beside the first.
    SingleInstance second(onB);
    EXPECT_TRUE(second.listen());
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(received.count(), 0);
}

// Where the toolkit's own fallback cannot be had, the socket goes to the
// user's private folder in the temporary folder; one that is left open is
// closed, and one that is a link or not a folder is never used.
TEST_F(NoRuntimeFolder, TheFallbackFolderStaysTheUsers)
{
    // The toolkit's fallback ("runtime-" and the user's name) is a file
    // here, so it is refused.
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_TRUE(user);
    TestSupport::writeFile(temporary.filePath(QStringLiteral("runtime-") + QFile::decodeName(user->pw_name)),
                           "not a folder");
    const QString ours = temporary.filePath(QStringLiteral("lumvex-%1").arg(::geteuid()));
    const QString name = nameOn(":35");
    ASSERT_TRUE(name.startsWith(ours + QLatin1Char('/'))) << "the toolkit found a runtime folder of its own: "
                                                         << name.toStdString();
    expectPrivateFolder(name);

    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0755), 0);
    EXPECT_EQ(nameOn(":35"), name);
    expectPrivateFolder(name);

    ASSERT_TRUE(QDir(ours).removeRecursively());
    const QString elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, ours));
    EXPECT_EQ(nameOn(":35"), QString());
}

// A launch on another display is never handed to this one's window: the
// program started there with no runtime folder runs on its own, listening on
// its own socket, while a launch on this display is handed over.
TEST_F(NoRuntimeFolder, ALaunchOnAnotherDisplayRunsOnItsOwn)
{
    const QString onA = nameOn(":35");
    SingleInstance first(onA);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString photo = home.filePath(QStringLiteral("a.jpg"));

    // Display A's own launch goes to its window.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":35.0"));
    QProcess same;
    same.setProcessEnvironment(env);
    same.start(QStringLiteral(LUMVEX_BINARY), {photo});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return same.state() == QProcess::NotRunning; }))
        << "the launch on the same display was not handed over";
    EXPECT_EQ(same.exitCode(), 0);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{photo});

    // Display B's is not: it listens on its own socket until told to quit.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":36"));
    const QString onB = nameOn(":36");
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(LUMVEX_BINARY), {photo});
    ASSERT_TRUE(other.waitForStarted(30000));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        QLocalSocket probe;
        probe.connectToServer(onB);
        return probe.waitForConnected(100) || other.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(other.state(), QProcess::Running) << other.readAllStandardError().toStdString();
    EXPECT_EQ(received.count(), 1);
    ::kill(pid_t(other.processId()), SIGTERM);
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(received.count(), 1);
}
