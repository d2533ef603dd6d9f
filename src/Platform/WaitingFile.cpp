/*
 * Names the file behind a thread's current system call. of() splits the kernel's line into a call
 * number and six hexadecimal arguments, and the number decides which argument counts: the address
 * of a path, read by nameAt(), or a descriptor, resolved by descriptorFile().
 */
#include "Platform/WaitingFile.h"

#include <QFile>

#include <climits>
#include <cstring>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace WaitingFile {

namespace {

QString nameAt(unsigned long long address)
{
    char name[PATH_MAX];
    iovec local{name, sizeof name};
    iovec remote{reinterpret_cast<void*>(address), sizeof name};
    // A name near the end of its mapping: read what is there.
    ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (got <= 0) {
        remote.iov_len = 256;
        local.iov_len = 256;
        got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    }
    if (got <= 0)
        return {};
    const size_t length = ::strnlen(name, size_t(got));
    // No terminator in the bytes read means the name is cut off, so none is given.
    if (length == size_t(got))
        return {};
    return QFile::decodeName(QByteArray(name, qsizetype(length)));
}

QString descriptorFile(unsigned long long fd)
{
    // An anonymous map passes -1, which arrives here as a huge unsigned number.
    if (fd > INT_MAX)
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

} // namespace

QString of(pid_t tid)
{
    QFile account(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!account.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = account.readAll().trimmed().split(' ');
    bool known = false;
    const long call = fields.value(0).toLong(&known);
    // A running thread's line is the word "running", and one blocked outside a call shows -1 and
    // two more fields; both stop here.
    if (!known || fields.size() < 7)
        return {};
    unsigned long long args[6] = {};
    for (int i = 0; i < 6; ++i)
        args[i] = fields[i + 1].toULongLong(nullptr, 16);
    switch (call) {
#ifdef SYS_open
    case SYS_open:
        return nameAt(args[0]);
#endif
    case SYS_openat:
#ifdef SYS_openat2
    case SYS_openat2:
#endif
        return nameAt(args[1]);
    case SYS_read:
    case SYS_pread64:
    case SYS_readv:
    case SYS_preadv:
#ifdef SYS_fstat
    case SYS_fstat:
#endif
        return descriptorFile(args[0]);
#ifdef SYS_mmap
    case SYS_mmap:
        return descriptorFile(args[4]);
#endif
    default:
        return {};
    }
}

} // namespace WaitingFile
