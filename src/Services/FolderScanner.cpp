/*
 * Reads one directory with readdir and statx and turns its entries into name-sorted file records
 * and subfolder paths. The public scans differ in the flags and token they give to list, which
 * cleans the path, lets listFolder call back for each usable entry, and then sorts what was
 * gathered. recordFor goes through the same readAttributes and makeRecord, so a single file gets a
 * record of the same form as a scanned one. Extensions are compared as formatOf returns them,
 * lower-cased and without the dot.
 */
#include "Services/FolderScanner.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Utilities/MimeTypes.h"
#include "Utilities/NameOrder.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace FolderScanner {

namespace {

QSet<QString> makeSet(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

// The fraction survives: tv_sec 10 with tv_nsec 500000000 gives 10.5.
double toSeconds(const struct statx_timestamp& ts)
{
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct EntryAttributes {
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<double> created;
    std::optional<double> modified;
};

// A relative name is looked up in the directory behind dirfd; for an absolute one the kernel
// ignores dirfd.
std::optional<EntryAttributes> readAttributes(int dirfd, const char* name)
{
    struct statx sx {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    // A symbolic link is described as itself, not as its target, and looking at an entry does not
    // trigger an automount.
    if (statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return std::nullopt;
    EntryAttributes a;
    // The kernel sets a bit in stx_mask for each field it really filled. A file system without
    // birth times thus leaves `created` absent instead of giving a date in 1970.
    if (sx.stx_mask & STATX_TYPE)
        a.isDirectory = S_ISDIR(sx.stx_mode);
    if (sx.stx_mask & STATX_SIZE)
        a.size = qint64(sx.stx_size);
    if (sx.stx_mask & STATX_BTIME)
        a.created = toSeconds(sx.stx_btime);
    if (sx.stx_mask & STATX_MTIME)
        a.modified = toSeconds(sx.stx_mtime);
    return a;
}

ImageRecord makeRecord(const QString& path, const QString& filename, const EntryAttributes& a, double now)
{
    ImageRecord r;
    r.path = path;
    r.filename = filename;
    r.format = formatOf(filename);
    r.fileSize = a.size;
    r.createdAt = a.created;
    r.modifiedAt = a.modified.value_or(now);
    r.lastScannedAt = now;
    return r;
}

QString cleanFolder(const QString& folder)
{
    // Makes a relative path absolute and removes "..", doubled and trailing slashes: "/a/b/../c/"
    // becomes "/a/c". Links are not resolved.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString childPath(const QString& folder, const QString& name)
{
    // The root keeps its slash after cleaning, so "/" and "a" must give "/a", not "//a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool mayBeOwnTemporary(const char* name)
{
    // A cheap test on the raw bytes before any decoding. sizeof counts the closing zero, hence the
    // -1, and needs the prefix to be an array, not a pointer.
    return std::strncmp(name, AtomicFileWriter::kTemporaryPrefix, sizeof(AtomicFileWriter::kTemporaryPrefix) - 1) == 0;
}

// Calls visit(name, attributes) for each non-hidden entry of `folder` whose
// name is valid text, and fills the other fields of `contents`. Returns false
// when the folder cannot be listed.
template <typename Visit>
bool listFolder(const QString& folder, const CancellationToken& token, FolderContents& contents, Visit visit)
{
    const QByteArray encoded = PosixFile::encoded(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        contents.error = errno;
        return false;
    }
    // On success the stream owns fd and closedir closes it; until then fd also serves
    // readAttributes.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // Saved before close, which may overwrite errno.
        contents.error = errno;
        ::close(fd);
        return false;
    }
    int sinceCheck = 0;
    while (true) {
        // readdir tells its end from an error only through errno.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            contents.error = errno;
            break;
        }
        // Hidden and unlistable entries count too. The first look at the token comes at entry
        // 1024, so a shorter folder is listed to its end.
        if (++sinceCheck == kEntriesPerCancellationCheck) {
            sinceCheck = 0;
            if (token.isCancelled()) {
                contents.cancelled = true;
                break;
            }
        }
        const char* name = entry->d_name;
        if (name[0] == '.') {
            // Hidden, and "." and "..".
            if (mayBeOwnTemporary(name)) {
                if (std::optional<QString> text = PosixFile::exactText(name);
                    text && AtomicFileWriter::isOwnTemporaryName(*text))
                    contents.ownTemporaries.append(*text);
            }
            continue;
        }
        std::optional<QString> text = PosixFile::exactText(name);
        if (!text) {
            ++contents.unlistableCount;
            continue;
        }
        std::optional<EntryAttributes> attributes = readAttributes(fd, name);
        // An entry deleted between readdir and statx ends up here and is skipped without being
        // counted.
        if (!attributes)
            continue;
        visit(*text, *attributes);
    }
    ::closedir(dir);
    // Cancellation leaves error at 0 and so returns true; callers must look at `cancelled` as
    // well.
    return contents.error == 0;
}

} // namespace

const QSet<QString>& supportedExtensions()
{
    static const QSet<QString> set = makeSet({"jpg", "jpeg", "png", "heic", "heif", "webp", "gif", "tiff", "tif",
                                              "bmp", "raw", "cr2", "cr3", "nef", "arw", "dng", "orf", "rw2", "raf",
                                              "srw", "pef"});
    return set;
}

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set = makeSet({"mp4", "mov", "m4v", "3gp", "3g2", "mpg", "mpeg", "mts", "m2ts"});
    return set;
}

bool isImageExtension(const QString& extension)
{
    if (extension.isEmpty())
        return false;
    if (supportedExtensions().contains(extension))
        return true;
    return MimeTypes::extensionIsImage(extension);
}

QString formatOf(const QString& filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // ".jpg" and "photo." have no extension; "a.tar.GZ" gives "gz".
    if (dot <= 0 || dot == filename.size() - 1)
        return QString();
    return filename.mid(dot + 1).toLower();
}

double currentTime()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {

FolderContents list(const QString& folderPath, bool wantFiles, bool wantFolders,
                    const CancellationToken& token = CancellationToken::never())
{
    const QString folder = cleanFolder(folderPath);
    // Taken once, so all records of one listing share the same scan time.
    const double now = currentTime();
    FolderContents contents;
    std::vector<QString> folderNames;
    listFolder(folder, token, contents, [&](const QString& name, const EntryAttributes& a) {
        // Whatever is not a directory counts as a file, with no filter by extension. A link to a
        // folder lands here too, as links are not followed.
        if (!a.isDirectory) {
            if (wantFiles)
                contents.files.push_back(makeRecord(childPath(folder, name), name, a, now));
        } else if (wantFolders) {
            folderNames.push_back(name);
        }
    });
    // After a cancellation the files are unsorted and subfolders is still empty. After a read
    // error the entries read so far are sorted and returned together with the error.
    if (contents.cancelled)
        return contents;
    NameOrder::stableSortByName(contents.files, [](const ImageRecord& r) -> const QString& { return r.filename; });
    NameOrder::stableSortByName(folderNames, [](const QString& n) -> const QString& { return n; });
    contents.subfolders.reserve(qsizetype(folderNames.size()));
    for (const QString& n : folderNames)
        contents.subfolders.append(childPath(folder, n));
    return contents;
}

} // namespace

std::vector<ImageRecord> scanFiles(const QString& folder)
{
    // The error is dropped here; callers who must tell an unreadable folder from an empty one need
    // scanFolder.
    return list(folder, true, false).files;
}

QStringList subfolders(const QString& folder)
{
    return list(folder, false, true).subfolders;
}

FolderContents scanFolder(const QString& folder, const CancellationToken& token)
{
    return list(folder, true, true, token);
}

std::optional<ImageRecord> recordFor(const QString& filePath)
{
    const QString path = QDir::cleanPath(QDir(filePath).absolutePath());
    // The path is absolute by now, so AT_FDCWD merely fills the argument.
    std::optional<EntryAttributes> a = readAttributes(AT_FDCWD, PosixFile::encoded(path).constData());
    if (!a)
        return std::nullopt;
    const QString name = path.section(QLatin1Char('/'), -1);
    return makeRecord(path, name, *a, currentTime());
}

} // namespace FolderScanner
