#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <chrono>

class AppState;

// Carries files and folders opened from outside (the command line, a second
// launch) to the state object. Batches that arrive before a state object is
// attached wait, and are replayed in order on attach. Main thread only.
class ExternalOpenRouter {
public:
    static ExternalOpenRouter& shared();

    // Absolute, cleaned paths of command-line arguments (paths or file URLs),
    // relative ones taken from `workingDirectory`; anything else is dropped,
    // and so is a path holding U+FFFD: that is how a name that is not valid
    // text arrives, and it could equal another file's name.
    static QStringList pathsFromArguments(const QStringList& arguments, const QString& workingDirectory);

    // A video opened alone shows at once in the viewer: its first frame,
    // longer side at most `side`, is read here, waiting at most `budget`
    // for it so the window's first paint can show it (else the viewer names
    // the file until the read ends). Nothing for other batches.
    static void readVideoAhead(const QStringList& paths, int side, std::chrono::milliseconds budget);

    // Logs the batch and hands it to the state object, or keeps it.
    void open(const QStringList& paths);
    // Called each time the main window shows the state object.
    void attach(AppState* state);

    const QList<QStringList>& pending() const { return m_pending; }

private:
    QPointer<AppState> m_appState;
    QList<QStringList> m_pending;
};
