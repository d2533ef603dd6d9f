#include "Platform/MpvLibrary.h"

#include <QMutex>

#include <dlfcn.h>

#include <map>
#include <memory>

namespace {

QMutex s_mutex;

std::map<QByteArray, std::unique_ptr<const MpvLibrary>>& opened()
{
    static std::map<QByteArray, std::unique_ptr<const MpvLibrary>> libraries;
    return libraries;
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

    const auto fail = [&](const QString& reason) -> const MpvLibrary* {
        if (error)
            *error = reason;
        return nullptr;
    };
    // Local: mpv's symbols stay out of the lookups of everything else.
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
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
    resolve(handle, "mpv_get_property", l.get_property, &missing);
    resolve(handle, "mpv_get_property_string", l.get_property_string, &missing);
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
