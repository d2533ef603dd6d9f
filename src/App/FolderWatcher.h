#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Watches one folder for entries created, removed or renamed and for files
// written in place (once the writer closes them), through inotify; events
// are read on the main thread.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    // An inotify watch on one folder, closed when the last owner lets go.
    // The close itself happens on a background thread: the kernel waits
    // there for its watch list to settle, tens of milliseconds on a busy
    // machine, and the last owner is usually the main thread.
    struct Handle {
        Handle() = default;
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle();
        int fd = -1;
    };

    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Adds a watch on `folder`, on any thread: the path lookup can block for
    // minutes on a hung network mount, so the main thread never makes it.
    // Nothing when the folder cannot be watched.
    static std::shared_ptr<Handle> open(const QString& folder);

    // Stops any current watching and reads `handle` instead. `onChange` runs
    // on the main thread, in a later turn of the event loop, after each
    // reported change. A null handle leaves the watcher stopped.
    void adopt(std::shared_ptr<Handle> handle, std::function<void()> onChange);
    void stop();

    bool isWatching() const { return bool(m_handle); }
    // Whether a change may still be reported: events the kernel queued and
    // nobody has read, or a handler scheduled and not yet run.
    bool hasPendingChanges() const;

    // Runs on the closing thread just before each handle's descriptor is
    // closed; for tests.
    static void setClosingHook(std::function<void(int fd)> hook);

private:
    void readEvents();

    std::shared_ptr<Handle> m_handle;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onChange;
    int m_scheduledHandlers = 0;
};
