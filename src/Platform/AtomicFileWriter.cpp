#include "Platform/AtomicFileWriter.h"

#include "Platform/PosixFile.h"
#include "Platform/TemporaryLock.h"
#include "Services/FileOperations.h"

#include <QSet>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

// File systems that cannot flush (some FUSE and network ones) say so with
// EINVAL or EROFS; that is no failure of the write.
int flushFile(int fd)
{
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS)
        return 0;
    return errno;
}

int syncPath(const QString& path, int flags)
{
    const int fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    int result = 0;
    if (flags & O_DIRECTORY) {
        // One flush of the volume instead of one per file: a tree of
        // thousands of files would otherwise wait for a journal commit each.
        if (::syncfs(fd) != 0 && errno != EINVAL && errno != EROFS)
            result = errno;
    } else {
        result = flushFile(fd);
    }
    ::close(fd);
    return result;
}

// Renames without replacing into `target`, or with `Naming::unique` into the
// first name of the free-name rule that is still free at the rename.
Result moveIntoPlace(const QString& temporary, const QString& target, Naming naming, Flush flush = Flush::toDisk)
{
    Result result;
    const QString clean = QDir::cleanPath(target);
    const QString folder = PosixFile::parentOf(clean);
    QSet<QString> taken;
    QString candidate = clean;
    for (;;) {
        const int e = PosixFile::renameNoReplace(temporary, candidate);
        if (e == 0)
            break;
        if (e != EEXIST || naming == Naming::exact) {
            result.error = e;
            return result;
        }
        // Taken since the name was chosen: the rule's next free name.
        taken.insert(candidate);
        candidate = FileOperations::uniqueURL(folder, PosixFile::nameOf(clean), false, taken);
    }
    result.finalPath = candidate;
    if (flush == Flush::skipForCache)
        return result;
    // The item is whole and in place; a folder that cannot be flushed does
    // not undo that, so a failure here is not reported as a failed write.
    const int fd = ::open(PosixFile::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return result;
}

} // namespace

int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

Result write(const QString& target, const std::function<int(int fd)>& fill, mode_t mode, Naming naming,
             Flush flush)
{
    Result result;
    QString temporary;
    QByteArray name;
    int fd = -1;
    // Held until the file has its name or is gone, so no scan takes it for
    // one a killed writer left; declared first, released last.
    TemporaryLock lock;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryPathBeside(target);
        name = PosixFile::encoded(temporary);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
        if (fd < 0) {
            result.error = errno;
            return result;
        }
        if (TemporaryLock::claim(fd, lock))
            break;
        // A scan removed it before the claim: start again under a new name.
        ::close(fd);
        if (attempt == 2) {
            result.error = ENOENT;
            return result;
        }
    }
    struct Cleanup {
        const QByteArray& name;
        int fd;
        bool keep = false;
        ~Cleanup()
        {
            if (fd >= 0)
                ::close(fd);
            if (!keep)
                ::unlink(name.constData());
        }
    } cleanup{name, fd};

    // Exactly the bits asked for, whatever the process's umask, where the
    // file system keeps them (FAT refuses; the data still counts).
    ::fchmod(fd, mode & 0777);
    int error = fill ? fill(fd) : 0;
    if (!error && flush == Flush::toDisk)
        error = flushFile(fd);
    cleanup.fd = -1;
    // Delayed write errors (quota, network file systems) show up at close.
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (!error) {
        result = moveIntoPlace(temporary, target, naming, flush);
        error = result.error;
    }
    cleanup.keep = error == 0;
    result.error = error;
    return result;
}

Result write(const QString& target, const QByteArray& bytes, mode_t mode, Naming naming, Flush flush)
{
    return write(
        target, [&bytes](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); }, mode, naming, flush);
}

Result place(const QString& temporary, const QString& target, Naming naming)
{
    struct stat st;
    if (const int e = PosixFile::lstatPath(temporary, &st)) {
        Result result;
        result.error = e;
        return result;
    }
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
        if (const int e = syncPath(temporary, S_ISDIR(st.st_mode) ? O_DIRECTORY : 0)) {
            Result result;
            result.error = e;
            return result;
        }
    }
    return moveIntoPlace(temporary, target, naming);
}

} // namespace AtomicFileWriter
