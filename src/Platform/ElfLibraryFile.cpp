#include "Platform/ElfLibraryFile.h"

#include "Utilities/LogText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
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

// The library as the loader maps it: each loadable segment's part of the
// file at its address, zeros after that part up to its size in memory.
class MappedImage {
public:
    struct Place {
        quint64 offset = 0;
        // Bytes of the file from `offset` to the end of the segment's part.
        quint64 fileBytes = 0;
        // Zeros follow that part.
        bool zerosAfter = false;
        // The address lies in the zeros.
        bool inZeros = false;
    };

    // Indexed once: a file may hold 65,535 program headers and tens of
    // thousands of names, each looked up here.
    MappedImage(int fd, const std::vector<ElfW(Phdr)>& segments)
        : m_fd(fd)
        , m_segments(segments)
    {
        index();
    }

    // Segments are within the file (checked before). Where loadable
    // segments overlap, the first in the file's order holds the address.
    std::optional<Place> place(quint64 address) const
    {
        auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), address,
                                      [](quint64 a, const Piece& p) { return a < p.start; });
        if (piece == m_pieces.begin())
            return std::nullopt;
        --piece;
        if (address >= piece->end)
            return std::nullopt;
        const ElfW(Phdr)& segment = m_segments[piece->segment];
        const quint64 into = address - segment.p_vaddr;
        if (into < segment.p_filesz)
            return Place{segment.p_offset + into, segment.p_filesz - into, segment.p_memsz > segment.p_filesz, false};
        return Place{0, 0, true, true};
    }

    enum class Text { Read, Outside, TooLong };

    // The NUL-ended string at `address`, of at most `longest` bytes before
    // its NUL: Outside where the loader would read past what it maps,
    // TooLong (read no further) where it runs on.
    Text string(quint64 address, quint64 longest, QByteArray* text) const
    {
        text->clear();
        const std::optional<Place> at = place(address);
        if (!at)
            return Text::Outside;
        if (at->inZeros)
            return Text::Read;
        quint64 offset = at->offset;
        quint64 left = std::min(at->fileBytes, longest + 1);
        while (left > 0) {
            char chunk[256];
            const quint64 length = std::min<quint64>(sizeof chunk, left);
            if (!readAt(m_fd, offset + length, offset, length, chunk))
                return Text::Outside;
            if (const void* end = std::memchr(chunk, 0, length)) {
                text->append(chunk, static_cast<const char*>(end) - chunk);
                return Text::Read;
            }
            text->append(chunk, qsizetype(length));
            offset += length;
            left -= length;
        }
        if (quint64(text->size()) > longest)
            return Text::TooLong;
        return at->zerosAfter ? Text::Read : Text::Outside;
    }

