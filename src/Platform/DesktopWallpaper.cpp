#include "Platform/DesktopWallpaper.h"

#include "Platform/DesktopSession.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

constexpr int kPortalCallTimeoutMs = 5000;
// The portal may ask the user; give them time before reporting.
constexpr int kPortalResponseTimeoutMs = 120000;

class PortalResponse : public QObject {
    Q_OBJECT
public:
    std::optional<uint> code;
    QEventLoop loop;

public Q_SLOTS:
    // Response(u response, a{sv} results)
    void onResponse(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        bool ok = false;
        const uint response = arguments.isEmpty() ? 2 : arguments.first().toUInt(&ok);
        code = ok ? response : 2;
        loop.quit();
    }
};

enum class PortalOutcome { done, unavailable };

struct PortalResult {
    PortalOutcome outcome;
    std::optional<QString> failure;
};

PortalResult setThroughPortal(const QUrl& uri)
{
    QDBusConnection bus = DesktopSession::sessionBus();
    if (!bus.isConnected())
        return { PortalOutcome::unavailable, std::nullopt };

    // Subscribe to the request's answer before asking, so it cannot be missed.
    const QString token = QStringLiteral("lumvex_") + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString handle = DesktopSession::portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    PortalResponse response;
    if (!bus.connect(DesktopSession::portalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), &response, SLOT(onResponse(QDBusMessage))))
        return { PortalOutcome::unavailable, std::nullopt }; // could never learn the answer

    QDBusMessage call = QDBusMessage::createMethodCall(DesktopSession::portalService, DesktopSession::portalPath,
        QStringLiteral("org.freedesktop.portal.Wallpaper"), QStringLiteral("SetWallpaperURI"));
    const QVariantMap options {
        { QStringLiteral("handle_token"), token },
        { QStringLiteral("show-preview"), false },
        { QStringLiteral("set-on"), QStringLiteral("background") },
    };
    call << QString() << uri.toString(QUrl::FullyEncoded) << options;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        bus.disconnect(DesktopSession::portalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), &response, SLOT(onResponse(QDBusMessage)));
        switch (error.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownObject:
        case QDBusError::NoReply:
        case QDBusError::Timeout:
            return { PortalOutcome::unavailable, std::nullopt };
        default:
            return { PortalOutcome::done, error.message() };
        }
    }
    if (!response.code) {
        QTimer::singleShot(kPortalResponseTimeoutMs, &response.loop, &QEventLoop::quit);
        response.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    bus.disconnect(DesktopSession::portalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), &response, SLOT(onResponse(QDBusMessage)));
    if (!response.code)
        return { PortalOutcome::done, QStringLiteral("桌面没有回应设置桌面图片的请求。") };
    switch (*response.code) {
    case 0:
        return { PortalOutcome::done, std::nullopt };
    case 1:
        return { PortalOutcome::done, QStringLiteral("已取消设置桌面图片。") };
    default:
        return { PortalOutcome::done, QStringLiteral("桌面拒绝了设置桌面图片的请求。") };
    }
}

std::optional<QString> setThroughGnome(const QUrl& uri)
{
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    if (!DesktopSession::readGSetting(schema, QStringLiteral("picture-uri")))
        return QStringLiteral("这个桌面环境不支持设置桌面图片。");
    if (auto failure = DesktopSession::writeGSetting(schema, QStringLiteral("picture-uri"), uri.toString()))
        return failure;
    // Newer GNOME keeps a separate picture for the dark style.
    if (DesktopSession::readGSetting(schema, QStringLiteral("picture-uri-dark")))
        DesktopSession::writeGSetting(schema, QStringLiteral("picture-uri-dark"), uri.toString());
    return std::nullopt;
}

} // namespace

namespace DesktopWallpaper {

std::optional<QString> set(const QString& imagePath)
{
    const QFileInfo info(imagePath);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("找不到“%1”，无法设为桌面图片。").arg(info.fileName());
    const QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    const PortalResult portal = setThroughPortal(uri);
    if (portal.outcome == PortalOutcome::done)
        return portal.failure;
    return setThroughGnome(uri);
}

} // namespace DesktopWallpaper

#include "DesktopWallpaper.moc"
