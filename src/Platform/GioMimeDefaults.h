#pragma once

#include "Platform/MimeDefaults.h"

// Default applications through GIO (the freedesktop MIME associations in
// mimeapps.list). Blocking: call it off the main thread.
class GioMimeDefaults final : public MimeDefaults {
public:
    static inline const QString kDesktopId = QStringLiteral("lumvex.desktop");

    bool isInstalled() override;
    std::optional<QString> defaultFor(const QString& mimeType) override;
    std::optional<QString> displayName(const QString& desktopId) override;
    std::optional<QString> refusalToChange() override;
    std::optional<QString> makeDefault(const QString& mimeType) override;

    // The user's associations file GIO writes.
    static QString userListPath();
};