private:
    // Addresses [start, end) held by one segment.
    struct Piece {
        quint64 start;
        quint64 end;
        size_t segment;
    };

    // The address space cut into pieces, each held by the first loadable
    // segment that covers it: one sweep over the segments' ends.
    void index()
    {
        struct Edge {
            quint64 at;
            bool opens;
            size_t segment;
        };
        std::vector<Edge> edges;
        for (size_t i = 0; i < m_segments.size(); ++i) {
            const ElfW(Phdr)& segment = m_segments[i];
            const quint64 length = std::max<quint64>(segment.p_filesz, segment.p_memsz);
            if (segment.p_type != PT_LOAD || length == 0)
                continue;
            const quint64 vaddr = segment.p_vaddr;
            const quint64 end = length > std::numeric_limits<quint64>::max() - vaddr ? std::numeric_limits<quint64>::max()
                                                                                   : vaddr + length;
            edges.push_back({vaddr, true, i});
            edges.push_back({end, false, i});
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
        std::set<size_t> open;
        for (size_t e = 0; e < edges.size();) {
            const quint64 at = edges[e].at;
            for (; e < edges.size() && edges[e].at == at; ++e) {
                if (edges[e].opens)
                    open.insert(edges[e].segment);
                else
                    open.erase(edges[e].segment);
            }
            if (open.empty() || e == edges.size())
                continue;
            const size_t holder = *open.begin();
            if (!m_pieces.empty() && m_pieces.back().segment == holder && m_pieces.back().end == at)
                m_pieces.back().end = edges[e].at;
            else
                m_pieces.push_back({at, edges[e].at, holder});
        }
    }

    int m_fd;
    const std::vector<ElfW(Phdr)>& m_segments;
    std::vector<Piece> m_pieces;
};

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

    // Sized by the file before anything is made for them: a count or an
    // offset is only a field, and may say anything.
    const quint64 segmentsLength = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || segmentsLength > size - header.e_phoff)
        return refuse(QStringLiteral("has program headers past the end of the file"));
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readAt(fd.get(), size, header.e_phoff, segmentsLength, segments.data()))
        return refuse(QStringLiteral("has program headers past the end of the file"));

    // The loader maps these parts of the file; a part past its end faults
    // (SIGBUS) the moment the loader reads it.
    std::optional<ElfW(Phdr)> dynamic;
    bool loads = false;
    for (const ElfW(Phdr)& segment : segments) {
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return refuse(QStringLiteral("is cut short: a loadable segment ends at byte %1, the file at byte %2")
                              .arg(quint64(segment.p_offset) + quint64(segment.p_filesz))
                              .arg(size));
        if (segment.p_type == PT_LOAD)
            loads = true;
        if (segment.p_type == PT_DYNAMIC && !dynamic)
            dynamic = segment;
    }
    if (!loads)
        return refuse(QStringLiteral("has no loadable segments"));
    if (!dynamic) {
        if (header.e_type == ET_DYN)
            return refuse(QStringLiteral("has no dynamic section"));
        file.verdict = Verdict::Usable;
        return file;
    }
    // The loader takes the dynamic section and the strings from the mapped
    // image, by address, reading up to their ends (DT_NULL, a NUL); it
    // never looks at the section's size in the file, nor at DT_STRSZ.
    if (dynamic->p_filesz == 0)
        return refuse(QStringLiteral("has an empty dynamic section"));
    const MappedImage image{fd.get(), segments};
    const std::optional<MappedImage::Place> dynamicPlace = image.place(dynamic->p_vaddr);
    if (!dynamicPlace)
        return refuse(QStringLiteral("has its dynamic section outside its loadable segments"));

    std::optional<quint64> stringsAddress;
    std::vector<quint64> needed;
    std::optional<quint64> soname, runPath, rPath;
    std::optional<quint64> relocationsWith, relocationEntrySize, pltRelocations;
    bool ended = dynamicPlace->inZeros;
    // A chunk at a time, so nothing is made from a field.
    quint64 at = dynamicPlace->offset;
    quint64 left = dynamicPlace->inZeros ? 0 : dynamicPlace->fileBytes;
    while (!ended && left >= sizeof(ElfW(Dyn))) {
        ElfW(Dyn) chunk[64];
        const quint64 count = std::min<quint64>(std::size(chunk), left / sizeof(ElfW(Dyn)));
        if (!readAt(fd.get(), size, at, count * sizeof(ElfW(Dyn)), chunk))
            return refuse(QStringLiteral("has its dynamic section past the end of the file"));
        at += count * sizeof(ElfW(Dyn));
        left -= count * sizeof(ElfW(Dyn));
        for (quint64 i = 0; i < count && !ended; ++i) {
            const ElfW(Dyn)& entry = chunk[i];
            switch (entry.d_tag) {
            case DT_NULL:
                ended = true;
                break;
            case DT_STRTAB:
                stringsAddress = entry.d_un.d_ptr;
                break;
            case DT_NEEDED:
                // Each name costs at least this much to keep.
                if ((needed.size() + 1) * kNameCost > kMostNameBytes)
                    return refuse(QStringLiteral("names more than %1 needed libraries, far more than any library")
                                      .arg(kMostNameBytes / kNameCost));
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
            case DT_RELA:
                relocationsWith = entry.d_un.d_ptr;
                break;
            case DT_RELAENT:
                relocationEntrySize = entry.d_un.d_val;
                break;
            case DT_PLTREL:
                pltRelocations = entry.d_un.d_val;
                break;
            default:
                break;
            }
        }
    }
    // Past the file's part of its segment the image holds zeros, which end
    // the section; past the segment the loader reads what is not its own.
    if (!ended && !dynamicPlace->zerosAfter)
        return refuse(QStringLiteral("has no end to its dynamic section"));
    // What the loader asserts of the section (a failed assertion ends the
    // process).
    if (pltRelocations && *pltRelocations != DT_RELA && *pltRelocations != DT_REL)
        return refuse(QStringLiteral("names an unknown kind of PLT relocations"));
    if (relocationsWith && relocationEntrySize != sizeof(ElfW(Rela)))
        return refuse(QStringLiteral("has relocations of a wrong size"));
    if (needed.empty() && !soname && !runPath && !rPath) {
        file.verdict = Verdict::Usable;
        return file;
    }
    if (!stringsAddress)
        return refuse(QStringLiteral("has no string table"));
    // Every name is read no further than what is left of the file's bound,
    // and a needed name no further than a path can be (the loader refuses
    // a longer one).
    const QString pastBound = QStringLiteral("names more than %1 KiB of libraries and run paths, far more than any library")
                                  .arg(kMostNameBytes / 1024);
    enum class Taken { Read, Outside, PastBound, LongerThanAPath };
    const auto take = [&](quint64 offset, bool isNeeded, QByteArray* into) -> Taken {
        if (offset > std::numeric_limits<quint64>::max() - *stringsAddress)
            return Taken::Outside;
        const quint64 left = file.nameBytes >= kMostNameBytes ? 0 : kMostNameBytes - file.nameBytes;
        if (left <= kNameCost + 1)
            return Taken::PastBound;
        const quint64 afford = left - kNameCost - 1;
        const quint64 longest = isNeeded ? std::min<quint64>(PATH_MAX - 1, afford) : afford;
        switch (image.string(*stringsAddress + offset, longest, into)) {
        case MappedImage::Text::Outside:
            return Taken::Outside;
        case MappedImage::Text::TooLong:
            return longest < afford ? Taken::LongerThanAPath : Taken::PastBound;
        case MappedImage::Text::Read:
            break;
        }
        file.nameBytes += quint64(into->size()) + 1 + kNameCost;
        return Taken::Read;
    };
    for (const quint64 at : needed) {
        QByteArray name;
        switch (take(at, true, &name)) {
        case Taken::Outside:
            return refuse(QStringLiteral("names a needed library outside its string table"));
        case Taken::LongerThanAPath:
            return refuse(QStringLiteral("names a needed library longer than a path can be (%1 bytes or more)").arg(PATH_MAX));
        case Taken::PastBound:
            return refuse(pastBound);
        case Taken::Read:
            break;
        }
        file.needed << name;
    }
    if (soname) {
        QByteArray name;
        const Taken taken = take(*soname, false, &name);
        if (taken == Taken::Outside)
            return refuse(QStringLiteral("names itself outside its string table"));
        if (taken != Taken::Read)
            return refuse(pastBound);
        file.soname = name;
    }
    if (runPath || rPath) {
        QByteArray paths;
        const Taken taken = take(runPath ? *runPath : *rPath, false, &paths);
        if (taken == Taken::Outside)
            return refuse(QStringLiteral("has its run path outside its string table"));
        if (taken != Taken::Read)
            return refuse(pastBound);
        (runPath ? file.runPath : file.rPath) = paths;
    }
    file.verdict = Verdict::Usable;
    return file;
}
