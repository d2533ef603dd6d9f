#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class DesktopSetting;

// The desktop's light/dark preference from the freedesktop settings portal
// (org.freedesktop.appearance color-scheme), asked without waiting: until the
// portal answers, and without a session bus or a portal, the desktop counts
// as light and states nothing.
class ColorSchemePreference : public QObject {
    Q_OBJECT
public:
    // Watches the session bus (when there is one).
    explicit ColorSchemePreference(QObject* parent = nullptr);
    // Watches `bus`; tests hand in a private bus.
    ColorSchemePreference(const QDBusConnection& bus, QObject* parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    // What the desktop states: dark (1), light (2), or nothing (0, no portal).
    const std::optional<bool>& statedDark() const { return m_statedDark; }
    static std::optional<bool> statedDarkValue(const QVariant& value);

    // The portal value: 1 prefers dark; 0 (no preference) and 2 prefer light.
    static bool isDarkValue(const QVariant& value);

Q_SIGNALS:
    void prefersDarkChanged(bool dark);
    void statedDarkChanged();

private:
    void follow();

    DesktopSetting* m_setting = nullptr;
    bool m_prefersDark = false;
    std::optional<bool> m_statedDark;
};
