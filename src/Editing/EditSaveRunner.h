#pragma once

#include "Editing/EditSaveResult.h"
#include "Utilities/Cancellation.h"

#include <QObject>
#include <QThreadPool>

#include <functional>

// Runs edit saves off the main thread for the whole process, two at a time.
// A completion arrives on the runner's thread even when the window that
// asked has closed meanwhile, so undo, status and reloads still happen.
// Quitting cancels decodes and encodes and waits; a save whose original has
// already left finishes first. Ctrl+Q and closing the window ask before
// that while one is busy.
class EditSaveRunner : public QObject {
    Q_OBJECT
public:
    using Save = std::function<EditSaveResult(const CancellationToken&)>;
    using Done = std::function<void(const EditSaveResult&)>;

    explicit EditSaveRunner(QObject* parent = nullptr);
    ~EditSaveRunner() override;

    // From the interface thread, as isBusy.
    void run(Save save, Done done);

    // Whether a save asked for has yet to hand over its completion: a quit
    // now would cancel it.
    bool isBusy() const { return m_busy > 0; }

    // Cancels what runs and waits for it; saves asked for later get a
    // cancelled token and stop at their first check.
    void shutdown();

private:
    QThreadPool m_pool;
    CancellationToken m_token;
    int m_busy = 0;
};
