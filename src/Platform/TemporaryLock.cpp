#include "Platform/TemporaryLock.h"

#include "Platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

TemporaryLock::~TemporaryLock()
{
    release();
}

TemporaryLock::TemporaryLock(TemporaryLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

TemporaryLock& TemporaryLock::operator=(TemporaryLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void TemporaryLock::release()
{
    // Closing the last descriptor of the open file drops the flock.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

bool TemporaryLock::claim(int fd, TemporaryLock& lock)
{
    lock.release();
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return true; // nothing to hold it with; the scans go by age
    // A scan holds it for a moment at most; whoever else holds it longer
    // keeps the scans away as well, so the writer goes on without waiting.
    bool locked = false;
    for (int waited = 0; waited < 2000; waited += 5) {
        if (::flock(held, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        ::usleep(5000);
    }
    // A scan that opened the item before our claim may have removed it.
    struct stat st;
    if (::fstat(held, &st) == 0 && st.st_nlink == 0) {
        ::close(held);
        return false;
    }
    if (!locked) {
        ::close(held);
        return true;
    }
    lock = TemporaryLock(held);
    return true;
}

bool TemporaryLock::claim(const QString& path, TemporaryLock& lock)
{
    lock.release();
    const int fd = ::open(PosixFile::encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno != ENOENT;
    const bool claimed = claim(fd, lock);
    ::close(fd);
    return claimed;
}

TemporaryLock::State TemporaryLock::probe(int dirFd, const char* name, TemporaryLock& scan)
{
    scan.release();
    // Non-blocking: a FIFO under our name is not waited on.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return State::unknown;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? State::held : State::unknown;
    }
    // The name must still lead to what was claimed.
    struct stat claimed, named;
    if (::fstat(fd, &claimed) != 0 || ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0
        || claimed.st_dev != named.st_dev || claimed.st_ino != named.st_ino) {
        ::close(fd);
        return State::unknown;
    }
    scan = TemporaryLock(fd);
    return State::free;
}
