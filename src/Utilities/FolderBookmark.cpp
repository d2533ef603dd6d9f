/*
 * Turns a file or folder into a compact JSON record and later turns the record back into a path.
 * Creating takes the item's identity with statx: device, inode, type and, where the file system
 * has it, birth time. Locating decodes the record and compares that identity with what the path
 * holds now, then scans the parent folder for a renamed item, then settles for whatever holds the
 * path. Resolving narrows that answer to folders outside a Trash. Nothing is kept between calls.
 */
#include "Utilities/FolderBookmark.h"

#include "Platform/PosixFile.h"
#include "Platform/TrashPaths.h"
#include "Utilities/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderBookmark {

namespace {

// Stored under "v"; decode refuses other numbers, so a change to the meaning of the fields needs a
// new one.
constexpr int kVersion = 1;

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool isDirectory = false;
    // Birth time tells a renamed item from a new one that reuses its inode.
    std::optional<QString> birth;

    // Birth times count only when both sides have one. Without them the match rests on device,
    // inode and type.
    bool sameItem(const Identity& other) const
    {
        if (device != other.device || inode != other.inode || isDirectory != other.isDirectory)
            return false;
        return !birth || !other.birth || *birth == *other.birth;
    }
};

struct Record {
    QString path;
    Identity identity;
};

// Describes the entry itself: a symbolic link is not followed, so a bookmarked link keeps the
// link's identity and not its target's.
std::optional<Identity> identityAt(int dirfd, const QByteArray& name)
{
    struct statx sx {};
    const unsigned mask = STATX_TYPE | STATX_INO | STATX_BTIME;
    if (statx(dirfd, name.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return std::nullopt;
    Identity id;
    // Major number in the high half, minor in the low half: device 8:1 becomes 8 * 2^32 + 1 =
    // 34359738369.
    id.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.inode = sx.stx_ino;
    id.isDirectory = S_ISDIR(sx.stx_mode);
    // The returned mask tells whether the file system supplied a birth time; without this check a
    // zero would pass for a real one. The nanoseconds are not padded (5 s and 7 ns give "5.7"),
    // which is enough for a text compared only for equality.
    if (sx.stx_mask & STATX_BTIME)
        id.birth = QStringLiteral("%1.%2").arg(sx.stx_btime.tv_sec).arg(sx.stx_btime.tv_nsec);
    return id;
}

std::optional<Identity> identityAt(const QString& path)
{
    return identityAt(AT_FDCWD, QFile::encodeName(path));
}

std::optional<Record> decode(const QByteArray& data)
{
    const std::optional<QJsonDocument> doc = StoredFile::parseJson(data);
    if (!doc || !doc->isObject())
        return std::nullopt;
    const QJsonObject o = doc->object();
    // A missing "v" reads as 0 and is refused too.
    if (o.value(QStringLiteral("v")).toInt() != kVersion)
        return std::nullopt;
    Record r;
    r.path = o.value(QStringLiteral("path")).toString();
    bool okDevice = false, okInode = false;
    // Kept as decimal text because a JSON number read as a double is exact only up to 2^53. A
    // missing field gives an empty string, which fails to parse.
    r.identity.device = o.value(QStringLiteral("dev")).toString().toULongLong(&okDevice);
    r.identity.inode = o.value(QStringLiteral("ino")).toString().toULongLong(&okInode);
    r.identity.isDirectory = o.value(QStringLiteral("dir")).toBool();
    if (o.contains(QStringLiteral("birth")))
        r.identity.birth = o.value(QStringLiteral("birth")).toString();
    if (!r.path.startsWith(QLatin1Char('/')) || !okDevice || !okInode)
        return std::nullopt;
    r.path = QDir::cleanPath(r.path);
    return r;
}

// The entry of `folder` that is the recorded item, by inode first.
std::optional<QString> findInFolder(const QString& folder, const Identity& wanted)
{
    // An automount point that is not mounted is left alone.
    struct statx sx {};
    const QByteArray encoded = QFile::encodeName(folder);
    if (statx(AT_FDCWD, encoded.constData(), AT_NO_AUTOMOUNT, STATX_TYPE, &sx) != 0 || !S_ISDIR(sx.stx_mode)
        || (sx.stx_attributes & STATX_ATTR_AUTOMOUNT)) {
        return std::nullopt;
    }
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return std::nullopt;
    std::optional<QString> found;
    while (dirent* entry = ::readdir(dir)) {
        // The listing already carries inode numbers, so statx runs only on candidates. The full
        // comparison below is still needed to check device, type and birth time.
        if (quint64(entry->d_ino) != wanted.inode)
            continue;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const auto id = identityAt(::dirfd(dir), name);
        if (id && id->sameItem(wanted)) {
            // A name that is not valid text cannot be reached by path.
            if (const std::optional<QString> text = PosixFile::exactText(name.constData()))
                found = QDir::cleanPath(folder + QLatin1Char('/') + *text);
            // The first match in directory order wins, as with two hard links to one file. A match
            // whose name is not valid text also ends the search, with nothing found.
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Follows symbolic links, unlike identityAt, so a bookmarked link to a folder counts as a folder.
bool isFolder(const QString& path)
{
    struct statx sx {};
    return statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_NO_AUTOMOUNT, STATX_TYPE, &sx) == 0
        && S_ISDIR(sx.stx_mode);
}

} // namespace

std::optional<QByteArray> create(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    PosixFile::probe(clean);
    const auto id = identityAt(clean);
    if (!id)
        return std::nullopt;
    QJsonObject o{
        {QStringLiteral("v"), kVersion},
        {QStringLiteral("path"), clean},
        {QStringLiteral("dev"), QString::number(id->device)},
        {QStringLiteral("ino"), QString::number(id->inode)},
        {QStringLiteral("dir"), id->isDirectory},
    };
    if (id->birth)
        o.insert(QStringLiteral("birth"), *id->birth);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<QString> locate(const QByteArray& data)
{
    const std::optional<Record> record = decode(data);
    if (!record)
        return std::nullopt;
    PosixFile::probe(record->path);
    const std::optional<Identity> atPath = identityAt(record->path);
    if (atPath && atPath->sameItem(record->identity))
        return record->path;
    if (record->path != QStringLiteral("/")) {
        // "/a/b" gives "/a"; "/b" gives an empty string, which stands for the root. The root
        // itself has no parent to search.
        const QString parent = record->path.section(QLatin1Char('/'), 0, -2);
        if (auto renamed = findInFolder(parent.isEmpty() ? QStringLiteral("/") : parent, record->identity))
            return renamed;
    }
    // Another item now holds the recorded path, for example a file deleted and written anew under
    // its old name.
    if (atPath)
        return record->path;
    return std::nullopt;
}

std::optional<QString> resolve(const QByteArray& data)
{
    const std::optional<QString> path = locate(data);
    if (!path || TrashPaths::isInAnyTrash(*path) || !isFolder(*path))
        return std::nullopt;
    return path;
}

} // namespace FolderBookmark
