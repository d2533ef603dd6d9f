/*
 * Asks GIO which application opens a MIME type and makes this one the default for it. The lookups
 * return nothing when GIO knows no answer; refusalToChange() and makeDefault() turn that round and
 * return nothing when all is well, a text for the user when not. makeDefault() does not look at
 * the user's list itself, so refusalToChange() has to be asked before it.
 */
#include "Platform/GioMimeDefaults.h"

#include "Utilities/Localization.h"
#include "Utilities/LogText.h"

#include <QFile>
#include <QLoggingCategory>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcDefaultViewer, "com.corvan.lumvex.DefaultViewer")

namespace {

// Owns one reference and gives it back at the end of the scope, on early returns too. It must not
// be copied, or the reference would be dropped twice.
template <typename T>
struct Unref {
    T* object;
    ~Unref()
    {
        if (object)
            g_object_unref(object);
    }
};

} // namespace

QString GioMimeDefaults::userListPath()
{
    return QFile::decodeName(g_get_user_config_dir()) + QStringLiteral("/mimeapps.list");
}

bool GioMimeDefaults::isInstalled()
{
    const QByteArray id = kDesktopId.toUtf8();
    Unref<GDesktopAppInfo> info {g_desktop_app_info_new(id.constData())};
    return info.object != nullptr;
}

std::optional<QString> GioMimeDefaults::defaultFor(const QString& mimeType)
{
    const QByteArray type = mimeType.toUtf8();
    // FALSE accepts handlers that take only local paths, not URIs.
    Unref<GAppInfo> app {g_app_info_get_default_for_type(type.constData(), FALSE)};
    if (!app.object)
        return std::nullopt;
    const char* id = g_app_info_get_id(app.object);
    if (!id)
        return std::nullopt;
    // The id belongs to the app object, so it is copied before Unref releases that object.
    return QString::fromUtf8(id);
}

std::optional<QString> GioMimeDefaults::displayName(const QString& desktopId)
{
    const QByteArray id = desktopId.toUtf8();
    Unref<GDesktopAppInfo> info {g_desktop_app_info_new(id.constData())};
    if (!info.object)
        return std::nullopt;
    const char* name = g_app_info_get_display_name(G_APP_INFO(info.object));
    if (!name || !*name)
        return std::nullopt;
    return QString::fromUtf8(name);
}

std::optional<QString> GioMimeDefaults::refusalToChange()
{
    // GIO rewrites the file from what it could read: one that does not load,
    // or that holds none of its groups, would lose every association.
    const QByteArray path = QFile::encodeName(userListPath());
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt; // none yet: nothing to lose
    QFile file(userListPath());
    if (!file.open(QIODevice::ReadOnly))
        return Localization::text("mimeapps.list 无法读取，未改动");
    // Has to come before the group check: a blank file holds no group and would be refused, though
    // it has nothing to lose.
    if (file.readAll().trimmed().isEmpty())
        return std::nullopt;
    GKeyFile* keys = g_key_file_new();
    const bool loaded = g_key_file_load_from_file(keys, path.constData(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    // One of the three groups is enough: a file with only "Added Associations" passes, one with
    // only unrelated groups is refused. After a failed load the groups are not looked at.
    const bool grouped = loaded
                         && (g_key_file_has_group(keys, "Default Applications")
                             || g_key_file_has_group(keys, "Added Associations")
                             || g_key_file_has_group(keys, "Removed Associations"));
    g_key_file_free(keys);
    if (!grouped)
        return Localization::text("mimeapps.list 无法读取，未改动");
    return std::nullopt;
}

std::optional<QString> GioMimeDefaults::makeDefault(const QString& mimeType)
{
    const QByteArray id = kDesktopId.toUtf8();
    Unref<GDesktopAppInfo> info {g_desktop_app_info_new(id.constData())};
    if (!info.object)
        return Localization::text("找不到 lumvex.desktop");
    const QByteArray type = mimeType.toUtf8();
    GError* error = nullptr;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.object), type.constData(), &error)) {
        // GLib's message is in the desktop's language: for the alert only.
        const QString reason = error && error->message ? QString::fromUtf8(error->message) : QString();
        qCWarning(lcDefaultViewer).noquote()
            << QStringLiteral("Lumvex set as default for %1: failed: %2").arg(mimeType, LogText::glibError(error));
        // Frees the message, so both the log line and the copy in `reason` must be made before
        // this. When GLib gave no message, a general text is returned, because an empty optional
        // would mean success.
        g_clear_error(&error);
        return reason.isEmpty() ? Localization::text("发生了意外的错误") : reason;
    }
    qCInfo(lcDefaultViewer).noquote() << QStringLiteral("Lumvex set as default for %1").arg(mimeType);
    return std::nullopt;
}
