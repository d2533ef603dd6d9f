#include "Platform/StaleTemporaries.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StaleTemporaries {

int remove(const QString& folder, const QStringList& names, double now)
{
    const int dirFd = ::open(PosixFile::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    int removed = 0;
    for (const QString& name : names) {
        if (!AtomicFileWriter::isOwnTemporaryName(name))
            continue;
        const QByteArray bytes = PosixFile::encoded(name);
        struct stat st;
        if (::fstatat(dirFd, bytes.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A link or a device under our name is not ours.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        if (st.st_uid != ::geteuid())
            continue;
        const double changed = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        if (now - changed < kMaxAgeSeconds)
            continue;
        const int result = S_ISREG(st.st_mode) ? (::unlinkat(dirFd, bytes.constData(), 0) == 0 ? 0 : errno)
                                               : PosixFile::removeTree(folder + QLatin1Char('/') + name);
        if (result == 0)
            ++removed;
    }
    ::close(dirFd);
    return removed;
}

} // namespace StaleTemporaries
