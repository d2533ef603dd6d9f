#include "App/FolderWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent)
{
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::stop()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd); // also drops the watch
    m_fd = -1;
    m_watch = -1;
    m_onChange = nullptr;
}

void FolderWatcher::watch(const QString& folder, std::function<void()> onChange)
{
    stop();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    const int wd = inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask);
    if (wd < 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_watch = wd;
    m_onChange = std::move(onChange);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

void FolderWatcher::readEvents()
{
    alignas(struct inotify_event) char buffer[16 * 1024];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(p);
            if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                changed = true;
            p += sizeof(struct inotify_event) + event->len;
        }
    }
    if (!changed || !m_onChange)
        return;
    // Never run the handler inside the notifier's callback: it re-aims this
    // watcher.
    QTimer::singleShot(0, this, [handler = m_onChange] { handler(); });
}
