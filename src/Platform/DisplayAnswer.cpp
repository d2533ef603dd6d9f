/*
 * Tries the displays named in the environment with real connections, closed again at once, to find
 * one that is named but dead. silentDisplay() first rules out platforms other than X and Wayland,
 * then combines x11() and wayland(). It names a display only when both results are silent, so a
 * single unknown is enough to say nothing.
 */
#include "Platform/DisplayAnswer.h"

#include <QList>

#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace DisplayAnswer {

Answer x11(const QByteArray& name)
{
    if (name.isEmpty())
        return Answer::unknown;
    // Only a library already in the process: loading one here would be
    // a second, untried way to the display.
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return Answer::unknown;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    Answer answer = Answer::unknown;
    if (connect && hasError && disconnect) {
        void* connection = connect(name.constData(), nullptr);
        answer = hasError(connection) ? Answer::silent : Answer::answers;
        // A failed connection is an object too, freed the same way.
        disconnect(connection);
    }
    // RTLD_NOLOAD still adds a reference when it finds the library; this gives it back.
    dlclose(library);
    return answer;
}

Answer wayland(const QByteArray& name, const QByteArray& runtimeDirectory)
{
    if (name.isEmpty())
        return Answer::unknown;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        if (runtimeDirectory.isEmpty())
            return Answer::silent;
        path = runtimeDirectory + '/' + name;
    }
    sockaddr_un address{};
    // An equal length is refused too, keeping a byte for the NUL that the zeroed address supplies:
    // with 108 bytes on Linux, 107 fit.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return Answer::unknown;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::unknown;
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken ? Answer::answers : Answer::silent;
}

std::optional<QByteArray> silentDisplay(const QByteArray& platform)
{
    // "xcb", "wayland;xcb", "wayland-egl:option": each asked platform's name.
    for (const QByteArray& asked : platform.split(';')) {
        // "wayland-egl:option" gives wayland-egl and passes; "offscreen" ends the search. An empty
        // value splits into one empty name, which is skipped.
        const QByteArray name = asked.split(':').first().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return std::nullopt;
    }
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray w = qgetenv("WAYLAND_DISPLAY");
    if (x.isEmpty() && w.isEmpty())
        return std::nullopt;
    // An unset display counts as silent, so that the other alone decides.
    const Answer xAnswer = x.isEmpty() ? Answer::silent : x11(x);
    const Answer wAnswer = w.isEmpty() ? Answer::silent : wayland(w, qgetenv("XDG_RUNTIME_DIR"));
    if (xAnswer != Answer::silent || wAnswer != Answer::silent)
        return std::nullopt;
    // With both set and silent, the X one is named.
    return x.isEmpty() ? w : x;
}

} // namespace DisplayAnswer
