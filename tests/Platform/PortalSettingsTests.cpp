#include "Platform/ColorSchemePreference.h"
#include "Platform/DesktopPreferences.h"
#include "Platform/DesktopSetting.h"
#include "Platform/WallpaperAnswer.h"
#include "Services/ImageSystemActions.h"
#include "Platform/PrivateBus.h"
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

using namespace TestSupport;

namespace {

// A stand-in for the desktop's settings portal, answering like older portals
// do (the value wrapped in one variant too many).
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;
    // How long the portal takes to answer a read.
    std::atomic_int delayMs = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        QThread::msleep(delayMs.load());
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
    // The user takes this long to answer the portal's question.
    std::atomic_int answerAfterMs = 0;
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
        ++requests;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        response << answer.load() << QVariantMap();
        QTimer::singleShot(answerAfterMs.load(), [connection, response] { QDBusConnection(connection).send(response); });
        return true;
    }

    QString introspect(const QString&) const override { return {}; }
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
    portal->delayMs = 700;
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
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        ColorSchemePreference preference(client);
        const QString titlebar = QStringLiteral("org.gnome.desktop.wm.preferences");
        const QString key = QStringLiteral("action-double-click-titlebar");
        DesktopSetting doubleClick(client, { titlebar, key, titlebar, key });
        EXPECT_LT(clock.elapsed(), 300);
        EXPECT_FALSE(doubleClick.isAnswered());
        EXPECT_FALSE(preference.prefersDark());
        EXPECT_TRUE(waitUntil([&] { return doubleClick.isAnswered() && preference.prefersDark(); }));
        ASSERT_TRUE(doubleClick.value());
        EXPECT_EQ(DesktopPreferences::titlebarDoubleClickAction(nullptr, doubleClick.value()->toString()),
                  DesktopPreferences::TitlebarDoubleClick::minimize);
        EXPECT_LT(meter.worstMilliseconds(), 300);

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
    portal->answerAfterMs = 700;
    {
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(wallpaperAnswer(image), std::nullopt);
        EXPECT_GE(clock.elapsed(), 600);
        EXPECT_LT(meter.worstMilliseconds(), 150);
    }

    // The window that asked is gone before the answer: nothing is told.
    {
        const int before = portal->requests;
        auto context = std::make_unique<QObject>();
        bool told = false;
        ImageSystemActions::setDesktopWallpaper(image, context.get(), [&](const std::optional<QString>&) { told = true; });
        EXPECT_TRUE(waitUntil([&] { return portal->requests == before + 1; }));
        context.reset();
        waitUntil([] { return false; }, std::chrono::milliseconds(1000));
        EXPECT_FALSE(told);
    }

    service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    portalThread.quit();
    portalThread.wait();
    delete portal;
}

#include "PortalSettingsTests.moc"
