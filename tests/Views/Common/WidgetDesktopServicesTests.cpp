#include "TestSupport.h"
#include "Utilities/DetachedCall.h"
#include "Views/Common/WidgetDesktopServices.h"

#include <gtest/gtest.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServer>
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QWaitCondition>
#include <QTemporaryDir>

#include <ctime>

// The file manager's ShowItems on a private bus of its own thread, answered
// only when the test says so.
class SlowFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QMutex mutex;
    QStringList shown;
    QList<QDBusMessage> waiting;
    bool refuse = false;

    int waitingCount()
    {
        QMutexLocker lock(&mutex);
        return int(waiting.size());
    }
    void answer()
    {
        QMutexLocker lock(&mutex);
        for (const QDBusMessage& m : std::as_const(waiting))
            QDBusConnection(m_peer).send(refuse ? m.createErrorReply(QDBusError::Failed, QStringLiteral("no"))
                                                : m.createReply());
        waiting.clear();
    }
    QString m_peer;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&)
    {
        QMutexLocker lock(&mutex);
        shown << uris;
        m_peer = connection().name();
        setDelayedReply(true);
        waiting << message();
    }
};

namespace {

// Folders handed to the opener, from its worker thread.
struct Opened {
    QMutex mutex;
    QList<QUrl> list;
    bool answers = true;
    WidgetDesktopServices::Opener opener()
    {
        return [this](const QUrl& address) {
            QMutexLocker lock(&mutex);
            list << address;
            return answers;
        };
    }
    QList<QUrl> folders()
    {
        QMutexLocker lock(&mutex);
        return list;
    }
};

} // namespace

TEST(WidgetDesktopServices, NoFileManagerOpensEachFolderOnce)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("reveal-nowhere"));
    Opened opened;
    WidgetDesktopServices desktop(nullptr, nowhere, opened.opener());
    desktop.revealInFileManager({QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg"),
                                 QStringLiteral("/other/c.jpg")});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return opened.folders().size() == 2; }));
    EXPECT_EQ(opened.folders(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/photos")),
                                           QUrl::fromLocalFile(QStringLiteral("/other"))}));
}

// No file manager and no folder handler: the caller hears it, so the window
// can say so instead of doing nothing visible.
TEST(WidgetDesktopServices, NothingToOpenTheFolderIsReported)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("reveal-nowhere-2"));
    for (const bool answers : {true, false}) {
        Opened opened;
        opened.answers = answers;
        WidgetDesktopServices desktop(nullptr, nowhere, opened.opener());
        int told = 0;
        desktop.revealInFileManager({QStringLiteral("/photos/a.jpg")}, [&] { ++told; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return opened.folders().size() == 1; }));
        ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle(); }));
        EXPECT_EQ(told, answers ? 0 : 1) << answers;
    }
}

// A file no application takes is told, once, on the main thread; one that
// opened is not; an answer that comes after the services have gone is not.
TEST(WidgetDesktopServices, AFileNoApplicationTookIsReported)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("open-nowhere"));
    const QString clip = QStringLiteral("/videos/clip.webm");
    for (const bool answers : {true, false}) {
        Opened opened;
        opened.answers = answers;
        WidgetDesktopServices desktop(nullptr, nowhere, opened.opener());
        int told = 0;
        QThread* toldOn = nullptr;
        desktop.openInDefaultApplication(clip, [&] {
            ++told;
            toldOn = QThread::currentThread();
        });
        ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle() && opened.folders().size() == 1; }));
        EXPECT_EQ(opened.folders(), QList<QUrl>{QUrl::fromLocalFile(clip)});
        EXPECT_EQ(told, answers ? 0 : 1) << answers;
        if (!answers) {
            EXPECT_EQ(toldOn, QCoreApplication::instance()->thread());
        }
    }

    Opened refusing;
    refusing.answers = false;
    int told = 0;
    {
        WidgetDesktopServices desktop(nullptr, nowhere, refusing.opener());
        desktop.openInDefaultApplication(clip, [&] { ++told; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return refusing.folders().size() == 1; }));
    }
    WidgetDesktopServices other(nullptr, nowhere, refusing.opener());
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return other.isIdle(); }));
    EXPECT_EQ(told, 0);
}

namespace {

// A WebM clip by its name and its first bytes (the EBML header naming the
// "webm" document type).
void writeWebmClip(const QString& path)
{
    QFile clip(path);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(QByteArray::fromHex("1a45dfa39f4286810142f7810142f2810442f381084282847765626d42878104428581021853"
                                   "8067"));
    clip.write(QByteArray(4096, '\0'));
}

void writeDesktopFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions) {
        ASSERT_TRUE(file.setPermissions(permissions));
    }
}

} // namespace

