#include "Platform/CopyEngine.h"

#include "Platform/PosixFile.h"
#include "Platform/TemporaryLock.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace CopyEngine {

namespace {

struct Job {
    const CancellationToken& token;
    const Progress& progress;
    dev_t targetDevice = 0;
    ino_t targetInode = 0;
    bool targetKnown = false;
    bool createdTarget = false; // the temporary item exists
    // Our claim on the temporary item, held until it is placed or removed;
    // lost: a scan removed the item before the claim (the copy starts again).
    TemporaryLock lock;
    bool claimLost = false;
    struct timespec topTimes[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}}; // the source's, as it was read
};

constexpr size_t kRangeChunk = size_t(16) << 20;
constexpr size_t kBufferSize = size_t(1) << 20;

// Extended attributes are extras: one that cannot be read or written is left
// out and the copy goes on.
void copyAttributes(int in, int out)
{
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1);
    size = ::flistxattr(in, names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (ssize_t i = 0; i < size;) {
        const char* name = names.data() + i;
        i += ssize_t(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(in, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(size_t(length) + 1);
        const ssize_t got = ::fgetxattr(in, name, value.data(), value.size());
        if (got < 0)
            continue;
        ::fsetxattr(out, name, value.data(), size_t(got), 0);
    }
}

// The copy is flushed before it is placed; starting the disk writes of a
// large file while its later chunks are still being copied keeps that flush
// short. Small files are left to the one flush of the volume at the end,
// which costs far less than a write started per file.
constexpr off_t kWritebackFrom = off_t(4) << 20;

void startWriteback(int fd, off_t offset, off_t length)
{
    if (length >= kWritebackFrom || offset > 0)
        ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

int copyData(Job& job, int in, int out, off_t size)
{
    off_t inOffset = 0, outOffset = 0;
    bool useRange = true;
    std::unique_ptr<char[]> buffer;
    for (;;) {
        if (job.token.isCancelled())
            return ECANCELED;
        if (useRange) {
            const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, kRangeChunk, 0);
            if (n > 0) {
                startWriteback(out, outOffset - n, n);
                if (job.progress)
                    job.progress(n);
                continue;
            }
            if (n == 0 && inOffset >= size)
                return 0;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP
                && errno != EBADF && errno != EPERM)
                return errno;
            // Not supported here, or a file system that reports 0 early: go on
            // from the same offsets the plain way.
            useRange = false;
            continue;
        }
        if (!buffer)
            buffer.reset(new char[kBufferSize]);
        const ssize_t got = ::pread(in, buffer.get(), kBufferSize, inOffset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        inOffset += got;
        ssize_t written = 0;
        while (written < got) {
            const ssize_t w = ::pwrite(out, buffer.get() + written, size_t(got - written), outOffset);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += w;
            outOffset += w;
        }
        startWriteback(out, outOffset - got, got);
        if (job.progress)
            job.progress(got);
    }
}

// Mode and times are kept where the target can hold them; a file system
// that cannot (FAT, some network shares) still gets the data. The top item
// gets its times only once it is placed: until then our temporary must look
// fresh, or a scan of its folder would take it for one a killed copy left.
void applyMetadata(int fd, const struct stat& st, bool top)
{
    ::fchmod(fd, st.st_mode & 07777);
    if (top)
        return;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

int copyItem(Job& job, const QByteArray& source, const QByteArray& target, bool top);

int copyFile(Job& job, const QByteArray& source, const QByteArray& target, const struct stat& st, bool top)
{
    const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    if (top) {
        job.createdTarget = true;
        if (!TemporaryLock::claim(out, job.lock)) {
            job.claimLost = true;
            job.createdTarget = false;
            ::close(out);
            ::close(in);
            return ENOENT;
        }
    }
    int result = copyData(job, in, out, st.st_size);
    if (result == 0) {
        copyAttributes(in, out);
        applyMetadata(out, st, top);
    }
    // Delayed write errors (quota, network file systems) show up at close.
    if (::close(out) != 0 && result == 0)
        result = errno;
    ::close(in);
    return result;
}

int copyLink(Job& job, const QByteArray& source, const QByteArray& target, const struct stat& st, bool top)
{
    std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
        const ssize_t n = ::readlink(source.constData(), link.data(), link.size());
        if (n < 0)
            return errno;
        if (size_t(n) < link.size()) {
            link[size_t(n)] = '\0';
            break;
        }
        link.resize(link.size() * 2);
    }
    if (::symlink(link.data(), target.constData()) != 0)
        return errno;
    if (top) {
        job.createdTarget = true;
        return 0;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, target.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyFolder(Job& job, const QByteArray& source, const QByteArray& target, const struct stat& st, bool top)
{
    if (::mkdir(target.constData(), 0700) != 0)
        return errno;
    if (top) {
        job.createdTarget = true;
        if (!TemporaryLock::claim(QString::fromUtf8(target), job.lock)) {
            job.claimLost = true;
            job.createdTarget = false;
            return ENOENT;
        }
    }
    struct stat created;
    if (::lstat(target.constData(), &created) != 0)
        return errno;
    if (top) {
        job.targetDevice = created.st_dev;
        job.targetInode = created.st_ino;
        job.targetKnown = true;
    }
    DIR* dir = ::opendir(source.constData());
    if (!dir)
        return errno;
    int result = 0;
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        if (job.token.isCancelled()) {
            result = ECANCELED;
            break;
        }
        const QByteArray childSource = source + '/' + entry->d_name;
        struct stat childStat;
        if (::lstat(childSource.constData(), &childStat) != 0) {
            result = errno;
            break;
        }
        // A folder pasted into itself meets its own copy here.
        if (job.targetKnown && childStat.st_dev == job.targetDevice && childStat.st_ino == job.targetInode)
            continue;
        result = copyItem(job, childSource, target + '/' + entry->d_name, false);
        if (result != 0)
            break;
    }
    ::closedir(dir);
    if (result != 0)
        return result;
    const int in = ::open(source.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int out = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in >= 0 && out >= 0) {
        copyAttributes(in, out);
        applyMetadata(out, st, top);
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return 0;
}

int copyItem(Job& job, const QByteArray& source, const QByteArray& target, bool top)
{
    if (job.token.isCancelled())
        return ECANCELED;
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return errno;
    if (top) {
        job.topTimes[0] = st.st_atim;
        job.topTimes[1] = st.st_mtim;
    }
    if (S_ISREG(st.st_mode))
        return copyFile(job, source, target, st, top);
    if (S_ISLNK(st.st_mode))
        return copyLink(job, source, target, st, top);
    if (S_ISDIR(st.st_mode))
        return copyFolder(job, source, target, st, top);
    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifo(target.constData(), st.st_mode & 07777) != 0)
            return errno;
        if (top)
            job.createdTarget = true;
        return 0;
    }
    // Sockets and device nodes are not user documents.
    return ENOTSUP;
}

int makeWritable(const char* path, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

// Our temporary copy may hold read-only folders copied from the source,
// whose entries we could not remove as they are.
int removeTemporary(const QString& temporary)
{
    int e = PosixFile::removeTree(temporary);
    if (e == EACCES || e == EPERM) {
        ::nftw(PosixFile::encoded(temporary).constData(), makeWritable, 32, FTW_PHYS);
        e = PosixFile::removeTree(temporary);
    }
    return e;
}

} // namespace

Result copy(const QString& source, const QString& target, const CancellationToken& token, const Progress& progress,
            AtomicFileWriter::Naming naming, const std::function<int()>& beforePlacing)
{
    Result result;
    if (!beforePlacing && PosixFile::exists(target)) {
        result.error = EEXIST;
        return result;
    }
    QString temporary;
    Job job{token, progress};
    for (int attempt = 0; attempt < 3; ++attempt) {
        temporary = AtomicFileWriter::temporaryPathBeside(target);
        job.claimLost = false;
        result.error = copyItem(job, PosixFile::encoded(source), PosixFile::encoded(temporary), true);
        if (!job.claimLost)
            break;
    }
    if (result.error == 0 && beforePlacing)
        result.error = beforePlacing();
    if (result.error == 0) {
        const AtomicFileWriter::Result placed = AtomicFileWriter::place(temporary, target, naming);
        result.error = placed.error;
        result.finalPath = placed.finalPath;
    }
    if (result.error == 0)
        ::utimensat(AT_FDCWD, PosixFile::encoded(result.finalPath).constData(), job.topTimes, AT_SYMLINK_NOFOLLOW);
    // Only our own temporary item goes; nothing of it ever had a real name.
    if (result.error != 0 && job.createdTarget && removeTemporary(temporary) != 0)
        result.leftover = temporary;
    return result;
}

} // namespace CopyEngine
