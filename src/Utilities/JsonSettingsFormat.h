#pragma once

#include <QSettings>
#include <QString>

#include <chrono>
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
// rest are read (the next save drops it). Saves Qt makes on its own run on
// the saver below.
std::unique_ptr<QSettings> open(const QString& filePath = {});

// What the file at `filePath` holds on disk now, read past every settings
// object of this process (they share unsaved changes); false with an errno
// value in `error` when it cannot be read (EINVAL: not our format).
bool readFile(const QString& filePath, QSettings::SettingsMap& map, int* error = nullptr);

// Sets or removes a value and saves the file off the main thread. Saves run
// one after another on a thread of their own; each writes what the file's
// settings hold when it is asked for (through a temporary, synced to disk,
// then renamed in), and a failure is told like one of sync(). Use these, not
// QSettings::setValue(): Qt's own save is taken off the main thread but
// asked for only once per object.
void setValue(QSettings& settings, const QString& key, const QVariant& value);
void remove(QSettings& settings, const QString& key);
// Saves what the settings hold now, off the main thread.
void saveLater(const QSettings& settings);
// Returns once every save asked for so far has ended (quitting, tests).
void waitForSaves();
// The same, for at most `limit`; false when a save is still writing.
bool waitForSaves(std::chrono::milliseconds limit);

// Writes pending changes on the calling thread and checks that they reached
// the file. The first failure of a run posts one start-up notice; a later
// success takes it back.
bool sync(QSettings& settings);

} // namespace JsonSettingsFormat
