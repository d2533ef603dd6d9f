#pragma once

#include <QString>

struct ImageRecord;

// What a thumbnail view's load is for: the file's path and its modification
// time. A renamed or rewritten file gives another text, so its thumbnail is
// loaded again; the same record shown again gives the same one.
namespace ThumbnailIdentity {

// The path, "|" and the time as the shortest decimal that reads back as the
// same double, a whole number with ".0" ("1.5", "2.0").
QString text(const ImageRecord& record);
QString text(const QString& path, double modifiedAt);

// The time part alone.
QString timeText(double seconds);

} // namespace ThumbnailIdentity
