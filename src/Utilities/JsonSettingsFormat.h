#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// A QSettings format that keeps value types across processes: Booleans,
// integers, fractional numbers, strings, lists (also of one element) and
// maps come back as they were stored. Byte arrays and other Qt types are
// kept as tagged objects. Keys are stored flat, case-sensitive.
namespace JsonSettingsFormat {

// Registered once; safe from any thread.
QSettings::Format format();

// "<config>/Lumvex/settings.json" in the user's config folder (XDG_CONFIG_HOME).
QString defaultFilePath();

// The application's own user defaults. An empty path means defaultFilePath().
// A file that cannot be parsed is copied aside (".unreadable" beside it)
// before anything can overwrite it, and reading starts empty.
std::unique_ptr<QSettings> open(const QString& filePath = {});

} // namespace JsonSettingsFormat
