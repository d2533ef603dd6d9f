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
// A file beyond the size or depth ceilings, or one that cannot be parsed, is
// renamed aside (".unreadable" beside it) with a start-up notice, and reading
// starts empty. A single value that cannot be read back is left out and the
// rest are read (the next save drops it). Saves Qt makes on its own are
// checked like sync() below.
std::unique_ptr<QSettings> open(const QString& filePath = {});

// Writes pending changes and checks that they reached the file. The first
// failure of a run posts one start-up notice; a later success takes it back.
bool sync(QSettings& settings);

} // namespace JsonSettingsFormat
