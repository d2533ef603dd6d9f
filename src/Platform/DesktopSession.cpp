#include "Platform/DesktopSession.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kToolTimeoutMs = 3000;

struct ToolResult {
    bool started = false;
    int exitCode = -1;
    QString out, err;
};

ToolResult runGSettings(const QStringList& arguments)
{
    ToolResult result;
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForStarted(kToolTimeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

QString unquoteGVariantString(const QString& text)
{
    if (text.size() >= 2 && (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"'))
        && text.back() == text.front()) {
        QString inner = text.mid(1, text.size() - 2);
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            out += inner[i];
        }
        return out;
    }
    return text;
}

} // namespace

namespace DesktopSession {

bool hasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // libdbus also finds the per-user bus socket by itself.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QDBusConnection sessionBus()
{
    if (!hasSessionBus())
        return QDBusConnection(QStringLiteral("lumvex-no-session"));
    return QDBusConnection::sessionBus();
}

std::optional<QVariant> readPortalSetting(const QDBusConnection& bus, const QString& nameSpace, const QString& key,
    int timeoutMs)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << nameSpace << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Older portals wrap the value in one more variant than they declare.
    QVariant value = reply.arguments().constFirst();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QString> readGSetting(const QString& schema, const QString& key)
{
    const ToolResult result = runGSettings({ QStringLiteral("get"), schema, key });
    if (!result.started || result.exitCode != 0)
        return std::nullopt;
    return unquoteGVariantString(result.out);
}

} // namespace DesktopSession
