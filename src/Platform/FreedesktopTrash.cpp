#include "Platform/FreedesktopTrash.h"

#include "Platform/PosixFile.h"
#include "Platform/PrivateFiles.h"
#include "Platform/TrashPaths.h"
#include "Platform/VolumeInfo.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Creates `path` as a private folder when missing; it must then be a real
// folder (not a link) owned by us.
int ensurePrivateFolder(const QString& path)
{
    const QByteArray p = PosixFile::encoded(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != ::getuid())
        return EPERM;
    return 0;
}

int ensureTrashFolders(const QString& root)
{
    if (int e = ensurePrivateFolder(root))
        return e;
    if (int e = ensurePrivateFolder(join(root, QStringLiteral("files"))))
        return e;
    return ensurePrivateFolder(join(root, QStringLiteral("info")));
}

QString candidateName(const QString& name, int n)
{
    if (n < 2)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return name.left(dot) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + name.mid(dot);
}

QByteArray infoText(const QString& pathEntry)
{
    QByteArray text("[Trash Info]\nPath=");
    text += QUrl::toPercentEncoding(pathEntry, "/");
    text += "\nDeletionDate=";
    text += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    text += '\n';
    return text;
}

// The .trashinfo beside "files" that belongs to a trashed item.
QString infoPathOf(const QString& trashedPath)
{
    const QString root = PosixFile::parentOf(PosixFile::parentOf(trashedPath));
    return join(join(root, QStringLiteral("info")), PosixFile::nameOf(trashedPath) + QStringLiteral(".trashinfo"));
}

