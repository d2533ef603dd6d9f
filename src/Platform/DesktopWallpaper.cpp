/*
 * Checks a picture file, asks the desktop portal over D-Bus to make it the background, and falls
 * back to GNOME's setting when the portal cannot be reached or does not take the call. One
 * WallpaperRequest carries each call through checkPicture(), askPortal() and, where needed,
 * askGnome(), and ends in finish() unless its context is destroyed first. A portal request has two
 * answers, the method reply and a Response signal, which may arrive in either order. A filled
 * m_done marks the request as still open, and m_handle names the object whose signal it listens
 * to.
 */
#include "Platform/DesktopWallpaper.h"
#include "Utilities/Localization.h"

#include "Platform/DesktopSession.h"
#include "Platform/GnomeSettings.h"
#include "Platform/PosixFile.h"
#include "Utilities/Async.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds only the reply to the method call; the wait for the user's answer has its own limit
// below.
constexpr int kPortalCallTimeoutMs = 5000;
// The portal may ask the user; give them time before reporting.
constexpr int kPortalResponseTimeoutMs = 120000;

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// What the file check found: the picture's address, or why there is none.
struct Picture {
    std::optional<QUrl> uri;
    QString name;
};

Picture checkPicture(const QString& imagePath)
{
    // Made absolute because a file URL needs a full path: with /home/u as the current folder,
    // pics/../a.png becomes /home/u/a.png. The dots are folded in the text alone, without looking
    // at links.
    const QString absolute = QDir::cleanPath(QDir(imagePath).absolutePath());
    Picture picture{std::nullopt, PosixFile::nameOf(absolute)};
    struct stat st;
    if (PosixFile::statPath(absolute, &st) == 0 && S_ISREG(st.st_mode)
        && ::access(PosixFile::encoded(absolute).constData(), R_OK) == 0)
        picture.uri = QUrl::fromLocalFile(absolute);
    return picture;
}