// Runs only as the child of WidgetDesktopServices.ATypeNoApplicationTakesIsReportedByTheDesktop,
// in the desktop that test made: opens the clip through GIO and prints how
// many times nothing took it.
TEST(DesktopOpenChildProcess, OpensTheClip)
{
    const QString clip = qEnvironmentVariable("LUMVEX_OPEN_CHILD_CLIP");
    ASSERT_FALSE(clip.isEmpty()) << "only run by the default-application test";
    WidgetDesktopServices desktop;
    int told = 0;
    desktop.openInDefaultApplication(clip, [&] { ++told; });
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle(); }));
    std::printf("told %d\n", told);
    std::fflush(stdout);
}

// The desktop's own answer, through GIO: a user whose mimeapps.list names a
// player that is not installed, and no application for WebM, hears that
// nothing opened the clip; once a player for WebM is installed, the clip
// goes to it and nothing is told.
TEST(WidgetDesktopServices, ATypeNoApplicationTakesIsReportedByTheDesktop)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString config = root.filePath(QStringLiteral("config"));
    const QString configDirs = root.filePath(QStringLiteral("config-dirs"));
    const QString data = root.filePath(QStringLiteral("data"));
    const QString dataDirs = root.filePath(QStringLiteral("data-dirs"));
    for (const QString& folder : {config, configDirs, data + QStringLiteral("/applications"),
                                  dataDirs + QStringLiteral("/applications")})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The system's MIME database names the type; its applications stay out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), dataDirs + QStringLiteral("/mime")));
    writeDesktopFile(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\nvideo/webm=absent-player.desktop\n\n"
              "[Added Associations]\nvideo/webm=absent-player.desktop;\n");
    const QString clip = root.filePath(QStringLiteral("clip.webm"));
    writeWebmClip(clip);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    env.insert(QStringLiteral("LUMVEX_OPEN_CHILD_CLIP"), clip);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "GTK_USE_PORTAL", "GIO_USE_PORTALS"})
        env.remove(QString::fromLatin1(name));
    const auto run = [&] {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DesktopOpenChildProcess.OpensTheClip")});
        EXPECT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
        const QStringList told = out.split(QLatin1Char('\n')).filter(QLatin1String("told "));
        return told.size() == 1 ? told.first() : out;
    };
    EXPECT_EQ(run(), QStringLiteral("told 1"));

    // A player for WebM: it writes down the file it was given.
    const QString marker = root.filePath(QStringLiteral("played"));
    const QString player = root.filePath(QStringLiteral("player.sh"));
    writeDesktopFile(player, "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(marker) + "'\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeDesktopFile(data + QStringLiteral("/applications/test-player.desktop"),
              "[Desktop Entry]\nType=Application\nName=Test Player\nExec=" + QFile::encodeName(player)
                  + " %f\nMimeType=video/webm;\n");
    writeDesktopFile(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\nvideo/webm=test-player.desktop\n");
    EXPECT_EQ(run(), QStringLiteral("told 0"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(marker); }));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        QFile played(marker);
        return played.open(QIODevice::ReadOnly) && played.readAll() == QFile::encodeName(clip);
    }));
}

