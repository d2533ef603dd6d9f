/*
 * Turns one desktop setting into two views: a plain dark flag, and an optional that also tells
 * light apart from no preference. DesktopSetting reads the value and its changed signal drives
 * follow, which updates each cached view and signals only when that view differs.
 */
#include "Platform/ColorSchemePreference.h"

#include "Platform/DesktopSession.h"
#include "Platform/DesktopSetting.h"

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
    , m_setting(new DesktopSetting(bus, {kNamespace, kKey, {}, {}}, this))
{
    // Nothing is missed before this: a bus answers only later, and without one the empty schema
    // yields no value.
    connect(m_setting, &DesktopSetting::changed, this, &ColorSchemePreference::follow);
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

void ColorSchemePreference::follow()
{
    const QVariant value = m_setting->value().value_or(QVariant());
    const std::optional<bool> stated = statedDarkValue(value);
    // From 0 to 2 only this view changes, from nothing to false; dark stays false.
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
