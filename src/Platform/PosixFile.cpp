/*
 * Wraps file system calls so that callers get an errno value, a plain yes or no, or an optional
 * result. Text paths are turned into UTF-8 bytes on the way to the system, and the strict decoding
 * here is the reverse. Removing and syncing a tree each recurse through folder descriptors, so an
 * entry is reached from its open parent, not by a full path looked up again. A hook shared by all
 * threads can run ahead of the stat helpers.
 */
#include "Platform/PosixFile.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace PosixFile {

std::optional<QString> exactText(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt; // no name or path holds one
    QString text = QString::fromUtf8(bytes);
    // A lone byte 0xFF decodes to U+FFFD, which encodes back as three bytes, so the comparison
    // fails and the name is refused.
    if (encoded(text) != bytes)
        return std::nullopt;
    return text;
}

std::optional<QString> exactText(const char* bytes)
{
    return exactText(QByteArray::fromRawData(bytes, qsizetype(std::strlen(bytes))));
}

namespace {

// Atomic because the hook may be set on one thread while others probe.
std::atomic<ProbeHook> probeHook {nullptr};

} // namespace

void setProbeHook(ProbeHook hook)
{
    probeHook.store(hook);
}

void probe(const QString& path)
{
    // Loaded once into a local, so a hook cleared meanwhile cannot turn into a call through null.
    if (const ProbeHook hook = probeHook.load())
        hook(path);
}

bool exists(const QString& path)
{
    probe(path);
    struct stat st;
    return ::lstat(encoded(path).constData(), &st) == 0;
}

int lstatPath(const QString& path, struct stat* st)
{
    probe(path);
    return ::lstat(encoded(path).constData(), st) == 0 ? 0 : errno;
}

int statPath(const QString& path, struct stat* st)
{
    probe(path);
    return ::stat(encoded(path).constData(), st) == 0 ? 0 : errno;
}

bool isDirectory(const QString& path)
{
    struct stat st;
    return statPath(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = encoded(from), t = encoded(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // Other errors, EEXIST and EXDEV among them, are final answers and go straight to the caller.
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return err;
    // The file system does not know the flag. A hard link fails on a taken
    // name; folders cannot be linked, so they get a check right before rename.
    struct stat st;
    if (::lstat(f.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(f.constData(), t.constData()) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is taken back, and errno is saved first because that second unlink may overwrite it.
            if (::unlink(f.constData()) != 0) {
                const int e = errno;
                ::unlink(t.constData());
                return e;
            }
            return 0;
        }
        const int e = errno;
        // These mean that no hard link can be made here, not that the name is taken, so the check
        // and rename below are used instead.
        if (e != EPERM && e != EOPNOTSUPP && e != EMLINK)
            return e;
    }
    // Has to come before rename, which would replace an existing file or an empty folder without
    // an error.
    if (::lstat(t.constData(), &st) == 0)
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

namespace {

int removeAt(int dirFd, const char* name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // A link to a folder is not a folder to this stat, so the link itself is unlinked and its
    // target stays.
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0 ? 0 : errno;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // On success the stream owns `fd` and closedir closes it; on failure it must be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    int result = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        result = removeAt(::dirfd(dir), entry->d_name);
        if (result != 0)
            break;
    }
    ::closedir(dir);
    if (result != 0)
        return result;
    // Works only on an empty folder, hence the children go first.
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

int syncAt(int dirFd, const char* name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return 0;
    // Devices, sockets and fifos are passed over; opening a fifo to read could block.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return 0;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    if (S_ISDIR(st.st_mode)) {
        // closedir closes the descriptor it was given, so the stream gets a duplicate and `fd`
        // stays open for the fsync below.
        const int listFd = ::dup(fd);
        DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            result = errno;
            if (listFd >= 0)
                ::close(listFd);
        } else {
            while (struct dirent* entry = ::readdir(dir)) {
                if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
                    continue;
                result = syncAt(fd, entry->d_name);
                if (result != 0)
                    break;
            }
            ::closedir(dir);
        }
    }
    // Reached after the children, so a folder is flushed last. EINVAL and EROFS mean there is
    // nothing to sync in this place and do not count as failures.
    if (result == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        result = errno;
    ::close(fd);
    return result;
}

} // namespace

int removeTree(const QString& path)
{
    return removeAt(AT_FDCWD, encoded(path).constData());
}

int syncTree(const QString& path)
{
    return syncAt(AT_FDCWD, encoded(path).constData());
}

QString parentOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    // "/a/b/" is cleaned to "/a/b" and gives "/a"; "/a" has its only slash at 0 and gives "/".
    if (slash <= 0)
        return QStringLiteral("/");
    return clean.left(slash);
}

QString nameOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

QString realItemPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    probe(parentOf(clean));
    const QString folder = QFileInfo(parentOf(clean)).canonicalFilePath();
    if (folder.isEmpty())
        return clean;
    const QString name = nameOf(clean);
    // Only the root has no last component.
    if (name.isEmpty())
        return folder;
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 limit, qint64* modified)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Type and size are taken from the open descriptor, so they belong to the very file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    if (modified)
        *modified = st.st_mtim.tv_sec;
    QByteArray data(st.st_size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file has shrunk since fstat; the buffer is then cut to what was read.
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    data.truncate(got);
    return data;
}

} // namespace PosixFile
