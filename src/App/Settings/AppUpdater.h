#pragma once

#include <QObject>
#include <QString>

// Updates come from the desktop's package manager (or a new build), never
// from Lumvex itself: the updater is inert. Its options read false, writing
// them announces a change and keeps nothing, and a check does nothing. It
// makes no network request.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static AppUpdater& shared();

    bool isAvailable() const { return false; }
    bool canCheckForUpdates() const { return false; }
    bool automaticallyChecksForUpdates() const { return false; }
    bool automaticallyDownloadsUpdates() const { return false; }
    void setAutomaticallyChecksForUpdates(bool enabled);
    void setAutomaticallyDownloadsUpdates(bool enabled);
    void checkForUpdates() {}

    // Why the update controls are off, for the settings window and the
    // display-settings panel.
    static QString updateNote();

Q_SIGNALS:
    void changed();
};
