#include "Platform/ColorSchemePreference.h"

#include "Platform/DesktopSession.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
} // namespace

ColorSchemePreference::ColorSchemePreference(QObject* parent)
    : ColorSchemePreference(DesktopSession::sessionBus(), parent)
{
}

ColorSchemePreference::ColorSchemePreference(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(DesktopSession::portalService, DesktopSession::portalPath,
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QDBusMessage)));
    if (const auto value = DesktopSession::readPortalSetting(m_bus, kNamespace, kKey)) {
        m_prefersDark = isDarkValue(*value);
        m_statedDark = statedDarkValue(*value);
    }
}

std::optional<bool> ColorSchemePreference::statedDarkValue(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (ok && scheme == 1)
        return true;
    if (ok && scheme == 2)
        return false;
    return std::nullopt;
}

bool ColorSchemePreference::isDarkValue(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme == 1;
}

void ColorSchemePreference::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments[0].toString() != kNamespace || arguments[1].toString() != kKey)
        return;
    QVariant value = arguments[2];
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    const std::optional<bool> stated = statedDarkValue(value);
    if (stated != m_statedDark) {
        m_statedDark = stated;
        Q_EMIT statedDarkChanged();
    }
    const bool dark = isDarkValue(value);
    if (dark == m_prefersDark)
        return;
    m_prefersDark = dark;
    Q_EMIT prefersDarkChanged(dark);
}
