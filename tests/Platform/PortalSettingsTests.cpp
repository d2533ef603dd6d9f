#include "Platform/ColorSchemePreference.h"
#include "Platform/DesktopPreferences.h"
#include "Platform/DesktopSetting.h"
#include "Platform/WallpaperAnswer.h"
#include "Services/ImageSystemActions.h"
#include "Platform/PrivateBus.h"
#include "Gate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QImage>
#include <QUrl>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

using namespace TestSupport;

namespace {

// A stand-in for the desktop's settings portal, answering like older portals
// do (the value wrapped in one variant too many).
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;
    // The portal answers a read once this opens.
    Gate answers;

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        answers.pass();
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        if (nameSpace == QLatin1String("org.gnome.desktop.wm.preferences")
            && key == QLatin1String("action-double-click-titlebar"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QStringLiteral("minimize"))));
        return QDBusVariant(QString());
    }

    void change(uint value)
    {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(QStringLiteral("fake-portal")).send(signal);
    }
};

// A stand-in for the wallpaper portal: accepts the request and answers it
// on the request object the caller subscribed to.
class FakeWallpaperPortal : public QDBusVirtualObject {
public:
    std::atomic<uint> answer = 0;
    // The user answers the portal's question only when told (release()).
    std::atomic_bool waitForUser = false;
    std::atomic_int requests = 0;
    QString uri;
    QVariantMap options;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Wallpaper")
            || message.member() != QLatin1String("SetWallpaperURI") || message.arguments().size() != 3)
            return false;
        uri = message.arguments().at(1).toString();
        options = qdbus_cast<QVariantMap>(message.arguments().at(2));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/')
            + options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        response << answer.load() << QVariantMap();
        if (waitForUser) {
            const std::lock_guard lock(m_heldMutex);
            m_held.emplace_back(connection, response);
        } else {
            QDBusConnection(connection).send(response);
        }
        // Counted last: a test that sees the count may release the answer
        // at once, so it must already be held.
        ++requests;
        return true;
    }

    // The user's answers to the questions held so far.
    int release()
    {
        const std::lock_guard lock(m_heldMutex);
        for (auto& [connection, response] : m_held)
            connection.send(response);
        const int count = int(m_held.size());
        m_held.clear();
        return count;
    }

    QString introspect(const QString&) const override { return {}; }

private:
    std::mutex m_heldMutex;
    std::vector<std::pair<QDBusConnection, QDBusMessage>> m_held;
};

} // namespace

// A slow portal never holds the main thread: the reads are answered later
// (through Read, as this portal has no ReadOne); then the system appearance
// and the titlebar preference are what the desktop says, and follow it.
TEST(PortalSettings, SettingsAreReadWithoutWaitingAndFollowed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.start());

    // The portal answers from its own thread while the client waits for it.
    // (Registered first: registering creates helpers that must move along.)
    QThread portalThread;
    auto* portal = new FakeSettingsPortal;
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-portal"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    portal->moveToThread(&portalThread);
    QObject::connect(&portalThread, &QThread::finished, portal, &QObject::deleteLater);
    portalThread.start();

    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("client"));
        // The portal holds its answers until this thread opens the gate: a
        // client that waited for them here would wait for the gate's ceiling.
        ColorSchemePreference preference(client);
        const QString titlebar = QStringLiteral("org.gnome.desktop.wm.preferences");
        const QString key = QStringLiteral("action-double-click-titlebar");
        DesktopSetting doubleClick(client, { titlebar, key, titlebar, key });
        EXPECT_FALSE(doubleClick.isAnswered());
        EXPECT_FALSE(preference.prefersDark());
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(waitUntil([&] { return turned; }));
        EXPECT_FALSE(doubleClick.isAnswered());
        portal->answers.open();
        EXPECT_TRUE(waitUntil([&] { return doubleClick.isAnswered() && preference.prefersDark(); }));
        EXPECT_FALSE(portal->answers.gaveWay()) << "the main thread waited for the portal";
        ASSERT_TRUE(doubleClick.value());
        EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(nullptr, doubleClick.value()->toString()),
                  DesktopPreferences::TitlebarDoubleClick::minimize);

        std::vector<bool> changes;
        QObject::connect(&preference, &ColorSchemePreference::prefersDarkChanged, [&](bool dark) { changes.push_back(dark); });
        QMetaObject::invokeMethod(portal, [portal] { portal->change(2); });
        EXPECT_TRUE(waitUntil([&] { return !changes.empty(); }));
        EXPECT_EQ(changes, std::vector<bool> { false });
        EXPECT_FALSE(preference.prefersDark());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    portalThread.quit();
    portalThread.wait();
}

TEST(PortalSettings, WallpaperGoesThroughThePortalAndItsAnswerIsReported)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("sea view.png"));
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::cyan);
    ASSERT_TRUE(pixels.save(image, "PNG"));

    QThread portalThread;
    auto* portal = new FakeWallpaperPortal;
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-portal"));
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    portal->moveToThread(&portalThread);
    portalThread.start();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());

    EXPECT_EQ(wallpaperAnswer(image), std::nullopt);
    EXPECT_EQ(portal->uri, QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded));
    EXPECT_EQ(portal->options.value(QStringLiteral("show-preview")), QVariant(false));
    EXPECT_EQ(portal->options.value(QStringLiteral("set-on")), QVariant(QStringLiteral("background")));

    portal->answer = 1;
    EXPECT_EQ(wallpaperAnswer(image), std::optional<QString>(QStringLiteral("已取消设置桌面图片。")));
    portal->answer = 2;
    EXPECT_EQ(wallpaperAnswer(image), std::optional<QString>(QStringLiteral("桌面拒绝了设置桌面图片的请求。")));

    // The portal asks the user: the request returns at once (the answer
    // never comes within it), and the answer comes when the user gives it.
    portal->answer = 0;
    portal->waitForUser = true;
    {
        const int before = portal->requests;
        QObject context;
        std::optional<std::optional<QString>> answer;
        ImageSystemActions::setDesktopWallpaper(image, &context, [&](const std::optional<QString>& failure) {
            answer = failure;
        });
        ASSERT_TRUE(waitUntil([&] { return portal->requests == before + 1; }));
        // The question is out and the window turns: still no answer.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(waitUntil([&] { return turned; }));
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(portal->release(), 1);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, std::nullopt);
    }
    // The window that asked is gone before the answer: nothing is told. A
    // later question's answer comes after that one's over the same
    // connection, so once it is in, the first has been handled.
    {
        const int before = portal->requests;
        auto context = std::make_unique<QObject>();
        bool told = false;
        ImageSystemActions::setDesktopWallpaper(image, context.get(), [&](const std::optional<QString>&) { told = true; });
        ASSERT_TRUE(waitUntil([&] { return portal->requests == before + 1; }));
        context.reset();
        EXPECT_EQ(portal->release(), 1);
        QObject later;
        std::optional<std::optional<QString>> answer;
        ImageSystemActions::setDesktopWallpaper(image, &later, [&](const std::optional<QString>& failure) {
            answer = failure;
        });
        ASSERT_TRUE(waitUntil([&] { return portal->requests == before + 2; }));
        EXPECT_EQ(portal->release(), 1);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_FALSE(told);
    }
    portal->waitForUser = false;

    service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    portalThread.quit();
    portalThread.wait();
    delete portal;
}

#include "PortalSettingsTests.moc"
