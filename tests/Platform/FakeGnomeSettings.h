#pragma once

#include "Platform/GnomeSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// A private GSettings world for one test: compiled schemas in a temporary
// folder, values kept in a key file there, and no session bus, so nothing
// reaches the real desktop.
class FakeGnomeSettings {
public:
    // `backend` is "keyfile" (values persist) or "memory" (values vanish
    // with each gsettings process).
    explicit FakeGnomeSettings(const char* backend = "keyfile")
    {
        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/schemas"));
        QDir().mkpath(root + QStringLiteral("/runtime"));
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(root + QStringLiteral("/schemas")));
        qputenv("GSETTINGS_BACKEND", backend);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
        // Keep the system's own schemas out of sight.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data-home")));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // GIO reads its world once per process: ours is handed to it here.
        // The key file is the one the gsettings tool uses with this backend.
        GnomeSettings::setStore(GnomeSettings::Store{
            root + QStringLiteral("/schemas"),
            qstrcmp(backend, "keyfile") == 0 ? root + QStringLiteral("/config/glib-2.0/settings/keyfile") : QString()});
    }

    ~FakeGnomeSettings() { GnomeSettings::setStore(std::nullopt); }

    static bool toolsAvailable()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas")).isEmpty();
    }

    // Adds a schema of string keys with their default values and recompiles.
    bool addSchema(const QString& id, const QList<QPair<QString, QString>>& keys)
    {
        QString xml = QStringLiteral("<schemalist><schema id=\"%1\" path=\"/%2/\">").arg(id, QString(id).replace(QLatin1Char('.'), QLatin1Char('/')));
        for (const auto& [key, value] : keys)
            xml += QStringLiteral("<key name=\"%1\" type=\"s\"><default>'%2'</default></key>").arg(key, value);
        xml += QStringLiteral("</schema></schemalist>");
        QFile file(m_dir.filePath(QStringLiteral("schemas/%1.gschema.xml").arg(id)));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
            return false;
        file.close();
        return QProcess::execute(QStringLiteral("glib-compile-schemas"), { m_dir.filePath(QStringLiteral("schemas")) }) == 0;
    }

    static QString get(const QString& schema, const QString& key)
    {
        QProcess p;
        p.start(QStringLiteral("gsettings"), { QStringLiteral("get"), schema, key });
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    static bool set(const QString& schema, const QString& key, const QString& gvariant)
    {
        return QProcess::execute(QStringLiteral("gsettings"), { QStringLiteral("set"), schema, key, gvariant }) == 0;
    }

private:
    QTemporaryDir m_dir;
};
