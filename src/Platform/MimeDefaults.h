#pragma once

#include <QString>

#include <optional>

// The desktop's default applications per MIME type, as far as the default
// viewer needs them. The GIO backend is GioMimeDefaults; tests use fakes.
class MimeDefaults {
public:
    virtual ~MimeDefaults() = default;

    // Our desktop entry ("lumvex.desktop") is installed where the desktop
    // looks for applications.
    virtual bool isInstalled() = 0;
    // The desktop id of the application that opens `mimeType` by default.
    virtual std::optional<QString> defaultFor(const QString& mimeType) = 0;
    // The name the launcher shows for a desktop id.
    virtual std::optional<QString> displayName(const QString& desktopId) = 0;
    // Why a change must not be made now (the associations file could not be
    // kept whole), or nothing.
    virtual std::optional<QString> refusalToChange() = 0;
    // Makes us the default for `mimeType`: nothing, or the reason it failed.
    virtual std::optional<QString> makeDefault(const QString& mimeType) = 0;
};
