#include "Platform/DisplayAnswer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket that takes connections, as a compositor's does.
class ListeningSocket {
public:
    explicit ListeningSocket(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
               && ::listen(m_fd, 4) == 0;
    }
    ~ListeningSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// Sets the display variables for one case and puts them back after it.
class DisplayVariables {
public:
    DisplayVariables(const QByteArray& x, const QByteArray& wayland, const QByteArray& runtime)
    {
        for (const char* name : kNames)
            m_saved.append(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        set("DISPLAY", x);
        set("WAYLAND_DISPLAY", wayland);
        set("XDG_RUNTIME_DIR", runtime);
    }
    ~DisplayVariables()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_saved[i])
                qputenv(kNames[i], *m_saved[i]);
            else
                qunsetenv(kNames[i]);
        }
    }

private:
    static void set(const char* name, const QByteArray& value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    QList<std::optional<QByteArray>> m_saved;
};

} // namespace

// A Wayland display answers when its socket takes a connection, named by a
// path or inside the runtime folder; a name with nothing behind it is silent.
TEST(DisplayAnswer, AWaylandDisplayAnswersWhenItsSocketTakesAConnection)
{
    QTemporaryDir runtime;
    const QByteArray folder = runtime.path().toLocal8Bit();
    ListeningSocket compositor(folder + "/wayland-7");
    ASSERT_TRUE(compositor.ok());
    using A = DisplayAnswer::Answer;
    EXPECT_EQ(DisplayAnswer::wayland("wayland-7", folder), A::answers);
    EXPECT_EQ(DisplayAnswer::wayland(folder + "/wayland-7", QByteArray()), A::answers);
    EXPECT_EQ(DisplayAnswer::wayland("wayland-8", folder), A::silent);
    EXPECT_EQ(DisplayAnswer::wayland("wayland-7", QByteArray()), A::silent);
    // A file that is no socket takes no connection either.
    EXPECT_EQ(DisplayAnswer::wayland(folder.left(folder.lastIndexOf('/')), QByteArray()), A::silent);
}

// The display named is reported silent only where the platform asked for
// opens windows on a display and no named display answers; an answering
// one, or another platform, leaves the toolkit's own words.
TEST(DisplayAnswer, OnlyANamedDisplayThatDoesNotAnswerIsReported)
{
    QTemporaryDir runtime;
    const QByteArray folder = runtime.path().toLocal8Bit();
    ListeningSocket compositor(folder + "/wayland-7");
    ASSERT_TRUE(compositor.ok());
    const struct {
        const char* name;
        QByteArray platform;
        QByteArray wayland;
        std::optional<QByteArray> silent;
    } cases[] = {
        {"the default platform, nothing behind the name", "", "wayland-9", QByteArray("wayland-9")},
        {"Wayland asked with an option", "wayland-egl:nomouse", "wayland-9", QByteArray("wayland-9")},
        {"a list of platforms", "wayland;xcb", "wayland-9", QByteArray("wayland-9")},
        {"the compositor answers", "wayland", "wayland-7", std::nullopt},
        {"a platform without a display", "offscreen", "wayland-9", std::nullopt},
        {"a platform that does not exist", "nonexistent", "wayland-9", std::nullopt},
        {"nothing named", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayVariables environment(QByteArray(), c.wayland, folder);
        EXPECT_EQ(DisplayAnswer::silentDisplay(c.platform), c.silent);
    }
}
