#include "Platform/MpvLibrary.h"

#include "MpvLibraryConfig.h"
#include "Platform/LibraryLoadPlan.h"
#include "Utilities/LogText.h"

#include <QFile>
#include <QMutex>

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <memory>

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
    // What the loader would open is read first, file by file, without
    // waiting on any (a FIFO in LD_LIBRARY_PATH would hold the loader, and
    // its lock, for ever) and without calling the loader: a damaged file
    // (cut short, it faults the process as the loader maps it) stops the
    // opening with its name.
    QString undecided;
    const LoaderView view = LoaderView::current(&undecided);
    LibraryLoadPlan plan;
    if (undecided.isEmpty())
        plan = LibraryLoadPlan::make(name, view);
    else
        plan.reason = undecided;
    if (plan.outcome == LibraryLoadPlan::Outcome::Refused)
        return fail(plan.reason);
    if (plan.outcome == LibraryLoadPlan::Outcome::LeftToLoader && !plan.reason.isEmpty())
        qInfo("Lumvex: %s opens in one dlopen: %s", name.constData(), qUtf8Printable(plan.reason));
    // Each file is opened by the path it was read at, unless it has
    // changed since (the loader then never searches, so never meets a file
    // that was not read); what is left is a file swapped in the moment
    // between that look and the loader's open.
    const auto changed = [](const LibraryLoadPlan::Step& step) {
        return ElfLibraryFile::identityOf(step.path) != step.identity;
    };
    const auto changedReason = [](const LibraryLoadPlan::Step& step) {
        return QStringLiteral("%1 changed while it was being opened").arg(QFile::decodeName(step.path));
    };
    // Local: mpv's symbols stay out of the lookups of everything else.
    // Lazy: the loader's lock is held for the shortest time (functions bind
    // when first called). What the library needs is opened first, one
    // library per dlopen, deepest first: the loader's lock, which every new
    // thread of the process takes (the interface thread's too), is then
    // held for one library at a time, not for the whole tree. The
    // dependencies are kept open for the process, as the library will be.
    const bool planned = plan.outcome == LibraryLoadPlan::Outcome::Ready;
    if (planned && s_neededFirst) {
        for (const LibraryLoadPlan::Step& step : std::as_const(plan.steps)) {
            if (changed(step))
                return fail(changedReason(step));
            if (beforeOpenHook())
                beforeOpenHook()(step.path);
            dlopen(step.path.constData(), RTLD_LAZY | RTLD_LOCAL);
        }
    }
    if (planned && plan.library.identity.inode != 0 && changed(plan.library))
        return fail(changedReason(plan.library));
    if (beforeOpenHook())
        beforeOpenHook()(name);
    void* handle = dlopen(planned ? plan.library.path.constData() : name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        // Logged: English whatever the desktop's language.
        const QString reason = LogText::loaderError();
        return fail(reason.isEmpty() ? QString::fromLocal8Bit(name) : reason);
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
