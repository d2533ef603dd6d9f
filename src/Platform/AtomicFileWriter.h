#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUuid>

#include <functional>
#include <sys/types.h>

// Every file the application writes goes through here: a hidden temporary
// item beside the target (".lumvex-" + UUID + ".tmp"), every write and the
// close checked, fsync, then a rename that never replaces anything into the
// first free name, and an fsync of the folder. On any failure only our own
// temporary item is removed, so a partial result never carries a real name.
namespace AtomicFileWriter {

inline constexpr char kTemporaryPrefix[] = ".lumvex-";
inline constexpr char kTemporarySuffix[] = ".tmp";

// ".lumvex-<uuid>.tmp": one of ours, file or folder.
inline bool isOwnTemporaryName(const QString& name)
{
    const qsizetype prefix = qsizetype(sizeof(kTemporaryPrefix) - 1);
    const qsizetype suffix = qsizetype(sizeof(kTemporarySuffix) - 1);
    if (name.size() != prefix + 36 + suffix || !name.startsWith(QLatin1String(kTemporaryPrefix))
        || !name.endsWith(QLatin1String(kTemporarySuffix)))
        return false;
    return !QUuid::fromString(QStringView(name).mid(prefix, 36)).isNull();
}

// A fresh hidden temporary path in the folder of `target` (nothing created).
inline QString temporaryPathBeside(const QString& target)
{
    const QString folder = QFileInfo(target).path();
    return QDir(folder).filePath(QLatin1String(kTemporaryPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                 + QLatin1String(kTemporarySuffix));
}

// How the final name is chosen when `target` is taken.
enum class Naming {
    exact,  // EEXIST when the target is taken
    unique, // " (2)", " (3)"… until a free name takes the rename
};

// Whether the data is flushed to disk before the rename. Only a file the
// application can make again skips it (the thumbnail cache, whose reader
// refuses a file cut short): after a power loss it may be found short or
// empty under its name. A kill still never shows a partial file.
enum class Flush {
    toDisk,
    skipForCache,
};

struct Result {
    int error = 0;     // errno of the first failure, 0 on success
    QString finalPath; // where the item now lies, on success
};

// Fills the temporary file through `fill(fd)` (returns 0 or an errno; it must
// check its own writes), then fsyncs and places it. `mode` gives the new
// file's permission bits (callers pass the source's for derived files).
Result write(const QString& target, const std::function<int(int fd)>& fill, mode_t mode = 0644,
             Naming naming = Naming::exact, Flush flush = Flush::toDisk);

// The same for bytes already in memory.
Result write(const QString& target, const QByteArray& bytes, mode_t mode = 0644, Naming naming = Naming::exact,
             Flush flush = Flush::toDisk);

// Writes all of `size` bytes at the descriptor's position, going on after
// short writes and interruptions. 0 or errno (EFBIG or ENOSPC on a full disk).
int writeAll(int fd, const char* data, qint64 size);

// Places an item that is already complete at `temporary` (a file or a folder
// tree made beside the target): syncs it, renames it without overwriting and
// syncs the folder. On failure the temporary item stays for the caller to
// remove.
Result place(const QString& temporary, const QString& target, Naming naming = Naming::exact);

} // namespace AtomicFileWriter
