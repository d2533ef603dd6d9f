#include "Platform/MpvLibrary.h"

#include "MpvLibraryConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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

bool s_neededFirst = true;

// The folders the loader searches by default on this machine (its own
// list, after LD_LIBRARY_PATH; the ld.so.cache is not among them).
const QStringList& searchFolders()
{
    static const QStringList folders = [] {
        QStringList list;
        void* self = dlopen(nullptr, RTLD_LAZY);
        Dl_serinfo size{};
        if (self && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
            std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
            auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
            *info = size;
            if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
                for (unsigned i = 0; i < info->dls_cnt; ++i)
                    list << QFile::decodeName(info->dls_serpath[i].dls_name);
        }
        return list;
    }();
    return folders;
}

// Where the file of `name` is: a path as it is, else in the library's own
// run paths (DT_RUNPATH, as the loader searches them for its needs), else in
// the loader's folders. `byPath` tells that only a path opens it.
QString libraryFile(const QByteArray& name, const QStringList& runPaths, bool* byPath)
{
    *byPath = false;
    if (name.contains('/'))
        return QFile::decodeName(name);
    for (const QStringList* folders : {&runPaths, &searchFolders()}) {
        for (const QString& folder : *folders) {
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
            if (QFile::exists(path)) {
                *byPath = folders == &runPaths;
                return path;
            }
        }
    }
    return {};
}

struct Needs {
    QList<QByteArray> sonames;
    QStringList runPaths;
};

// The sonames a shared library of this machine's class names as needed
// (DT_NEEDED) and its run paths (DT_RUNPATH, else DT_RPATH; $ORIGIN its
// folder), read from its file; nothing for a file of another shape.
Needs neededBy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const uchar* data = size > qint64(sizeof(ElfW(Ehdr))) ? file.map(0, size) : nullptr;
    if (!data)
        return {};
    const auto within = [size](quint64 offset, quint64 length) {
        return offset <= quint64(size) && length <= quint64(size) - offset;
    };
    const auto& header = *reinterpret_cast<const ElfW(Ehdr)*>(data);
    const int nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != nativeClass
        || header.e_phentsize != sizeof(ElfW(Phdr)) || !within(header.e_phoff, quint64(header.e_phnum) * sizeof(ElfW(Phdr))))
        return {};
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(data + header.e_phoff);
    const ElfW(Phdr)* dynamic = nullptr;
    for (int i = 0; i < header.e_phnum; ++i)
        if (segments[i].p_type == PT_DYNAMIC)
            dynamic = &segments[i];
    if (!dynamic || !within(dynamic->p_offset, dynamic->p_filesz))
        return {};
    // The string table is named by its address once loaded.
    const auto fileOffset = [&](quint64 address) -> std::optional<quint64> {
        for (int i = 0; i < header.e_phnum; ++i) {
            const ElfW(Phdr)& s = segments[i];
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                return address - s.p_vaddr + s.p_offset;
        }
        return std::nullopt;
    };
    const auto* entries = reinterpret_cast<const ElfW(Dyn)*>(data + dynamic->p_offset);
    const size_t count = dynamic->p_filesz / sizeof(ElfW(Dyn));
    std::optional<quint64> strings;
    quint64 stringsSize = 0;
    std::vector<quint64> needed;
    std::optional<quint64> runPath, rPath;
    for (size_t i = 0; i < count && entries[i].d_tag != DT_NULL; ++i) {
        if (entries[i].d_tag == DT_STRTAB)
            strings = fileOffset(entries[i].d_un.d_ptr);
        else if (entries[i].d_tag == DT_STRSZ)
            stringsSize = entries[i].d_un.d_val;
        else if (entries[i].d_tag == DT_NEEDED)
            needed.push_back(entries[i].d_un.d_val);
        else if (entries[i].d_tag == DT_RUNPATH)
            runPath = entries[i].d_un.d_val;
        else if (entries[i].d_tag == DT_RPATH)
            rPath = entries[i].d_un.d_val;
    }
    if (!strings || !within(*strings, stringsSize))
        return {};
    const auto text = [&](quint64 at) -> std::optional<QByteArray> {
        if (at >= stringsSize)
            return std::nullopt;
        const char* start = reinterpret_cast<const char*>(data + *strings + at);
        const void* end = std::memchr(start, 0, stringsSize - at);
        if (!end)
            return std::nullopt;
        return QByteArray(start, static_cast<const char*>(end) - start);
    };
    Needs needs;
    for (const quint64 at : needed)
        if (const std::optional<QByteArray> name = text(at))
            needs.sonames << *name;
    if (const std::optional<QByteArray> paths = text(runPath ? *runPath : rPath ? *rPath : stringsSize)) {
        const QString origin = QFileInfo(path).absolutePath();
        for (QString folder : QFile::decodeName(*paths).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            needs.runPaths << folder.replace(QLatin1String("${ORIGIN}"), origin).replace(QLatin1String("$ORIGIN"), origin);
    }
    return needs;
}