// Flushes a file and the folder that holds its name.
int syncFolderOf(const QString& path)
{
    const int file = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (file >= 0) {
        ::fsync(file);
        ::close(file);
    }
    const int fd = ::open(PosixFile::encoded(PosixFile::parentOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // File systems that cannot flush say so; the link is there all the same.
    const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return result;
}

int writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

} // namespace

FreedesktopTrash::FreedesktopTrash(std::optional<QString> homeTrashRoot)
    : m_homeTrashRoot(std::move(homeTrashRoot))
{
}

FreedesktopTrash::~FreedesktopTrash() = default;

QString FreedesktopTrash::homeTrashRoot() const
{
    return m_homeTrashRoot ? QDir::cleanPath(*m_homeTrashRoot) : TrashPaths::defaultHomeTrash();
}

std::optional<FreedesktopTrash::Location> FreedesktopTrash::homeLocation(int* error)
{
    const QString configured = homeTrashRoot();
    // The data folder itself may be missing on a fresh account, and may be a
    // link to another disk.
    PrivateFiles::makeFolder(PosixFile::parentOf(configured));
    const QString root = PosixFile::realItemPath(configured);
    if (int e = ensureTrashFolders(root)) {
        *error = e;
        return std::nullopt;
    }
    return Location{root, QString()};
}

std::optional<FreedesktopTrash::Location> FreedesktopTrash::locationFor(const QString& path, int* error)
{
    const auto device = VolumeInfo::deviceOf(path);
    if (!device) {
        *error = ENOENT;
        return std::nullopt;
    }
    // The home trash serves its own file system; find the device it is on
    // (or would be on) from its nearest existing folder.
    QString probe = PosixFile::realItemPath(homeTrashRoot());
    std::optional<dev_t> homeDevice;
    while (!(homeDevice = VolumeInfo::deviceOf(probe)) && probe != QLatin1String("/"))
        probe = PosixFile::parentOf(probe);
    if (homeDevice && *homeDevice == *device)
        return homeLocation(error);

    const auto topdir = VolumeInfo::mountPointOf(path);
    if (!topdir) {
        *error = ENOENT;
        return std::nullopt;
    }
    const unsigned uid = ::getuid();
    // $topdir/.Trash shared by all users: only when it is a real folder with
    // the sticky bit, never a link.
    struct stat st;
    if (PosixFile::lstatPath(TrashPaths::sharedTrashParent(*topdir), &st) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        const QString root = TrashPaths::sharedTrash(*topdir, uid);
        if (ensureTrashFolders(root) == 0 && VolumeInfo::deviceOf(root) == device)
            return Location{root, *topdir};
    }
    const QString own = TrashPaths::ownTrash(*topdir, uid);
    const int e = ensureTrashFolders(own);
    if (e == 0 && VolumeInfo::deviceOf(own) == device)
        return Location{own, *topdir};
    *error = e;
    return std::nullopt;
}

FreedesktopTrash::Result FreedesktopTrash::reserve(const Location& location, const QString& original)
{
    Result result;
    const QString files = join(location.root, QStringLiteral("files"));
    const QString info = join(location.root, QStringLiteral("info"));
    QString pathEntry = original;
    if (!location.topdir.isEmpty() && original.startsWith(join(location.topdir, QString())))
        pathEntry = original.mid(join(location.topdir, QString()).size());
    const QByteArray text = infoText(pathEntry);
    const QString name = PosixFile::nameOf(original);
    for (int n = 1;; ++n) {
        const QString candidate = candidateName(name, n);
        const QString infoPath = join(info, candidate + QStringLiteral(".trashinfo"));
        // The .trashinfo made with O_EXCL is what reserves the name.
        const int fd = ::open(PosixFile::encoded(infoPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            result.error = errno;
            return result;
        }
        int e = writeAll(fd, text);
        if (::close(fd) != 0 && e == 0)
            e = errno;
        if (e != 0) {
            ::unlink(PosixFile::encoded(infoPath).constData());
            result.error = e;
            return result;
        }
        const QString target = join(files, candidate);
        if (PosixFile::exists(target)) {
            // A leftover without its record; leave it and take the next name.
            ::unlink(PosixFile::encoded(infoPath).constData());
            continue;
        }
        result.trashed = target;
        return result;
    }
}

FreedesktopTrash::Result FreedesktopTrash::trashInto(const Location& location, const QString& path,
                                                     Placing placing, const Reserved& reserved)
{
    Result result = reserve(location, path);
    if (!result.trashed.isEmpty()) {
        int e = reserved ? reserved(result.trashed) : 0;
        if (e != 0) {
            forgetTrashed(result.trashed);
            result.trashed.clear();
            result.error = e;
            return result;
        }
        if (placing == Placing::move) {
            e = PosixFile::renameNoReplace(path, result.trashed);
        } else if (::link(PosixFile::encoded(path).constData(), PosixFile::encoded(result.trashed).constData()) != 0) {
            e = errno;
        } else {
            // The record and the link reach the disk before the caller
            // replaces the name the file still has.
            e = syncFolderOf(result.trashed);
            if (e == 0)
                e = syncFolderOf(infoPathOf(result.trashed));
            if (e != 0)
                ::unlink(PosixFile::encoded(result.trashed).constData());
        }
        if (e != 0) {
            forgetTrashed(result.trashed);
            result.trashed.clear();
            result.error = e;
            // The same device but not reachable by rename or link (a bind
            // mount), or no hard links at all (FAT): there is no trash for
            // this item that does not need a copy.
            if (e == EXDEV || (placing == Placing::link && (e == EPERM || e == EMLINK || e == EOPNOTSUPP)))
                result.noTrashOnVolume = true;
        }
    }
    return result;
}

FreedesktopTrash::Result FreedesktopTrash::moveToTrash(const QString& path)
{
    return intoTrash(path, Placing::move);
}

FreedesktopTrash::Result FreedesktopTrash::linkIntoTrash(const QString& path, const Reserved& reserved)
{
    return intoTrash(path, Placing::link, reserved);
}

FreedesktopTrash::Result FreedesktopTrash::intoTrash(const QString& path, Placing placing, const Reserved& reserved)
{
    const QString clean = PosixFile::realItemPath(path);
    Result result;
    if (!PosixFile::exists(clean)) {
        result.error = ENOENT;
        return result;
    }
    int error = 0;
    const auto location = locationFor(clean, &error);
    if (!location) {
        result.error = error;
        result.noTrashOnVolume = error != ENOENT;
        return result;
    }
    if (clean == location->root || location->root.startsWith(clean + QLatin1Char('/'))) {
        // The trash itself, or a folder that holds it.
        result.error = EINVAL;
        return result;
    }
    return trashInto(*location, clean, placing, reserved);
}

FreedesktopTrash::Result FreedesktopTrash::reserveHomeEntry(const QString& original)
{
    Result result;
    int error = 0;
    const auto location = homeLocation(&error);
    if (!location) {
        result.error = error;
        return result;
    }
    return reserve(*location, PosixFile::realItemPath(original));
}

void FreedesktopTrash::forgetTrashed(const QString& trashedPath)
{
    const QString files = PosixFile::parentOf(trashedPath);
    if (PosixFile::nameOf(files) != QLatin1String("files"))
        return;
    const QString root = PosixFile::parentOf(files);
    const QString rootName = PosixFile::nameOf(root);
    const bool isTrash = root == homeTrashRoot() || rootName == QLatin1String("Trash")
        || rootName.startsWith(QLatin1String(".Trash-"))
        || PosixFile::nameOf(PosixFile::parentOf(root)) == QLatin1String(".Trash");
    if (!isTrash)
        return;
    const QString info = join(join(root, QStringLiteral("info")),
                              PosixFile::nameOf(trashedPath) + QStringLiteral(".trashinfo"));
    ::unlink(PosixFile::encoded(info).constData());
}
