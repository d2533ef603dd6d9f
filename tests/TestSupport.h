#pragma once

#include "Models/ImageRecord.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace TestSupport {

// Writes `bytes` to `path`, creating parent folders; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x"));

// The bytes of `path`, or "<missing>" when it cannot be read, so that a
// missing file never compares equal to an empty one.
QByteArray readFile(const QString& path);

// Whether an entry exists at `path`, a dangling symbolic link included.
bool entryExists(const QString& path);

// Sets the modification time of `path` (seconds since 1970).
void setModificationTime(const QString& path, double seconds);

// A record for `path` with its file name and lower-cased extension as format;
// nothing read from disk.
ImageRecord recordAt(const QString& path);

// A PNG chunk: length, type, data and CRC, for fixtures built byte by byte.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data);

// Writes `bytes` to the entry `name` of `folder`, taken as raw bytes, so a
// name need not be valid text.
void writeFileNamed(const QString& folder, const QByteArray& name, const QByteArray& bytes = QByteArray("x"));

// Removes a folder tree when it goes out of scope, also the names that are
// not valid text, which QTemporaryDir cannot reach.
struct TreeRemover {
    QString path;
    ~TreeRemover();
};

// Runs the Qt event loop until `done()` is true or `timeout` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace TestSupport
