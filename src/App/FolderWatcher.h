#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Watches one folder for entries created, removed or renamed (not for changes
// inside existing files), through inotify on the main thread.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Stops any current watching and watches `folder` instead. `onChange`
    // runs on the main thread, in a later turn of the event loop, after each
    // reported change. A folder that cannot be watched stays unwatched.
    void watch(const QString& folder, std::function<void()> onChange);
    void stop();

    bool isWatching() const { return m_watch >= 0; }

private:
    void readEvents();

    int m_fd = -1;
    int m_watch = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onChange;
};
