#include "TestSupport.h"
#include "Views/Common/WidgetDesktopServices.h"

#include <gtest/gtest.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServer>
#include <QMutex>
#include <QThread>
#include <QTemporaryDir>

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
    WidgetDesktopServices::FolderOpener opener()
    {
        return [this](const QUrl& folder) {
            QMutexLocker lock(&mutex);
            list << folder;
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

#include "WidgetDesktopServicesTests.moc"
