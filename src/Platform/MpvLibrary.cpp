#include "Platform/MpvLibrary.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

QMutex s_mutex;

std::map<QByteArray, std::unique_ptr<const MpvLibrary>>& opened()
{
    static std::map<QByteArray, std::unique_ptr<const MpvLibrary>> libraries;
    return libraries;
}

// Names that failed, with why: a missing library stays missing for the
// process, and every video would otherwise search the disk for it again.
std::map<QByteArray, QString>& failed()
{
    static std::map<QByteArray, QString> reasons;
    return reasons;
}

std::function<void(const QByteArray&)>& beforeOpenHook()
{
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

// The libraries `file` names as needed (DT_NEEDED of a 64-bit ELF file);
// nothing for anything else.
QList<QByteArray> neededBy(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    if (!data || size < qint64(sizeof(Elf64_Ehdr)))
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, data, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_phentsize != sizeof(Elf64_Phdr)
        || qint64(header.e_phoff) + qint64(header.e_phnum) * qint64(sizeof(Elf64_Phdr)) > size)
        return {};
    QList<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, data + header.e_phoff + qint64(i) * qint64(sizeof segment), sizeof segment);
        if (segment.p_type == PT_LOAD)
            loads << segment;
        else if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic || qint64(dynamic->p_offset + dynamic->p_filesz) > size)
        return {};
    QList<quint64> needed;
    std::optional<quint64> strtab;
    for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, data + dynamic->p_offset + at, sizeof entry);
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_NEEDED)
            needed << entry.d_un.d_val;
        else if (entry.d_tag == DT_STRTAB)
            strtab = entry.d_un.d_ptr;
    }
    if (!strtab)
        return {};
    // The string table's address as a place in the file.
    std::optional<quint64> tableAt;
    for (const Elf64_Phdr& load : loads) {
        if (*strtab >= load.p_vaddr && *strtab < load.p_vaddr + load.p_filesz)
            tableAt = *strtab - load.p_vaddr + load.p_offset;
    }
    QList<QByteArray> names;
    for (const quint64 offset : needed) {
        if (!tableAt || qint64(*tableAt + offset) >= size)
            continue;
        const char* name = reinterpret_cast<const char*>(data + *tableAt + offset);
        names << QByteArray(name, qsizetype(strnlen(name, size_t(size - qint64(*tableAt + offset)))));
    }
    return names;
}

// Where the loader would find `name` in the usual places.
QString pathOf(const QByteArray& name)
{
    if (name.contains('/'))
        return QString::fromLocal8Bit(name);
    for (const char* folder : {"/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib64/", "/usr/lib64/",
                               "/lib/", "/usr/lib/"}) {
        const QString path = QString::fromLocal8Bit(folder + name);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// Opens what `name` needs, deepest first, one library per dlopen. The
// loader's lock, which every new thread of the process also takes, is so
// held for one library at a time instead of for the whole tree: the
// interface thread starting a thread meanwhile waits a moment, not a second.
// Best effort: what is not found here the last dlopen finds itself.
void openNeededOneByOne(const QByteArray& name, QSet<QByteArray>& seen)
{
    if (seen.contains(name))
        return;
    seen.insert(name);
    // Already in the process (Qt, the C library): nothing to do.
    if (void* loaded = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(loaded);
        return;
    }
    const QString path = pathOf(name);
    if (path.isEmpty())
        return;
    for (const QByteArray& needed : neededBy(path))
        openNeededOneByOne(needed, seen);
    // Kept open for the process, as the library itself will be.
    dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
}

template <typename Function>
bool resolve(void* handle, const char* symbol, Function& into, QString* missing)
{
    into = reinterpret_cast<Function>(dlsym(handle, symbol));
    if (!into && missing->isEmpty())
        *missing = QString::fromLatin1(symbol);
    return into != nullptr;
}

} // namespace

const MpvLibrary* MpvLibrary::load(const QByteArray& name, QString* error)
{
    const QMutexLocker lock(&s_mutex);
    auto& libraries = opened();
    if (const auto found = libraries.find(name); found != libraries.end())
        return found->second.get();
    if (const auto found = failed().find(name); found != failed().end()) {
        if (error)
            *error = found->second;
        return nullptr;
    }
    if (beforeOpenHook())
        beforeOpenHook()(name);

    const auto fail = [&](const QString& reason) -> const MpvLibrary* {
        failed().emplace(name, reason);
        if (error)
            *error = reason;
        return nullptr;
    };
    // Local: mpv's symbols stay out of the lookups of everything else.
    // Lazy: the loader's lock, which every new thread of the process takes,
    // is held for the shortest time (functions bind when first called).
    QSet<QByteArray> seen;
    const QString path = pathOf(name);
    if (!path.isEmpty()) {
        seen.insert(name);
        for (const QByteArray& needed : neededBy(path))
            openNeededOneByOne(needed, seen);
    }
    void* handle = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return fail(reason ? QString::fromLocal8Bit(reason) : QString::fromLocal8Bit(name));
    }
    std::unique_ptr<MpvLibrary> library(new MpvLibrary);
    QString missing;
    MpvLibrary& l = *library;
    resolve(handle, "mpv_client_api_version", l.client_api_version, &missing);
    resolve(handle, "mpv_create", l.create, &missing);
    resolve(handle, "mpv_initialize", l.initialize, &missing);
    resolve(handle, "mpv_terminate_destroy", l.terminate_destroy, &missing);
    resolve(handle, "mpv_set_option", l.set_option, &missing);
    resolve(handle, "mpv_set_option_string", l.set_option_string, &missing);
    resolve(handle, "mpv_command", l.command, &missing);
    resolve(handle, "mpv_set_property", l.set_property, &missing);
    resolve(handle, "mpv_set_property_string", l.set_property_string, &missing);
    resolve(handle, "mpv_set_property_async", l.set_property_async, &missing);
    resolve(handle, "mpv_get_property", l.get_property, &missing);
    resolve(handle, "mpv_get_property_string", l.get_property_string, &missing);
    resolve(handle, "mpv_get_property_async", l.get_property_async, &missing);
    resolve(handle, "mpv_command_async", l.command_async, &missing);
    resolve(handle, "mpv_observe_property", l.observe_property, &missing);
    resolve(handle, "mpv_wait_event", l.wait_event, &missing);
    resolve(handle, "mpv_set_wakeup_callback", l.set_wakeup_callback, &missing);
    resolve(handle, "mpv_free", l.free, &missing);
    resolve(handle, "mpv_render_context_create", l.render_context_create, &missing);
    resolve(handle, "mpv_render_context_set_update_callback", l.render_context_set_update_callback, &missing);
    resolve(handle, "mpv_render_context_update", l.render_context_update, &missing);
    resolve(handle, "mpv_render_context_render", l.render_context_render, &missing);
    resolve(handle, "mpv_render_context_free", l.render_context_free, &missing);
    // A library that is not mpv's, or one it cannot serve, is let go again.
    if (!missing.isEmpty()) {
        dlclose(handle);
        return fail(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name), missing));
    }
    // The major version changes only with an incompatible interface.
    if ((l.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        const unsigned long version = l.client_api_version();
        dlclose(handle);
        return fail(QStringLiteral("%1: API %2.%3").arg(QString::fromLocal8Bit(name)).arg(version >> 16).arg(version & 0xffff));
    }
    const MpvLibrary* kept = library.get();
    libraries.emplace(name, std::move(library));
    return kept;
}

void MpvLibrary::setBeforeOpenHook(std::function<void(const QByteArray& name)> hook)
{
    const QMutexLocker lock(&s_mutex);
    beforeOpenHook() = std::move(hook);
}
