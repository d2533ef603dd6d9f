#include "Platform/ElfLibraryFile.h"

#include "Utilities/LogText.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

// The running program's own header: the class, byte order and machine the
// loader accepts.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

ElfLibraryFile::Identity identityFrom(const struct stat& status)
{
    ElfLibraryFile::Identity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return identity;
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

class OpenedForReading {
public:
    explicit OpenedForReading(int fd)
        : m_fd(fd)
    {
    }
    ~OpenedForReading()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedForReading(const OpenedForReading&) = delete;
    OpenedForReading& operator=(const OpenedForReading&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// `length` bytes at `offset`, all of them within the file, or nothing.
bool readAt(int fd, quint64 fileSize, quint64 offset, quint64 length, void* into)
{
    if (offset > fileSize || length > fileSize - offset)
        return false;
    auto* bytes = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd, bytes, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += quint64(got);
        length -= quint64(got);
    }
    return true;
}

template <typename T>
T copied(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

std::optional<ElfLibraryFile::Identity> ElfLibraryFile::identityOf(const QByteArray& path)
{
    struct stat status{};
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return identityFrom(status);
}

ElfLibraryFile ElfLibraryFile::read(const QByteArray& path)
{
    ElfLibraryFile file;
    const auto refuse = [&file](const QString& reason) {
        file.verdict = Verdict::Refused;
        file.reason = reason;
        return file;
    };
    const auto passOver = [&file](const QString& reason) {
        file.verdict = Verdict::PassedOver;
        file.reason = reason;
        return file;
    };

    // Non-blocking: a FIFO opens at once instead of waiting for a writer.
    const OpenedForReading fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        file.reason = LogText::systemError(error);
        file.verdict = error == ENOENT || error == EACCES ? Verdict::PassedOver : Verdict::EndsList;
        return file;
    }
    struct stat status{};
    if (::fstat(fd.get(), &status) != 0)
        return refuse(QStringLiteral("cannot be looked at"));
    file.identity = identityFrom(status);
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("is %1, not a library file").arg(kindOf(status.st_mode)));
    const quint64 size = quint64(status.st_size);

    // In the loader's order: what it passes over, and what makes it fail.
    char headerBytes[sizeof(ElfW(Ehdr))];
    if (!readAt(fd.get(), size, 0, sizeof headerBytes, headerBytes))
        return refuse(QStringLiteral("is too short to be a library (%1 bytes)").arg(size));
    const auto* ident = reinterpret_cast<const unsigned char*>(headerBytes);
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return refuse(QStringLiteral("is not an ELF file"));
    if (ident[EI_CLASS] != __ehdr_start.e_ident[EI_CLASS])
        return passOver(QStringLiteral("is of another ELF class"));
    if (ident[EI_DATA] != __ehdr_start.e_ident[EI_DATA])
        return refuse(QStringLiteral("is of another byte order"));
    if (ident[EI_VERSION] != EV_CURRENT)
        return refuse(QStringLiteral("is of an unknown ELF version"));
    if (ident[EI_OSABI] != ELFOSABI_SYSV && ident[EI_OSABI] != ELFOSABI_GNU)
        return refuse(QStringLiteral("is for another operating system"));
    if (ident[EI_OSABI] == ELFOSABI_SYSV && ident[EI_ABIVERSION] != 0)
        return refuse(QStringLiteral("is of an unknown ABI version"));
    for (int i = EI_PAD; i < EI_NIDENT; ++i)
        if (ident[i] != 0)
            return refuse(QStringLiteral("has a damaged ELF header"));
    const auto header = copied<ElfW(Ehdr)>(headerBytes);
    if (header.e_version != EV_CURRENT)
        return refuse(QStringLiteral("is of an unknown ELF version"));
    if (header.e_machine != __ehdr_start.e_machine)
        return passOver(QStringLiteral("is built for another machine"));
    if (header.e_type != ET_DYN && header.e_type != ET_EXEC)
        return refuse(QStringLiteral("is not a shared library"));
    if (header.e_phentsize != sizeof(ElfW(Phdr)))
        return refuse(QStringLiteral("has program headers of a wrong size"));

    std::vector<char> segmentBytes(size_t(header.e_phnum) * sizeof(ElfW(Phdr)));
    if (!readAt(fd.get(), size, header.e_phoff, segmentBytes.size(), segmentBytes.data()))
        return refuse(QStringLiteral("has program headers past the end of the file"));
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i] = copied<ElfW(Phdr)>(segmentBytes.data() + i * sizeof(ElfW(Phdr)));

    // The loader maps these parts of the file; a part past its end faults
    // (SIGBUS) the moment the loader reads it.
    std::optional<ElfW(Phdr)> dynamic;
    for (const ElfW(Phdr)& segment : segments) {
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return refuse(QStringLiteral("is cut short: a loadable segment ends at byte %1, the file at byte %2")
                              .arg(quint64(segment.p_offset) + quint64(segment.p_filesz))
                              .arg(size));
        if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic) {
        file.verdict = Verdict::Usable;
        return file;
    }

    std::vector<char> dynamicBytes(dynamic->p_filesz);
    if (!readAt(fd.get(), size, dynamic->p_offset, dynamicBytes.size(), dynamicBytes.data()))
        return refuse(QStringLiteral("has its dynamic section past the end of the file"));
    std::optional<quint64> stringsAddress;
    quint64 stringsSize = 0;
    std::vector<quint64> needed;
    std::optional<quint64> soname, runPath, rPath;
    for (size_t at = 0; at + sizeof(ElfW(Dyn)) <= dynamicBytes.size(); at += sizeof(ElfW(Dyn))) {
        const auto entry = copied<ElfW(Dyn)>(dynamicBytes.data() + at);
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_STRTAB:
            stringsAddress = entry.d_un.d_ptr;
            break;
        case DT_STRSZ:
            stringsSize = entry.d_un.d_val;
            break;
        case DT_NEEDED:
            needed.push_back(entry.d_un.d_val);
            break;
        case DT_SONAME:
            soname = entry.d_un.d_val;
            break;
        case DT_RUNPATH:
            runPath = entry.d_un.d_val;
            break;
        case DT_RPATH:
            rPath = entry.d_un.d_val;
            break;
        case DT_FLAGS_1:
            file.noDefaultFolders = (entry.d_un.d_val & DF_1_NODEFLIB) != 0;
            break;
        case DT_AUXILIARY:
        case DT_FILTER:
            file.filters = true;
            break;
        default:
            break;
        }
    }
    if (needed.empty() && !soname && !runPath && !rPath) {
        file.verdict = Verdict::Usable;
        return file;
    }
    // The string table is named by its address once loaded.
    std::optional<quint64> stringsOffset;
    for (const ElfW(Phdr)& segment : segments)
        if (stringsAddress && segment.p_type == PT_LOAD && *stringsAddress >= segment.p_vaddr
            && *stringsAddress - segment.p_vaddr < segment.p_filesz
            && stringsSize <= segment.p_filesz - (*stringsAddress - segment.p_vaddr))
            stringsOffset = *stringsAddress - segment.p_vaddr + segment.p_offset;
    std::vector<char> strings(stringsSize);
    if (!stringsOffset || !readAt(fd.get(), size, *stringsOffset, strings.size(), strings.data()))
        return refuse(QStringLiteral("has its string table outside its loadable segments"));
    const auto text = [&strings](quint64 at) -> std::optional<QByteArray> {
        if (at >= strings.size())
            return std::nullopt;
        const void* end = std::memchr(strings.data() + at, 0, strings.size() - at);
        if (!end)
            return std::nullopt;
        return QByteArray(strings.data() + at, static_cast<const char*>(end) - (strings.data() + at));
    };
    for (const quint64 at : needed) {
        const std::optional<QByteArray> name = text(at);
        if (!name)
            return refuse(QStringLiteral("names a needed library outside its string table"));
        file.needed << *name;
    }
    if (soname) {
        const std::optional<QByteArray> name = text(*soname);
        if (!name)
            return refuse(QStringLiteral("names itself outside its string table"));
        file.soname = *name;
    }
    if (runPath) {
        file.runPath = text(*runPath);
        if (!file.runPath)
            return refuse(QStringLiteral("has its run path outside its string table"));
    } else if (rPath) {
        file.rPath = text(*rPath);
        if (!file.rPath)
            return refuse(QStringLiteral("has its run path outside its string table"));
    }
    file.verdict = Verdict::Usable;
    return file;
}