TEST(WidgetDesktopServices, ASlowFileManagerNeverBlocksAndItsAnswerDecidesTheFallback)
{
    QTemporaryDir socketDir;
    QThread thread;
    thread.start();
    SlowFileManager manager;
    manager.moveToThread(&thread);
    QDBusServer* server = nullptr;
    QMetaObject::invokeMethod(&manager, [&] {
        server = new QDBusServer(QStringLiteral("unix:path=") + socketDir.filePath(QStringLiteral("bus")));
        QObject::connect(server, &QDBusServer::newConnection, server, [&](const QDBusConnection& peer) {
            QDBusConnection(peer).registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                                 QDBusConnection::ExportAllSlots);
        });
    }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(server->isConnected());
    const QDBusConnection bus = QDBusConnection::connectToPeer(server->address(), QStringLiteral("reveal-peer"));
    ASSERT_TRUE(bus.isConnected());

    for (const bool refuse : {false, true}) {
        Opened opened;
        WidgetDesktopServices desktop(nullptr, bus, opened.opener());
        {
            QMutexLocker lock(&manager.mutex);
            manager.refuse = refuse;
            manager.shown.clear();
        }
        // The manager answers only when the test tells it, after this call:
        // a call that waited for the answer could only time out, and a
        // timed-out call opens the folder, which the checks below refuse.
        desktop.revealInFileManager({QStringLiteral("/photos/a.jpg")});
        ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.waitingCount() > 0; }));
        EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///photos/a.jpg")});
        EXPECT_TRUE(opened.folders().isEmpty()); // still waiting for the answer
        manager.answer();
        ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle(); }));
        EXPECT_EQ(opened.folders().size(), refuse ? 1 : 0) << refuse;
    }
    QDBusConnection::disconnectFromPeer(QStringLiteral("reveal-peer"));
    QMetaObject::invokeMethod(server, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// GIO's look at a file on a share that stopped answering never returns: the
// launch is given up on after its budget, the next open goes on, another
// file of that folder is told at once as not opened, and the stuck launch
// tells its own failure, once, if it ever returns.
TEST(WidgetDesktopServices, AnOpenOnAShareThatStoppedAnsweringNeverHoldsTheNextOpen)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("open-stuck"));
    const QString stuckFolder = QStringLiteral("/share-that-stopped");
    QMutex mutex;
    QWaitCondition answered;
    bool shareAnswers = false;
    QList<QUrl> asked;
    const WidgetDesktopServices::Opener opener = [&](const QUrl& address) {
        QMutexLocker lock(&mutex);
        asked << address;
        if (address.toLocalFile().startsWith(stuckFolder)) {
            while (!shareAnswers)
                answered.wait(&mutex);
            return false; // the share came back without the file
        }
        return true;
    };
    const auto askedSoFar = [&] {
        QMutexLocker lock(&mutex);
        return asked;
    };
    // Far past a lookup that answers at once on a loaded machine.
    WidgetDesktopServices desktop(nullptr, nowhere, opener, std::chrono::seconds(5));
    int told = 0;
    desktop.openInDefaultApplication(stuckFolder + QStringLiteral("/a.jpg"), [&] { ++told; });
    desktop.openInDefaultApplication(QStringLiteral("/photos/b.jpg"), [&] { ++told; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return askedSoFar().size() == 2; }));
    EXPECT_EQ(askedSoFar().last(), QUrl::fromLocalFile(QStringLiteral("/photos/b.jpg")));

    desktop.openInDefaultApplication(stuckFolder + QStringLiteral("/c.jpg"), [&] { ++told; });
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle() && told == 1; }));
    EXPECT_EQ(askedSoFar().size(), 2); // never started: its folder holds one

    {
        QMutexLocker lock(&mutex);
        shareAnswers = true;
    }
    answered.wakeAll();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return told == 2; }));
    ASSERT_TRUE(TestSupport::waitUntil([] { return DetachedCall::stuck() == 0; }));
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle(); }));
    EXPECT_EQ(told, 2);
}

namespace {

std::chrono::nanoseconds lookupCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace

// A first lookup that reads every desktop file on a slow disk works all the
// while: it is waited for past many budgets, so the next open starts only
// after it, nothing is told as not opened and no folder is held as stuck.
TEST(WidgetDesktopServices, ASlowLookupThatWorksIsWaitedForToItsEnd)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("open-slow"));
    // Long enough that a thread at work is run within it on a machine busy
    // many times over.
    constexpr auto budget = std::chrono::milliseconds(300);
    QMutex mutex;
    QStringList order;
    const WidgetDesktopServices::Opener opener = [&](const QUrl& address) {
        const QString name = address.fileName();
        {
            QMutexLocker lock(&mutex);
            order << name + QStringLiteral(" asked");
        }
        if (name == QLatin1String("slow.jpg")) {
            // Five budgets of computing, saying nothing.
            const auto until = lookupCpu() + 5 * budget;
            volatile unsigned sink = 0;
            while (lookupCpu() < until)
                for (int i = 0; i < 1000; ++i)
                    sink = sink + unsigned(i);
        }
        QMutexLocker lock(&mutex);
        order << name + QStringLiteral(" opened");
        return true;
    };
    WidgetDesktopServices desktop(nullptr, nowhere, opener, budget);
    int told = 0;
    desktop.openInDefaultApplication(QStringLiteral("/photos/slow.jpg"), [&] { ++told; });
    desktop.openInDefaultApplication(QStringLiteral("/photos/next.jpg"), [&] { ++told; });
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return desktop.isIdle(); }));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(order, QStringList({QStringLiteral("slow.jpg asked"), QStringLiteral("slow.jpg opened"),
                                  QStringLiteral("next.jpg asked"), QStringLiteral("next.jpg opened")}))
        << "the working lookup was given up";
    EXPECT_EQ(told, 0);
    EXPECT_EQ(DetachedCall::stuck(), 0);
}

#include "WidgetDesktopServicesTests.moc"
