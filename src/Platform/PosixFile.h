#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <optional>

// Thin helpers over POSIX calls on absolute paths. Functions that can fail
// return 0 on success and the errno value otherwise.
namespace PosixFile {

inline QByteArray encoded(const QString& path) { return path.toUtf8(); }

// A name or path from the system as text, only when that text encodes back
// to exactly the same bytes. Linux names are bytes: a lossy decode (U+FFFD
// for each invalid sequence) can equal another entry's name, and an action
// on it would reach the wrong file.
std::optional<QString> exactText(const QByteArray& bytes);
std::optional<QString> exactText(const char* bytes);

// True when something (a symbolic link counts, dangling or not) is at `path`.
bool exists(const QString& path);

// lstat; 0 or errno.
int lstatPath(const QString& path, struct stat* st);

// stat, following symbolic links; 0 or errno.
int statPath(const QString& path, struct stat* st);

// True when `path` leads, through symbolic links, to a folder.
bool isDirectory(const QString& path);

// Runs before every stat of these helpers and of VolumeInfo, on the thread
// that makes it: tests stand in for a slow or hung mount with a hook that
// sleeps. None in the application.
using ProbeHook = void (*)(const QString& path);
void setProbeHook(ProbeHook hook);
void probe(const QString& path);

// Renames without ever replacing an existing target: renameat2 with
// RENAME_NOREPLACE, or link + unlink where the file system refuses that flag.
// EEXIST when the target is taken, EXDEV across file systems.
int renameNoReplace(const QString& from, const QString& to);

// Removes a file, link or folder tree without following symbolic links.
// Stops at the first failure.
int removeTree(const QString& path);

// Flushes a file or folder tree (contents, then folder entries) to disk.
int syncTree(const QString& path);

// The folder that holds `path` and its last component, on cleaned paths.
QString parentOf(const QString& path);
QString nameOf(const QString& path);

// `path` with the folder part resolved through symbolic links; the last
// component stays as it is, so a link stands for itself. Falls back to the
// cleaned path where the folder cannot be resolved.
QString realItemPath(const QString& path);

// A regular file of at most `limit` bytes, read without following a link
// or blocking on a fifo; nothing otherwise. `modified` gets its mtime.
std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 limit, qint64* modified = nullptr);

} // namespace PosixFile
