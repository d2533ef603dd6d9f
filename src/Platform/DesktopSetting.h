#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

struct _GSettings;

// One desktop setting, read once without waiting and followed: the settings
// portal's value (ReadOne, else Read on older portals) and its
// SettingChanged signal; without a portal, GNOME's settings through GIO when
// the schema and key exist on this desktop. Never blocks the thread it lives
// on (the main thread): every answer arrives as an event.
class DesktopSetting : public QObject {
    Q_OBJECT
public:
    struct Key {
        QString portalNamespace;
        QString portalKey;
        // Read through GIO when there is no portal; empty: the portal only.
        QString schema;
        QString schemaKey;
    };

    DesktopSetting(const QDBusConnection& bus, Key key, QObject* parent = nullptr);
    ~DesktopSetting() override;

    // The value last heard (nested variants unwrapped); absent until an
    // answer comes and when the desktop has none.
    const std::optional<QVariant>& value() const { return m_value; }
    // Whether the first read has been answered, with a value or without.
    bool isAnswered() const { return m_answered; }

Q_SIGNALS:
    // The value heard differs from the one before.
    void changed();
    // The first read has been answered.
    void answered();

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    void readPortal(const QString& method);
    void readGSettings();
    void take(const std::optional<QVariant>& value);
    void finishFirstRead();

    QDBusConnection m_bus;
    Key m_key;
    std::optional<QVariant> m_value;
    bool m_answered = false;
    _GSettings* m_gsettings = nullptr;
};
