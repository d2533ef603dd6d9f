#include "App/FolderWatcher.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sys/ioctl.h>
#include <unistd.h>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

// Bytes the kernel has queued on an inotify descriptor and nobody has read.
int queuedBytes(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Lets the watcher take in what the kernel queued on `fd` and run the
// handlers that scheduled. inotify queues an event before the call that
// causes it returns, so afterwards nothing done before can still arrive.
void deliverQueued(int fd)
{
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return queuedBytes(fd) == 0;
    }));
    QCoreApplication::sendPostedEvents(); // the handler runs in a later turn
    QCoreApplication::processEvents();
}

} // namespace

TEST(FolderWatcher, ReportsEntriesComingAndGoingInTheAdoptedFolderOnly)
{
    QTemporaryDir root;
    const QString watched = root.filePath(QStringLiteral("watched"));
    const QString other = root.filePath(QStringLiteral("other"));
    QDir().mkpath(watched);
    QDir().mkpath(other);
    writeFile(watched + QStringLiteral("/old.jpg"));
    writeFile(other + QStringLiteral("/o.jpg"));

    FolderWatcher watcher;
    int changes = 0;
    const std::shared_ptr<FolderWatcher::Handle> first = FolderWatcher::open(watched);
    ASSERT_TRUE(first);
    watcher.adopt(first, [&] { ++changes; });
    ASSERT_TRUE(watcher.isWatching());

    const struct {
        const char* what;
        std::function<void()> act;
        bool reported;
    } cases[] = {
        {"created", [&] { writeFile(watched + QStringLiteral("/new.jpg")); }, true},
        {"renamed", [&] { QFile::rename(watched + QStringLiteral("/new.jpg"), watched + QStringLiteral("/b.jpg")); }, true},
        {"removed", [&] { QFile::remove(watched + QStringLiteral("/b.jpg")); }, true},
        {"moved in", [&] { QFile::rename(other + QStringLiteral("/o.jpg"), watched + QStringLiteral("/o.jpg")); }, true},
        {"read", [&] {
             QFile file(watched + QStringLiteral("/old.jpg"));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             file.readAll();
         }, false},
        {"contents rewritten in place", [&] {
             QFile file(watched + QStringLiteral("/old.jpg"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         }, true},
        {"another folder", [&] { writeFile(other + QStringLiteral("/x.jpg")); }, false},
    };
    for (const auto& c : cases) {
        changes = 0;
        c.act();
        deliverQueued(first->fd);
        EXPECT_EQ(changes > 0, c.reported) << c.what;
    }

    // Another handle replaces the first; a folder that cannot be watched
    // leaves nothing watched. The test still holds each handle let go, so
    // what happens in its folder stays queued there, unread.
    const std::shared_ptr<FolderWatcher::Handle> second = FolderWatcher::open(other);
    ASSERT_TRUE(second);
    watcher.adopt(second, [&] { ++changes; });
    changes = 0;
    writeFile(watched + QStringLiteral("/late.jpg"));
    ASSERT_GT(queuedBytes(first->fd), 0);
    deliverQueued(second->fd);
    EXPECT_GT(queuedBytes(first->fd), 0) << "the first handle is no longer read";
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(FolderWatcher::open(root.filePath(QStringLiteral("missing"))));
    watcher.adopt(nullptr, [&] { ++changes; });
    EXPECT_FALSE(watcher.isWatching());
    writeFile(other + QStringLiteral("/late.jpg"));
    ASSERT_GT(queuedBytes(second->fd), 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(queuedBytes(second->fd), 0) << "nothing reads the second handle";
    EXPECT_EQ(changes, 0);
}

namespace {

// What descriptor `fd` of this process is open on; empty when it is closed.
std::string openedAs(int fd)
{
    char target[256] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

} // namespace

TEST(FolderWatcher, LettingGoNeverWaitsForTheCloseAndTheCloseStillHappens)
{
    // Closing an inotify descriptor waits in the kernel for its watch list to
    // settle; here it is held up until released.
    QTemporaryDir root;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::optional<std::thread::id> closingThread;
    FolderWatcher::setClosingHook([&](int) {
        std::unique_lock lock(mutex);
        closingThread = std::this_thread::get_id();
        released.wait_for(lock, 10s, [&] { return release; });
    });

    const struct {
        const char* what;
        std::function<void(FolderWatcher&)> letGo;
    } cases[] = {
        {"stopped", [](FolderWatcher& w) { w.stop(); }},
        {"replaced", [&](FolderWatcher& w) { w.adopt(FolderWatcher::open(root.path()), [] {}); }},
    };
    for (const auto& c : cases) {
        auto watcher = std::make_unique<FolderWatcher>();
        std::shared_ptr<FolderWatcher::Handle> handle = FolderWatcher::open(root.path());
        ASSERT_TRUE(handle) << c.what;
        const int fd = handle->fd;
        watcher->adopt(std::move(handle), [] {});
        {
            std::lock_guard lock(mutex);
            release = false;
            closingThread.reset();
        }
        c.letGo(*watcher);
        // Back here while the close is still held up.
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            return closingThread.has_value();
        })) << c.what;
        EXPECT_NE(closingThread, std::this_thread::get_id()) << c.what;
        EXPECT_EQ(openedAs(fd), "anon_inode:inotify") << c.what;
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        EXPECT_TRUE(waitUntil([&] { return openedAs(fd) != "anon_inode:inotify"; })) << c.what;
        watcher.reset();
    }
    FolderWatcher::setClosingHook(nullptr);
}
