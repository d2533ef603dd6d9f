/*
 * Answers questions about the volume under a path. deviceOf(), sameDevice() and mountPointOf() go
 * by st_dev, while isLocal() takes the file system's magic number, looks up the mount type just
 * for FUSE and leaves the verdict to isLocalFileSystem(). The functions returning an optional give
 * an absent value for a path that cannot be read.
 */
#include "Platform/VolumeInfo.h"

#include "Platform/MountPoints.h"
#include "Platform/PosixFile.h"

#include <QStorageInfo>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace VolumeInfo {

std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat st;
    if (PosixFile::lstatPath(path, &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

bool sameDevice(const QString& a, const QString& b)
{
    const auto da = deviceOf(a);
    const auto db = deviceOf(b);
    return da && db && *da == *db;
}

std::optional<QString> mountPointOf(const QString& path)
{
    QString current = PosixFile::realItemPath(path);
    struct stat st;
    if (PosixFile::lstatPath(current, &st) != 0)
        return std::nullopt;
    const dev_t device = st.st_dev;
    // With a disk mounted at /mnt/a, /mnt/a/b/c climbs to /mnt/a and stops there, since /mnt is on
    // another device. A parent that cannot be read ends the climb as well.
    while (current != QLatin1String("/")) {
        const QString parent = PosixFile::parentOf(current);
        struct stat ps;
        if (PosixFile::lstatPath(parent, &ps) != 0 || ps.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

bool isLocalFileSystem(unsigned long magic, const QString& mountType)
{
    switch (magic) {
    case 0x6969UL: // NFS
    case 0x517BUL: // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x564CUL: // NCP
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return false;
    case kFuseMagic: {
        // A FUSE driver over a block device is a disk (NTFS and exFAT sticks
        // mount this way); the rest are network or virtual file systems,
        // except the disk drivers that mount without the block-device mode.
        if (mountType == QLatin1String("fuseblk"))
            return true;
        static const QStringList localDrivers {QStringLiteral("fuse.ntfs-3g"), QStringLiteral("fuse.lowntfs-3g"),
                                               QStringLiteral("fuse.ntfs"), QStringLiteral("fuse.exfat"),
                                               QStringLiteral("fuse.exfat-fuse")};
        // Any other type counts as not local, the empty one of an unknown mount included.
        return localDrivers.contains(mountType);
    }
    default:
        return true;
    }
}

std::optional<bool> isLocal(const QString& path)
{
    PosixFile::probe(path);
    struct statfs fs;
    if (::statfs(PosixFile::encoded(path).constData(), &fs) != 0)
        return std::nullopt;
    // glibc's f_type is signed: where it is 32 bits wide, a magic such as 0xFF534D42 is negative
    // until this cast, and the case labels are unsigned.
    const unsigned long magic = static_cast<unsigned long>(fs.f_type);
    QString type;
    if (magic == kFuseMagic) {
        struct stat st;
        // Follows links, as statfs does, so the device belongs to the same volume as the magic;
        // lstat would give the link's own.
        if (::stat(PosixFile::encoded(path).constData(), &st) == 0)
            type = MountPoints::typeOf(st.st_dev).value_or(QString());
    }
    return isLocalFileSystem(magic, type);
}

std::optional<QString> displayName(const QString& path)
{
    QStorageInfo storage(path);
    if (!storage.isValid())
        return std::nullopt;
    if (!storage.name().isEmpty())
        return storage.name();
    const QString root = storage.rootPath();
    const QString last = PosixFile::nameOf(root);
    if (!last.isEmpty())
        return last;
    return std::nullopt;
}

} // namespace VolumeInfo
