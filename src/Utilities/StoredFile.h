#pragma once

#include "Utilities/InputLimits.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

// Files the application stored and reads back (settings, presets, state
// files) meet the same ceilings, and one that cannot be read is moved aside,
// never deleted, and the user is told.
namespace StoredFile {

struct Contents {
    enum class State { absent, read, unreadable } state = State::absent;
    QByteArray bytes; // when read
};

// The whole file when it exists and is within the size ceiling; a larger one
// is unreadable without being read.
Contents read(const QString& path);

// Whether arrays and objects in `json` nest no deeper than `limit`, counted
// in one pass without recursion (text inside strings does not count).
bool nestsWithin(const QByteArray& json, int limit = InputLimits::kMaxStoredDepth);

// A JSON document within the size and depth ceilings; nothing when it is
// malformed or beyond them.
std::optional<QJsonDocument> parseJson(const QByteArray& json);

// Renames the unreadable file at `path` to "<name>.unreadable" (or
// ".unreadable-2"… when taken, nothing is replaced) and posts a start-up
// notice naming both. Returns where the file now is, nothing when it could
// not be moved (the notice says so).
std::optional<QString> setAside(const QString& path);

} // namespace StoredFile
