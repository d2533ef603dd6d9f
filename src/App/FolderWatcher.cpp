/*
 * Reports changes in one folder by reading inotify events from a non-blocking descriptor. An
 * opened handle is adopted, a socket notifier then triggers the reading, and each round of reading
 * that found a change schedules one callback through a zero timer, however many events it held.
 * When the last owner drops a handle, its descriptor goes to a single background thread that
 * closes descriptors in order of arrival.
 */
#include "App/FolderWatcher.h"

#include "Platform/PosixFile.h"

#include <QSocketNotifier>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Closes inotify descriptors one after another on a thread of its own, which
// lives as long as the process.
class Closer {
public:
    void close(int fd)
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(fd);
        // The thread starts with the first descriptor, under the mutex, so two callers cannot
        // start two threads.
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_wake.notify_one();
    }

    void setHook(std::function<void(int)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_pending.empty(); });
            const int fd = m_pending.front();
            m_pending.pop_front();
            // Copied under the lock and run without it, as is the close, so callers queuing a
            // descriptor never wait for a slow one.
            const std::function<void(int)> hook = m_hook;
            lock.unlock();
            if (hook)
                hook(fd);
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_pending;
    std::function<void(int)> m_hook;
    bool m_started = false;
};

Closer& closer()
{
    static Closer* instance = new Closer; // never destroyed: its thread may still run at exit
    return *instance;
}

} // namespace

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent)
{
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

FolderWatcher::Handle::~Handle()
{
    if (fd >= 0)
        closer().close(fd); // also drops the watch
}

void FolderWatcher::setClosingHook(std::function<void(int fd)> hook)
{
    closer().setHook(std::move(hook));
}

std::shared_ptr<FolderWatcher::Handle> FolderWatcher::open(const QString& folder)
{
    auto handle = std::make_shared<Handle>();
    handle->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (handle->fd < 0)
        return nullptr;
    PosixFile::probe(folder);
    // A file written in place (a copy over it, an editor's save) changes no
    // name: its closing after the write says so.
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;
    // When this fails, the local handle is the only owner, and its destructor queues the
    // descriptor for closing.
    if (inotify_add_watch(handle->fd, PosixFile::encoded(folder).constData(), mask) < 0)
        return nullptr;
    return handle;
}

void FolderWatcher::stop()
{
    // The notifier goes first: it must not go on polling a descriptor that releasing the handle
    // may close.
    m_notifier.reset();
    m_handle.reset();
    m_onChange = nullptr;
}

void FolderWatcher::adopt(std::shared_ptr<Handle> handle, std::function<void()> onChange)
{
    stop();
    if (!handle)
        return;
    m_handle = std::move(handle);
    m_onChange = std::move(onChange);
    m_notifier = std::make_unique<QSocketNotifier>(m_handle->fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

void FolderWatcher::readEvents()
{
    alignas(struct inotify_event) char buffer[16 * 1024];
    bool changed = false;
    // Reads until the queue is empty, when the non-blocking read returns -1 and ends the loop.
    for (;;) {
        const ssize_t n = ::read(m_handle->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(p);
            if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE))
                changed = true;
            // Records vary in length: a 16-byte header with a 16-byte name field puts the next
            // record 32 bytes on.
            p += sizeof(struct inotify_event) + event->len;
        }
    }
    if (!changed || !m_onChange)
        return;
    // Never run the handler inside the notifier's callback: it re-aims this
    // watcher.
    ++m_scheduledHandlers;
    // The lambda holds its own copy of the handler, which therefore survives a stop or adopt
    // before or during the call. With this object as context, destroying the watcher cancels the
    // call. The count drops first, so a handler asking for pending changes does not count itself.
    QTimer::singleShot(0, this, [this, handler = m_onChange] {
        --m_scheduledHandlers;
        handler();
    });
}

bool FolderWatcher::hasPendingChanges() const
{
    if (m_scheduledHandlers > 0)
        return true;
    int queued = 0;
    // FIONREAD gives the number of unread bytes without consuming them, so the events still reach
    // readEvents.
    return m_handle && ::ioctl(m_handle->fd, FIONREAD, &queued) == 0 && queued > 0;
}
