#pragma once

#include "App/DesktopServices.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>

// The desktop as the state object sees it in the running application: the
// folder dialog, the default applications (the freedesktop MIME associations,
// through GIO) and the file manager (org.freedesktop.FileManager1).
class WidgetDesktopServices : public DesktopServices {
public:
    // Opens an address (a file, or a folder when the file manager cannot
    // show the items) with the default application for its type; false when
    // none took it. Runs on a worker thread (the first default-application
    // lookup reads every desktop file).
    using Opener = std::function<bool(const QUrl& address)>;

    // How long a launch whose thread does no work (no CPU time, no bytes)
    // is waited for before the next one starts: a share that stopped
    // answering holds GIO's look at the file for good, while a slow lookup
    // works all along and is waited for to its end.
    static constexpr std::chrono::milliseconds kLaunchBudget{3000};

    explicit WidgetDesktopServices(QWidget* window = nullptr);
    // Tests: another bus and a recorded fallback.
    WidgetDesktopServices(QWidget* window, const QDBusConnection& bus, Opener opener,
                          std::chrono::milliseconds launchBudget = kLaunchBudget);

    std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder) override;
    void openInDefaultApplication(const QString& path, const std::function<void()>& whenNothingOpened) override;
    // Returns at once; when the file manager cannot be asked or refuses, the
    // folders that hold the items are opened instead, and when nothing opens
    // them either, `whenNothingOpened` runs.
    void revealInFileManager(const QStringList& paths) override;
    void revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened) override;
    void beep() override;
    // No file manager's answer awaited and no file or folder being opened:
    // after it, an open or a reveal has done all it will.
    bool isIdle() const;

private:
    QPointer<QWidget> m_window;
    QDBusConnection m_bus;
    Opener m_open;
    std::chrono::milliseconds m_launchBudget;
    QObject m_replies; // parent of the pending calls' watchers
};
