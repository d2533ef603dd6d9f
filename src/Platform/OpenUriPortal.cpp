/*
 * Talks to the desktop portal over D-Bus: one call reads the version of its OpenURI interface,
 * another passes it an open file. Both share a helper that sends the message without blocking and
 * hands the reply to a callback tied to the caller's context object. Opening a file takes two
 * asynchronous steps, first a worker that opens the descriptor, then the portal call that carries
 * it.
 */
#include "Platform/OpenUriPortal.h"

#include "Platform/DesktopSession.h"
#include "Utilities/Async.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>
#include <QPointer>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace OpenUriPortal {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.OpenURI");

// Calls `message` on `bus` and hands the reply to `done` on `context`'s thread.
void callAsync(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
               std::function<void(const QDBusMessage& reply)> done)
{
    QDBusConnection connection(bus);
    // The watcher is a child of `context`, so if that object goes before the reply comes, the
    // watcher goes with it and `done` is not called for that reply.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // Deleted later because the watcher is still emitting this signal and its
                         // reply is read next.
                         w->deleteLater();
                         done(w->reply());
                     });
}

// A descriptor shared between the worker that opens it and the call.
struct Descriptor {
    int fd = -1;
    // Runs when the last shared owner lets go, so the file is closed on every way out, a failed
    // call included.
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void queryVersion(const QDBusConnection& bus, QObject* context, std::function<void(std::optional<uint>)> done)
{
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(DesktopSession::portalService, DesktopSession::portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    callAsync(bus, get, context, [done = std::move(done)](const QDBusMessage& reply) {
        // An error reply, such as one for an absent service, counts as no portal.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(std::nullopt);
            return;
        }
        QVariant value = reply.arguments().first();
        // Properties.Get wraps its value in a variant: one holding the number 4 is unwrapped once
        // to give 4. The loop also copes with a variant inside a variant.
        while (value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        bool ok = false;
        const uint version = value.toUInt(&ok);
        done(ok ? std::optional<uint>(version) : std::nullopt);
    });
}

void openFile(const QDBusConnection& bus, const QString& path, const QString& parentWindow, QObject* context,
              std::function<void(bool accepted)> done)
{
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    // open() may wait on a slow mount: not on the main thread.
    Async::run(
        context,
        [path] {
            auto descriptor = std::make_shared<Descriptor>();
            // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
            descriptor->fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            return descriptor;
        },
        [bus, parentWindow, context, done = std::move(done)](const std::shared_ptr<Descriptor>& descriptor) {
            if (descriptor->fd < 0) {
                done(false);
                return;
            }
            QDBusMessage call = QDBusMessage::createMethodCall(DesktopSession::portalService,
                                                               DesktopSession::portalPath, kInterface,
                                                               QStringLiteral("OpenFile"));
            QVariantMap options;
            options.insert(QStringLiteral("ask"), true);
            // The descriptor is duplicated into the message.
            call << parentWindow << QVariant::fromValue(QDBusUnixFileDescriptor(descriptor->fd)) << options;
            callAsync(bus, call, context, [done](const QDBusMessage& reply) {
                // A normal reply only means the request was taken; the user's choice of
                // application is not awaited.
                done(reply.type() == QDBusMessage::ReplyMessage);
            });
        });
}

QString parentWindowHandle(const QString& platformName, quintptr windowId)
{
    if (platformName != QLatin1String("xcb") || windowId == 0)
        return {};
    // Window 255 gives "x11:ff".
    return QStringLiteral("x11:") + QString::number(qulonglong(windowId), 16);
}

} // namespace OpenUriPortal
