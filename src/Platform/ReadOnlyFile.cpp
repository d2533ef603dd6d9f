/*
 * Opens a path once and gives an object that owns the descriptor until it is moved from, assigned
 * over or destroyed. The file type and size are taken from the open descriptor, not from the path,
 * so the file tested is the file read. A negative m_fd means nothing is open, and the readers then
 * return empty results.
 */
#include "Platform/ReadOnlyFile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ReadOnlyFile::OpenHook> openHook{nullptr};

} // namespace

void ReadOnlyFile::setOpenHook(OpenHook hook)
{
    openHook.store(hook);
}

ReadOnlyFile ReadOnlyFile::open(const QString& path)
{
    // Loaded once, so the pointer tested is the one called even if another thread changes the hook
    // meanwhile.
    if (const OpenHook hook = openHook.load())
        hook(path);
    ReadOnlyFile file;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return file;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        file.m_openError = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.m_fd = fd;
    file.m_size = qint64(st.st_size);
    return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_fd(other.m_fd), m_size(other.m_size), m_openError(other.m_openError)
{
    // The descriptor alone marks ownership: left in place here, both objects would close it.
    other.m_fd = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_size = other.m_size;
        m_openError = other.m_openError;
        other.m_fd = -1;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray ReadOnlyFile::descriptorPath() const
{
    return m_fd < 0 ? QByteArray() : "/proc/self/fd/" + QByteArray::number(m_fd);
}

QByteArray ReadOnlyFile::readAt(qint64 offset, qint64 length) const
{
    if (m_fd < 0 || offset < 0 || length <= 0)
        return {};
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_fd, out.data() + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, a negative result an error; both keep the bytes read so
        // far, and the truncation drops the uninitialized rest.
        if (got <= 0)
            break;
        done += got;
    }
    out.truncate(qsizetype(done));
    return out;
}