// What `name` needs and is not loaded yet, each after what it needs in
// turn, then `name` itself (a path where only one finds it); read at run
// time from the files the loader would find. A name not found is left to
// the loader.
void neededInOrder(const QByteArray& name, const QStringList& runPaths, std::set<QByteArray>& seen,
                   QList<QByteArray>& order)
{
    if (!seen.insert(name).second)
        return;
    if (void* loaded = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(loaded);
        return;
    }
    bool byPath = false;
    const QString path = libraryFile(name, runPaths, &byPath);
    if (path.isEmpty())
        return;
    const Needs needs = neededBy(path);
    for (const QByteArray& needed : needs.sonames)
        neededInOrder(needed, needs.runPaths, seen, order);
    order << (byPath ? QFile::encodeName(path) : name);
}

// Package tools find a library the program opens itself in this note (the
// ELF dlopen metadata format, as `readelf -n` shows it): the program runs
// without libmpv, but plays no video.
#define LUMVEX_DLOPEN_NOTE_JSON                                                                          \
    "[{\"feature\":\"video\",\"description\":\"Video playback in the viewer\","                          \
    "\"priority\":\"recommended\",\"soname\":[\"" LUMVEX_MPV_SONAME "\"]}]"
struct DlopenNote {
    uint32_t nameSize;
    uint32_t descriptionSize;
    uint32_t type;
    char name[4];
    alignas(4) char description[sizeof(LUMVEX_DLOPEN_NOTE_JSON)];
};
[[gnu::used, gnu::section(".note.dlopen")]] alignas(4) const DlopenNote s_dlopenNote{
    4, sizeof(LUMVEX_DLOPEN_NOTE_JSON), 0x407c0c0a, "FDO", LUMVEX_DLOPEN_NOTE_JSON};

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
    const auto fail = [&](const QString& reason) -> const MpvLibrary* {
        failed().emplace(name, reason);
        if (error)
            *error = reason;
        return nullptr;
    };
    // Local: mpv's symbols stay out of the lookups of everything else.
    // Lazy: the loader's lock is held for the shortest time (functions bind
    // when first called). What the library needs is opened first, one
    // library per dlopen, deepest first: the loader's lock, which every new
    // thread of the process takes (the interface thread's too), is then
    // held for one library at a time, not for the whole tree. The
    // dependencies are kept open for the process, as the library will be.
    if (s_neededFirst) {
        std::set<QByteArray> seen;
        QList<QByteArray> order;
        neededInOrder(name, {}, seen, order);
        if (!order.isEmpty() && order.last() == name)
            order.removeLast();
        for (const QByteArray& needed : std::as_const(order)) {
            if (beforeOpenHook())
                beforeOpenHook()(needed);
            dlopen(needed.constData(), RTLD_LAZY | RTLD_LOCAL);
        }
    }
    if (beforeOpenHook())
        beforeOpenHook()(name);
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

const char* const MpvLibrary::defaultName = LUMVEX_MPV_SONAME;

void MpvLibrary::setBeforeOpenHook(std::function<void(const QByteArray& name)> hook)
{
    const QMutexLocker lock(&s_mutex);
    beforeOpenHook() = std::move(hook);
}

void MpvLibrary::setOpensNeededFirst(bool neededFirst)
{
    const QMutexLocker lock(&s_mutex);
    s_neededFirst = neededFirst;
}
