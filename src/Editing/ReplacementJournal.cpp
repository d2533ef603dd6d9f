#include "Editing/ReplacementJournal.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/FreedesktopTrash.h"
#include "Platform/PosixFile.h"
#include "Platform/StateDirectory.h"
#include "Services/FileOperations.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReplacementJournal {

namespace {

constexpr const char* kSuffix = ".replacing";
// Beside the records' folder ("replacing.lock"), held while a record is
// created and locked and while the settling pass opens and tries one: no
// pass sees a record its live process has not locked yet.
constexpr const char* kLockSuffix = ".lock";

TestHooks& hooks()
{
    static TestHooks h;
    return h;
}

int lockFile(int fd, int operation)
{
    if (hooks().lock)
        return hooks().lock(fd, operation);
    return ::flock(fd, operation) == 0 ? 0 : errno;
}

// The folder's lock, held while it lives; `error` is set when it could not
// be taken.
class FolderLock {
public:
    explicit FolderLock(const QString& records)
    {
        m_fd = ::open(PosixFile::encoded(records + QLatin1String(kLockSuffix)).constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            error = errno;
            return;
        }
        while ((error = lockFile(m_fd, LOCK_EX)) == EINTR) {
        }
        if (error) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int error = 0;

private:
    int m_fd = -1;
};

int appendLine(int fd, const QByteArray& key, const QString& value)
{
    const QByteArray line = key + '=' + value.toUtf8().toPercentEncoding("/ ") + '\n';
    if (const int e = AtomicFileWriter::writeAll(fd, line.constData(), line.size()))
        return e;
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

int syncFolder(const QString& path)
{
    const int fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

struct Record {
    QString original;
    dev_t device = 0;
    ino_t inode = 0;
    bool identified = false;
    QString kept;
};

// Only whole lines count: a kill mid-append leaves a line without its end,
// written before the step it announces.
Record parse(const QByteArray& text)
{
    Record record;
    bool haveDevice = false;
    bool haveInode = false;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(line.mid(equals + 1));
        bool ok = false;
        if (key == "original") {
            record.original = QString::fromUtf8(value);
        } else if (key == "device") {
            record.device = dev_t(value.toULongLong(&ok));
            haveDevice = ok;
        } else if (key == "inode") {
            record.inode = ino_t(value.toULongLong(&ok));
            haveInode = ok;
        } else if (key == "kept") {
            record.kept = QString::fromUtf8(value);
        }
    }
    record.identified = haveDevice && haveInode && !record.original.isEmpty();
    return record;
}

// Whether the bytes of `part` begin the original's: our copy, whole or cut
// short by the kill, which nothing is lost without.
bool beginsLike(const QString& part, const QString& original)
{
    QFile copy(part);
    QFile whole(original);
    if (!copy.open(QIODevice::ReadOnly) || !whole.open(QIODevice::ReadOnly) || copy.size() > whole.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!copy.atEnd()) {
        const QByteArray x = copy.read(kChunk);
        if (x.isEmpty() || x != whole.read(x.size()))
            return false;
    }
    return true;
}

// Whether the Trash's record of `trashed` names `original` (a volume's
// Trash names it from the volume's top).
bool recordNames(const QString& trashed, const QString& original)
{
    const QString root = PosixFile::parentOf(PosixFile::parentOf(trashed));
    QFile info(root + QStringLiteral("/info/") + PosixFile::nameOf(trashed) + QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (!line.startsWith("Path="))
            continue;
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5).trimmed()));
        return path == original || (!path.startsWith(QLatin1Char('/')) && original.endsWith(QLatin1Char('/') + path));
    }
    return false;
}

// Returns whether an original was taken back out of the Trash.
bool settle(const Record& record)
{
    if (!record.identified || record.kept.isEmpty())
        return false;
    struct stat now {};
    const bool stillTheOriginal = PosixFile::lstatPath(record.original, &now) == 0 && now.st_dev == record.device
                                  && now.st_ino == record.inode;
    struct stat kept {};
    const bool inTrash = PosixFile::lstatPath(record.kept, &kept) == 0;
    // Only our link or our copy goes: the user may have emptied the Trash
    // since, and another item taken the name.
    const bool ours = inTrash && stillTheOriginal
                      && ((kept.st_dev == now.st_dev && kept.st_ino == now.st_ino)
                          || (S_ISREG(kept.st_mode) && S_ISREG(now.st_mode) && recordNames(record.kept, record.original)
                              && beginsLike(record.kept, record.original)));
    if (ours) {
        FileOperations::dropKeptInTrash(record.kept);
        return true;
    }
    if (!inTrash) // reserved, never filled: only its record is there
        FileOperations::currentTrash()->forgetTrashed(record.kept);
    return false;
}

} // namespace

QString folder()
{
    return StateDirectory::path() + QStringLiteral("/replacing");
}

Entry::~Entry()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Entry::Entry(Entry&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(other.m_fd)
{
    other.m_fd = -1;
}

Entry& Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int Entry::begin(const QString& original, dev_t device, ino_t inode, Entry& entry)
{
    static std::atomic_int serial{0};
    const QString records = folder();
    if (const int e = StateDirectory::make(records))
        return e;
    int fd = -1;
    QString path;
    {
        const FolderLock held(records);
        if (held.error)
            return held.error;
        for (int attempt = 0; fd < 0; ++attempt) {
            path = records + QStringLiteral("/%1-%2%3").arg(::getpid()).arg(++serial).arg(QLatin1String(kSuffix));
            fd = ::open(PosixFile::encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
            if (fd < 0 && (errno != EEXIST || attempt > 100))
                return errno;
        }
        // Nobody else has this new file open: a lock refused here is a
        // file system without locks, and an unlocked record would be
        // settled under the running replacement.
        if (const int e = lockFile(fd, LOCK_EX | LOCK_NB)) {
            ::unlink(PosixFile::encoded(path).constData());
            ::close(fd);
            return e == EWOULDBLOCK ? ENOLCK : e;
        }
    }
    if (hooks().writing)
        hooks().writing(path);
    int e = appendLine(fd, "original", original);
    if (e == 0)
        e = appendLine(fd, "device", QString::number(qulonglong(device)));
    if (e == 0)
        e = appendLine(fd, "inode", QString::number(qulonglong(inode)));
    if (e == 0)
        e = syncFolder(records);
    if (e != 0) {
        ::unlink(PosixFile::encoded(path).constData());
        ::close(fd);
        return e;
    }
    entry = Entry();
    entry.m_path = path;
    entry.m_fd = fd;
    return 0;
}

int Entry::keptAt(const QString& trashed)
{
    return m_fd < 0 ? EBADF : appendLine(m_fd, "kept", trashed);
}

void Entry::finish()
{
    if (m_fd < 0)
        return;
    ::unlink(PosixFile::encoded(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

int reconcile()
{
    const QString records = folder();
    int taken = 0;
    const QStringList names =
        QDir(records).entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = records + QLatin1Char('/') + name;
        int fd = -1;
        {
            // A folder whose lock cannot be made (read only) has no
            // replacement starting in it either.
            const FolderLock held(records);
            fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            // A live replacement holds its record.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
        }
        QFile file;
        QByteArray text;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            text = file.readAll();
        file.close();
        if (settle(parse(text)))
            ++taken;
        ::unlink(PosixFile::encoded(path).constData());
        ::close(fd);
    }
    return taken;
}

void setTestHooks(TestHooks h)
{
    hooks() = std::move(h);
}

} // namespace ReplacementJournal
