/*
 * Parses the dynamic loader's cache file once into a table from library name to entries, then
 * answers lookups from memory. read() checks the header, walks the fixed-size entries, whose names
 * and paths are offsets to strings elsewhere in the data, and last collects the hwcaps subfolder
 * names that entries refer to by index. A file that is unreadable or malformed drops all entries
 * and leaves a reason, which find() gives back as Undecided for every name. A missing file leaves
 * an empty table and no reason.
 */
#include "Platform/LoaderCache.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

constexpr char cacheMagic[] = "glibc-ld.so.cache1.1";
constexpr size_t cacheHeaderSize = 48;
// Within an entry: flags at byte 0, name offset at 4, path offset at 8, hwcap at 16.
constexpr size_t cacheEntrySize = 24;
constexpr uint32_t extensionMagic = 0xeaa42174;
constexpr uint32_t hwcapsSection = 1;
// An entry of a glibc-hwcaps subfolder: its low half indexes the
// subfolder names of the extension section.
constexpr uint64_t hwcapsExtension = uint64_t(1) << 62;

// Gives nothing when the field would run past the end. Subtracting from the size, once the offset
// is known not to exceed it, cannot wrap as adding could: in 50 bytes a uint32_t fits at 46 but
// not at 47.
template <typename T>
std::optional<T> cacheField(const QByteArray& data, quint64 offset)
{
    if (offset > quint64(data.size()) || sizeof(T) > quint64(data.size()) - offset)
        return std::nullopt;
    T value;
    // Copied rather than cast, as the offset comes from the file and need not be aligned for T.
    std::memcpy(&value, data.constData() + offset, sizeof value);
    return value;
}

// The string must end in a zero byte inside the data, so a damaged offset cannot make the read run
// on past it.
std::optional<QByteArray> cacheText(const QByteArray& data, quint64 offset)
{
    if (offset >= quint64(data.size()))
        return std::nullopt;
    const void* end = std::memchr(data.constData() + offset, 0, size_t(data.size() - offset));
    if (!end)
        return std::nullopt;
    return QByteArray(data.constData() + offset, static_cast<const char*>(end) - (data.constData() + offset));
}

} // namespace

int32_t LoaderCache::nativeFlags()
{
#if defined(__x86_64__) && !defined(__ILP32__)
    return 0x0303; // FLAG_ELF_LIBC6 | FLAG_X8664_LIB64
#else
    // Zero stands for an unknown kind of machine: read() then gives its reason without opening the
    // file.
    return 0;
#endif
}

