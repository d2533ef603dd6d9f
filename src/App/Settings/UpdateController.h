#pragma once

#include <functional>

// An outside update framework's controller, as the updater drives it: it
// checks, downloads and installs on its own; the application reads and sets
// its two options, asks for a check, and follows whether a check can start.
class UpdateController {
public:
    virtual ~UpdateController() = default;

    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool enabled) = 0;
    virtual void checkForUpdates() = 0;
    // Called with the current value at once and on every change, on any thread.
    virtual void observeCanCheck(std::function<void(bool)> observer) = 0;
};
