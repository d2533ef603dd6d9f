#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

// Narrows a folder of this user's to 0700; true when it was wider. Opened
// without following a link, so only the folder looked at changes.
bool narrowFolder(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool narrowed = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
                          && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) == 0;
    ::close(fd);
    return narrowed;
}

} // namespace

int makeFolder(const QString& folder)
{
    // The missing folders, nearest the root first; the walk up stops at the
    // first one there, which is never changed.
    QByteArray path = QFile::encodeName(folder);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    QList<QByteArray> missing;
    struct stat st {};
    while (::stat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        missing.prepend(path);
        const qsizetype slash = path.lastIndexOf('/');
        if (slash <= 0)
            break;
        path.truncate(slash);
    }
    if (missing.isEmpty() && !S_ISDIR(st.st_mode))
        return ENOTDIR;
    for (const QByteArray& made : std::as_const(missing)) {
        if (::mkdir(made.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

int makeOwnFolder(const QString& folder, const QString& own, bool* narrowed)
{
    if (narrowed)
        *narrowed = false;
    if (const int e = makeFolder(folder))
        return e;
    const QString top = QDir::cleanPath(own);
    const QString clean = QDir::cleanPath(folder);
    if (top.isEmpty() || (clean != top && !clean.startsWith(top + QLatin1Char('/'))))
        return 0;
    // From `own` down: each step one more name of `folder`.
    qsizetype end = top.size();
    for (;;) {
        const bool wasWider = narrowFolder(QFile::encodeName(clean.left(end)));
        if (end >= clean.size()) {
            if (narrowed)
                *narrowed = wasWider;
            return 0;
        }
        end = clean.indexOf(QLatin1Char('/'), end + 1);
        if (end < 0)
            end = clean.size();
    }
}

int narrowFile(const QString& file)
{
    // Opened without following a link and without blocking on a FIFO: only
    // a regular file of ours is changed, the one that was looked at.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0
             && ::fchmod(fd, st.st_mode & 0700) != 0)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace PrivateFiles
