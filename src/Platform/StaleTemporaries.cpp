/*
 * Deletes temporary files and folders that writers left behind, and returns how many went. sweep()
 * lists each folder and passes the matching names to remove(), which checks every name again and
 * so can also be called with a list of its own. An entry goes only if its name, type and owner fit
 * and its lock and age allow it. Whatever cannot be opened, examined or removed is skipped and not
 * counted.
 */
#include "Platform/StaleTemporaries.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/TemporaryLock.h"
#include "Platform/VolumeInfo.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace StaleTemporaries {

int remove(const QString& folder, const QStringList& names, double now)
{
    const int dirFd = ::open(PosixFile::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    std::optional<bool> local; // asked once, and only when a free one is found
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
        // Seconds since the epoch, as `now` must be. A time in the future gives a negative age,
        // which does not count as old.
        const double changed = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        const bool old = now - changed >= kMaxAgeSeconds;
        // Claimed while it is removed, so no writer can take it back meanwhile.
        TemporaryLock scan;
        // Inside the switch, continue moves on to the next name and keeps this entry, while break
        // goes on to the removal.
        switch (TemporaryLock::probe(dirFd, bytes.constData(), scan)) {
        case TemporaryLock::State::held:
            continue; // a live writer is at work
        case TemporaryLock::State::free:
            // A free lock is enough on a local volume, whatever the age. Elsewhere, or when the
            // kind of volume cannot be told, the entry must be old as well.
            if (!local)
                local = VolumeInfo::isLocal(folder).value_or(false);
            if (!*local && !old)
                continue;
            break;
        case TemporaryLock::State::unknown:
            if (!old)
                continue;
            break;
        }
        const int result = S_ISREG(st.st_mode) ? (::unlinkat(dirFd, bytes.constData(), 0) == 0 ? 0 : errno)
                                               : PosixFile::removeTree(folder + QLatin1Char('/') + name);
        if (result == 0)
            ++removed;
    }
    ::close(dirFd);
    return removed;
}

int sweep(const QStringList& folders, double now)
{
    int removed = 0;
    for (const QString& folder : folders) {
        DIR* dir = ::opendir(PosixFile::encoded(folder).constData());
        if (!dir)
            continue;
        QStringList names;
        while (const struct dirent* entry = ::readdir(dir)) {
            // The size less one leaves out the prefix's terminating zero, which would otherwise
            // demand a name equal to the prefix.
            if (std::strncmp(entry->d_name, AtomicFileWriter::kTemporaryPrefix,
                             sizeof(AtomicFileWriter::kTemporaryPrefix) - 1) != 0)
                continue;
            if (const std::optional<QString> name = PosixFile::exactText(entry->d_name);
                name && AtomicFileWriter::isOwnTemporaryName(*name))
                names.append(*name);
        }
        ::closedir(dir);
        // Removal starts after the listing is closed, so no entries vanish from a directory still
        // being read.
        if (!names.isEmpty())
            removed += remove(folder, names, now);
    }
    return removed;
}

} // namespace StaleTemporaries
