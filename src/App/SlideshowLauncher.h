#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs the full-screen slideshow for the state object. The views implement it
// (window, screen, hidden panels and cursor); tests use a fake.
class SlideshowLauncher {
public:
    struct Request {
        QStringList paths;          // not empty
        int startIndex = 0;         // within `paths`
        double interval = 3;        // seconds per image
        QString hint;               // shown at the start, hidden after a moment
        // Called on the main thread when the slideshow ends, with the path shown last.
        std::function<void(const QString& lastShown)> onFinish;
    };

    virtual ~SlideshowLauncher() = default;

    // A slideshow is on screen; at most one runs at a time.
    virtual bool isRunning() const = 0;
    // Shows the slideshow on the main window's screen (else the primary, else
    // the first one). False, showing nothing, when there is no screen.
    virtual bool start(Request request) = 0;
    // Ends a running slideshow as the user would (its onFinish runs);
    // nothing when none runs.
    virtual void stop() = 0;
};
