#pragma once

#include "App/DesktopServices.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

// The desktop as the state object sees it in the running application: the
// folder dialog, the default applications (freedesktop MIME associations via
// QDesktopServices) and the file manager (org.freedesktop.FileManager1).
class WidgetDesktopServices : public DesktopServices {
public:
    // Opens a folder in the file manager when it cannot show the items;
    // false when nothing could open it. Runs on a worker thread (the first
    // default-application lookup reads every desktop file).
    using FolderOpener = std::function<bool(const QUrl& folder)>;

    explicit WidgetDesktopServices(QWidget* window = nullptr);
    // Tests: another bus and a recorded fallback.
    WidgetDesktopServices(QWidget* window, const QDBusConnection& bus, FolderOpener opener);

    std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder) override;
    bool openInDefaultApplication(const QString& path) override;
    // Returns at once; when the file manager cannot be asked or refuses, the
    // folders that hold the items are opened instead, and when nothing opens
    // them either, `whenNothingOpened` runs.
    void revealInFileManager(const QStringList& paths) override;
    void revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened) override;
    void beep() override;
    // No file manager's answer awaited and no folder being opened: after it,
    // a reveal has done all it will.
    bool isIdle() const;

private:
    QPointer<QWidget> m_window;
    QDBusConnection m_bus;
    FolderOpener m_openFolder;
    QObject m_replies; // parent of the pending calls' watchers
};
