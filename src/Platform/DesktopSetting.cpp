/*
 * Keeps the last known value of one desktop setting and signals when it changes. With a connected
 * bus it asks the portal, by ReadOne and then by the older Read, and turns to GSettings when the
 * portal cannot be used; without a bus it goes straight to GSettings. These sources feed take,
 * which drops repeats, and the first read ends in finishFirstRead, which emits answered once, even
 * when no value was found.
 */
#include "Platform/DesktopSetting.h"

#include "Platform/DesktopSession.h"
#include "Platform/GnomeSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <gio/gio.h>

#include <memory>

namespace {

const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

QVariant unwrapped(QVariant value)
{
    // Older portals wrap the value in one more variant than they declare.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Consumes the caller's reference, so the result of g_settings_get_value can be passed straight
// in. A null value or a type other than these four gives nullopt.
std::optional<QVariant> fromGVariant(GVariant* value)
{
    if (!value)
        return std::nullopt;
    std::optional<QVariant> out;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        out = QString::fromUtf8(g_variant_get_string(value, nullptr));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
        out = bool(g_variant_get_boolean(value));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        out = uint(g_variant_get_uint32(value));
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
        out = int(g_variant_get_int32(value));
    g_variant_unref(value);
    return out;
}

} // namespace

DesktopSetting::DesktopSetting(const QDBusConnection& bus, Key key, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_key(std::move(key))
{
    // This path runs inside the constructor, before a caller can connect to changed or answered,
    // so its result must be read from the object.
    if (!m_bus.isConnected()) {
        readGSettings();
        return;
    }
    // Subscribing before reading means a change during the read is still heard.
    m_bus.connect(DesktopSession::portalService, DesktopSession::portalPath, kSettingsInterface,
                  QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    readPortal(QStringLiteral("ReadOne"));
}

DesktopSetting::~DesktopSetting()
{
    if (m_gsettings) {
        // The callback holds a bare this, so it is removed before the reference is dropped, in
        // case the GSettings object lives on.
        g_signal_handlers_disconnect_by_data(m_gsettings, this);
        g_object_unref(m_gsettings);
    }
}

void DesktopSetting::readPortal(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopSession::portalService, DesktopSession::portalPath,
                                                       kSettingsInterface, method);
    call << m_key.portalNamespace << m_key.portalKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // The value is stored before answered goes out, so a listener finds it in place.
            take(unwrapped(reply.arguments().constFirst()));
            finishFirstRead();
            return;
        }
        const QString error = reply.errorName();
        // A portal from before ReadOne.
        if (method == QLatin1String("ReadOne") && error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            readPortal(QStringLiteral("Read"));
            return;
        }
        // A portal that knows the interface but not this key says so; only
        // a missing portal sends us to GIO.
        if (error.startsWith(QLatin1String("org.freedesktop.portal.Error"))) {
            finishFirstRead();
            return;
        }
        readGSettings();
    });
}

void DesktopSetting::readGSettings()
{
    // An empty schema means the setting has no GSettings source: it counts as answered, without a
    // value from here.
    if (m_key.schema.isEmpty()) {
        finishFirstRead();
        return;
    }
    const QByteArray key = m_key.schemaKey.toUtf8();
    m_gsettings = GnomeSettings::open(m_key.schema, m_key.schemaKey);
    if (m_gsettings) {
        const QByteArray signal = "changed::" + key;
        auto changed = +[](GSettings* settings, const char* name, gpointer self) {
            static_cast<DesktopSetting*>(self)->take(fromGVariant(g_settings_get_value(settings, name)));
        };
        g_signal_connect(m_gsettings, signal.constData(), G_CALLBACK(changed), this);
        // Read once: GIO tells of changes only to a key it has been asked for.
        take(fromGVariant(g_settings_get_value(m_gsettings, key.constData())));
    }
    finishFirstRead();
}

void DesktopSetting::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // The signal carries namespace, key and value for whichever setting changed, so other keys are
    // dropped here.
    if (arguments.size() < 3 || arguments[0].toString() != m_key.portalNamespace
        || arguments[1].toString() != m_key.portalKey)
        return;
    take(unwrapped(arguments[2]));
}

void DesktopSetting::take(const std::optional<QVariant>& value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void DesktopSetting::finishFirstRead()
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered();
}