LoaderCache LoaderCache::read(const QByteArray& path, int32_t flags)
{
    LoaderCache cache;
    cache.m_flags = flags;
    if (flags == 0) {
        cache.m_undecided = QStringLiteral("the loader's cache entries of this machine are not known");
        return cache;
    }
    // Clears entries gathered so far, so that no half-read table is left beside the reason.
    const auto undecided = [&cache](const QString& why) {
        cache.m_undecided = why;
        cache.m_entries.clear();
        return cache;
    };
    // Non-blocking, and a regular file only: nothing here waits on a FIFO.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return cache;
        return undecided(QStringLiteral("the loader's cache cannot be read"));
    }
    QFile file;
    struct stat status{};
    // The descriptor is closed by hand only on this path; once open() succeeds, the QFile owns it
    // and closes it.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return undecided(QStringLiteral("the loader's cache cannot be read"));
    }
    const QByteArray data = file.readAll();
    const auto count = cacheField<uint32_t>(data, 20);
    const auto endian = cacheField<uint8_t>(data, 28);
    const auto extension = cacheField<uint32_t>(data, 32);
    if (!data.startsWith(cacheMagic) || !count || !endian || !extension)
        return undecided(QStringLiteral("the loader's cache is of an unknown format"));
    const uint8_t littleEndian = 2;
    const uint8_t bigEndian = 3;
    // Only the low two bits tell the byte order; the rest of the byte is ignored.
    if ((*endian & 3) != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? littleEndian : bigEndian))
        return undecided(QStringLiteral("the loader's cache is of another byte order"));
    for (uint32_t i = 0; i < *count; ++i) {
        // Widened before multiplying, so a huge count cannot wrap the offset back into the file.
        // Entry 2 starts at 48 + 2 * 24 = 96.
        const quint64 offset = cacheHeaderSize + quint64(i) * cacheEntrySize;
        const auto entryFlags = cacheField<int32_t>(data, offset);
        const auto key = cacheField<uint32_t>(data, offset + 4);
        const auto value = cacheField<uint32_t>(data, offset + 8);
        const auto hwcap = cacheField<uint64_t>(data, offset + 16);
        if (!entryFlags || !key || !value || !hwcap)
            return undecided(QStringLiteral("the loader's cache is cut short"));
        const std::optional<QByteArray> name = cacheText(data, *key);
        const std::optional<QByteArray> where = cacheText(data, *value);
        if (!name || !where)
            return undecided(QStringLiteral("the loader's cache is damaged"));
        cache.m_entries[*name].append(Entry{*entryFlags, *where, *hwcap});
    }
    // An offset of zero or another magic is no error: the subfolder names stay empty, and find()
    // turns Undecided only if it meets an entry that needs one.
    if (*extension != 0 && cacheField<uint32_t>(data, *extension) == extensionMagic) {
        const uint32_t sections = cacheField<uint32_t>(data, quint64(*extension) + 4).value_or(0);
        for (uint32_t s = 0; s < sections; ++s) {
            const quint64 section = quint64(*extension) + 8 + quint64(s) * 16;
            const auto tag = cacheField<uint32_t>(data, section);
            const auto offset = cacheField<uint32_t>(data, section + 8);
            const auto size = cacheField<uint32_t>(data, section + 12);
            if (!tag || !offset || !size)
                return undecided(QStringLiteral("the loader's cache is cut short"));
            if (*tag != hwcapsSection)
                continue;
            // A section of 12 bytes holds three name offsets; fewer than four bytes left over are
            // ignored.
            for (uint32_t n = 0; n + 4 <= *size; n += 4) {
                const auto nameAt = cacheField<uint32_t>(data, quint64(*offset) + n);
                const std::optional<QByteArray> name = nameAt ? cacheText(data, *nameAt) : std::nullopt;
                if (!name)
                    return undecided(QStringLiteral("the loader's cache is damaged"));
                // Order matters: find() looks names up by their position here.
                cache.m_hwcapsNames << *name;
            }
        }
    }
    return cache;
}

LoaderCache::Answer LoaderCache::find(const QByteArray& name, const QList<QByteArray>& hwcapsSubfolders) const
{
    Answer answer;
    if (!m_undecided.isEmpty()) {
        answer.kind = Answer::Kind::Undecided;
        answer.why = m_undecided;
        return answer;
    }
    // As the loader takes them: the entry of the best glibc-hwcaps
    // subfolder this machine uses (they come first), else the first plain
    // entry of this machine's kind.
    qsizetype bestPriority = -1;
    // Entries are taken in file order; an unknown name gives an empty list and the default answer.
    for (const Entry& entry : m_entries.value(name)) {
        if (entry.flags != m_flags)
            continue;
        if (entry.hwcap & hwcapsExtension) {
            // The cast keeps the low half, the index, and drops the extension bit.
            const uint32_t index = uint32_t(entry.hwcap);
            if (index >= uint32_t(m_hwcapsNames.size())) {
                answer = {Answer::Kind::Undecided, {}, QStringLiteral("the loader's cache names an unknown subfolder")};
                return answer;
            }
            // The position in the caller's list is the rank, lower being better. With v3 before
            // v2, a v2 entry ranks 1 and a later v3 entry, ranking 0, replaces it; an unlisted
            // subfolder gives -1 and is passed over.
            const qsizetype priority = hwcapsSubfolders.indexOf(m_hwcapsNames[index]);
            if (priority >= 0 && (bestPriority < 0 || priority < bestPriority)) {
                bestPriority = priority;
                answer = {Answer::Kind::Path, entry.path, {}};
            }
            // Goes on even after a match, as a better subfolder may follow.
            continue;
        }
        // A plain entry ends the search when a subfolder has matched; otherwise it would overwrite
        // the better path.
        if (answer.kind == Answer::Kind::Path)
            break;
        if (entry.hwcap != 0) {
            answer = {Answer::Kind::Undecided, {}, QStringLiteral("the loader's cache holds %1 for an old hwcap subfolder")
                                                       .arg(QString::fromLocal8Bit(name))};
            return answer;
        }
        answer = {Answer::Kind::Path, entry.path, {}};
        break;
    }
    return answer;
}
