#pragma once

#include "Platform/MimeDefaults.h"

#include <QString>
#include <QStringList>

#include <optional>

// Making Lumvex the desktop's default for common image types (never RAW or
// video), and how far that is true now.
namespace DefaultViewer {

inline const QString kDesktopId = QStringLiteral("lumvex.desktop");

// JPEG, PNG, HEIC, HEIF, WebP, GIF, TIFF, BMP, and AVIF where the MIME
// database knows it.
QStringList imageTypes(bool avifKnown);
QStringList imageTypes();

struct Status {
    bool installed = true;
    int defaultCount = 0;
    int total = 0;
    std::optional<QString> jpegHandlerName;
    friend bool operator==(const Status&, const Status&) = default;
};

Status current(MimeDefaults& defaults, const QStringList& types);
// Changes each type not yet ours, going on after a failure; the first
// failure's reason, or nothing. Changes nothing when the associations file
// could not be kept whole, or when we are not installed.
std::optional<QString> makeDefault(MimeDefaults& defaults, const QStringList& types);

// The section's status line and whether its button may act.
QString statusText(const Status& status);
bool canMakeDefault(const Status& status);
QString failureText(const QString& reason);

} // namespace DefaultViewer