std::optional<QString> setThroughGnome(const QUrl& uri)
{
    const QString value = uri.toString();
    // Newer GNOME keeps a separate picture for the dark style.
    switch (GnomeSettings::setStrings(QStringLiteral("org.gnome.desktop.background"),
                                      {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")}, value)) {
    case GnomeSettings::Outcome::written:
        return std::nullopt;
    case GnomeSettings::Outcome::missing:
        return Localization::text("这个桌面环境不支持设置桌面图片。");
    case GnomeSettings::Outcome::notKept:
        return Localization::text("桌面没有保存这项设置。");
    }
    return std::nullopt;
}

// One request, from the file check to the answer. A child of the caller's
// context: it goes with it, and with it the answer.
class WallpaperRequest : public QObject {
    Q_OBJECT
public:
    WallpaperRequest(QObject* context, DesktopWallpaper::Done done)
        : QObject(context)
        , m_done(std::move(done))
    {
    }

    ~WallpaperRequest() override { unsubscribe(); }

    void start(const QString& imagePath)
    {
        Async::run(this, [imagePath] { return checkPicture(imagePath); }, [this](const Picture& picture) {
            if (!picture.uri) {
                finish(Localization::format("找不到“%@”，无法设为桌面图片。", picture.name));
                return;
            }
            m_uri = *picture.uri;
            askPortal();
        });
    }

public Q_SLOTS:
    // Response(u response, a{sv} results)
    void onResponse(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        bool ok = false;
        // Missing arguments, or a first one that is no number, leave ok false and count as 2, a
        // refusal, so a malformed answer cannot pass for the 0 that means success.
        const uint response = arguments.isEmpty() ? 2 : arguments.first().toUInt(&ok);
        switch (ok ? response : 2) {
        case 0:
            finish(std::nullopt);
            break;
        case 1:
            finish(Localization::text("已取消设置桌面图片。"));
            break;
        default:
            finish(Localization::text("桌面拒绝了设置桌面图片的请求。"));
            break;
        }
    }

private:
    void askPortal()
    {
        m_bus = DesktopSession::sessionBus();
        if (!m_bus.isConnected()) {
            askGnome();
            return;
        }
        // Subscribed to the request's answer before asking, so it cannot be missed.
        const QString token = QStringLiteral("lumvex_") + QUuid::createUuid().toString(QUuid::Id128);
        // Builds the path the portal is expected to give the request: the unique name :1.42
        // becomes 1_42, since a D-Bus object path allows only letters, digits and underscores
        // between slashes. Id128 leaves braces and hyphens out of the token for the same reason.
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        if (!subscribe(DesktopSession::portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token)) {
            askGnome(); // could never learn the answer
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(DesktopSession::portalService, DesktopSession::portalPath,
                                                           QStringLiteral("org.freedesktop.portal.Wallpaper"),
                                                           QStringLiteral("SetWallpaperURI"));
        const QVariantMap options{
            {QStringLiteral("handle_token"), token},
            {QStringLiteral("show-preview"), false},
            {QStringLiteral("set-on"), QStringLiteral("background")},
        };
        call << QString() << m_uri.toString(QUrl::FullyEncoded) << options;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kPortalCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            if (!m_done)
                return; // answered already
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                unsubscribe();
                switch (reply.error().type()) {
                // These errors mean that no portal took the call or none replied in time, so
                // GNOME's setting is tried. Others, such as AccessDenied, are reported with the
                // bus's own text. The unsubscribe() above keeps a late Response from ending the
                // request while GNOME is being asked.
                case QDBusError::ServiceUnknown:
                case QDBusError::UnknownInterface:
                case QDBusError::UnknownMethod:
                case QDBusError::UnknownObject:
                case QDBusError::NoReply:
                case QDBusError::Timeout:
                    askGnome();
                    return;
                default:
                    finish(reply.error().message());
                    return;
                }
            }
            // Older portals answer on a request object of their own naming.
            const QString handle = reply.value().path();
            if (!handle.isEmpty() && handle != m_handle) {
                // The old subscription goes first, because subscribe() overwrites m_handle, the
                // only record of what to disconnect.
                unsubscribe();
                subscribe(handle);
            }
            // Counts from the method reply, not from the call. It is not stopped by an answer:
            // finish() then finds m_done empty and returns, and a destroyed request no longer
            // receives it.
            QTimer::singleShot(kPortalResponseTimeoutMs, this,
                               [this] { finish(Localization::text("桌面没有回应设置桌面图片的请求。")); });
        });
    }

    void askGnome()
    {
        Async::run(this, [uri = m_uri] { return setThroughGnome(uri); },
                   [this](const std::optional<QString>& failure) { finish(failure); });
    }

    bool subscribe(const QString& handle)
    {
        if (!m_bus.connect(DesktopSession::portalService, handle, kRequestInterface, kResponse, this,
                           SLOT(onResponse(QDBusMessage))))
            return false;
        m_handle = handle;
        return true;
    }

    void unsubscribe()
    {
        if (m_handle.isEmpty())
            return;
        m_bus.disconnect(DesktopSession::portalService, m_handle, kRequestInterface, kResponse, this,
                         SLOT(onResponse(QDBusMessage)));
        m_handle.clear();
    }

    void finish(const std::optional<QString>& failure)
    {
        if (!m_done)
            return;
        unsubscribe();
        // Emptied before the call, so a second finish() does nothing. Called from a local copy and
        // as the last step, since the callback may destroy the context and this request with it.
        const DesktopWallpaper::Done done = std::exchange(m_done, {});
        deleteLater();
        done(failure);
    }

    DesktopWallpaper::Done m_done;
    // Assigned the session bus in askPortal(); until then unsubscribe() does not touch it, because
    // m_handle is still empty.
    QDBusConnection m_bus{QString()};
    QString m_handle;
    QUrl m_uri;
};

} // namespace

namespace DesktopWallpaper {

void set(const QString& imagePath, QObject* context, Done done)
{
    auto* request = new WallpaperRequest(context, std::move(done));
    request->start(imagePath);
}

} // namespace DesktopWallpaper

#include "DesktopWallpaper.moc"
