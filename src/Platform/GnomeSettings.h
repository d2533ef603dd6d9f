#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct _GSettings;

// GNOME's settings through GIO, from any thread: no tool to start and no
// text to quote by hand.
namespace GnomeSettings {

enum class Outcome {
    written,
    missing, // no such schema or key on this desktop
    notKept, // the desktop would not keep the value (read-only, or held only in memory)
};

// Sets the string `keys[0]`, which the schema must have, and each further key
// the schema has, to `value`, and waits until the settings service holds them.
// Blocks: call it off the main thread.
Outcome setStrings(const QString& schema, const QStringList& keys, const QString& value);

// A settings object of `schema` (through the store when one is set) to read
// `key` and follow it, or null when this desktop has no such schema or key.
// The caller unrefs it. Main thread: its change signals come through the
// main loop.
_GSettings* open(const QString& schema, const QString& key);

// Where schemas are looked up and values kept. Absent: GIO's own (the
// desktop's schemas and settings service), which GIO reads once per process.
// Tests use compiled schemas in a folder and a key file, or memory when the
// key file path is empty.
struct Store {
    QString schemaFolder;
    QString keyFile;
};
void setStore(std::optional<Store> store);

} // namespace GnomeSettings
