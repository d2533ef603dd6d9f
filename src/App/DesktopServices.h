#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the state object asks of the desktop. The views implement it; tests
// use a scripted fake.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // An open panel for one folder, showing `startFolder` first (empty: the
    // home folder); nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder) = 0;
    // Hands the file to the application the desktop has for its type and
    // returns at once; `whenNothingOpened` runs on the main thread when no
    // application took it, so the window can say so.
    virtual void openInDefaultApplication(const QString& path, const std::function<void()>& whenNothingOpened) = 0;
    virtual void revealInFileManager(const QStringList& paths) = 0;
    // The same; `whenNothingOpened` runs on the main thread when neither a
    // file manager nor a folder handler answered, so the window can say so.
    virtual void revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened)
    {
        Q_UNUSED(whenNothingOpened);
        revealInFileManager(paths);
    }
    virtual void beep() = 0;
};
