#pragma once

#include "App/Theme/ThemeKind.h"
#include "App/WindowRegistry.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AlertPresenter;
class AppPrompts;
class AppState;
class DatabaseManager;
class DiagnosticsCommands;
class DesktopServices;
class EditPrompts;
class EditSaveRunner;
class ExportLog;
class MainWindow;
class MainWindowLayout;
class Pasteboard;
class QSettings;
class SettingsManager;
class SingleInstance;
class SlideshowController;
class SlideshowLauncher;
class TextFieldKeyGuard;
class FormWheelGuard;
class UndoManager;
class ViewerImageLoader;

// The application: owns the state object, the window layout, the one undo
// manager, the registry of windows, the edit-save runner and the viewer's
// decoder; starts in order and quits in order. Quitting (Ctrl+Q, closing the
// main window, SIGTERM, SIGINT, SIGHUP) lets a batch run finish the pictures
// under way, answers an open question as cancel, closes the windows, stops
// and joins the saves and decodes, then the state's work, and only then lets
// the libraries shut down.
class LumvexApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        QStringList paths;                     // files and folders to open (absolute)
        // Each absent one is the user's: the settings file, the settings
        // store, the library database, the shared window layout.
        QSettings* defaults = nullptr;
        SettingsManager* settings = nullptr;
        DatabaseManager* database = nullptr;
        MainWindowLayout* layout = nullptr;
        // Tests hand in fakes; absent: the desktop's dialogs and clipboard.
        DesktopServices* desktop = nullptr;
        AppPrompts* prompts = nullptr;
        EditPrompts* editPrompts = nullptr;
        Pasteboard* pasteboard = nullptr;
        SlideshowLauncher* slideshowLauncher = nullptr;
        ShellPanes panes;
        std::map<ThemeKind, ContentView::ShellMaker> shells;
        std::optional<QString> picturesFolder;
        bool restoreLastFolder = true;
        bool handleSignals = false;            // answer the quit signals; a stuck quit ends the process
        QString instanceName;                  // the single-instance socket; empty: none
        std::function<void()> beep;
        // The executable a relaunch starts again (the start-time
        // /proc/self/exe); empty: no relaunch is offered.
        QString executable;
        // Where problems are reported; unset: the build's own (either may be empty).
        std::optional<QString> feedbackAddress;
        std::optional<QString> homePage;
    };

    explicit LumvexApp(Options options, QObject* parent = nullptr);
    ~LumvexApp() override;

    // The running process: single instance, libraries, settings, appearance
    // and font, then the main window; runs the event loop and returns the
    // exit status after the orderly quit. `files` are the command line's
    // files and folders, its options already taken out.
    static int run(const QStringList& files);
    // The panes of the Classic window: header, sidebar, browser, information
    // panel, status bar and viewer.
    static ShellPanes classicPanes();
    // The themes with a shell of their own (the others show Classic).
    static std::map<ThemeKind, ContentView::ShellMaker> themeShells();

    // Listens for later launches; false when a running Lumvex took the paths.
    bool claimInstance();
    // Makes (once) and shows the main window, which makes the state object.
    MainWindow* showMainWindow();
    // Ctrl+Q and closing the main window: while files are being changed (a
    // batch run, a copy or move) asks first whether to stop after the item
    // under way and quit; while an edit is being saved, whether to cancel it
    // and quit.
    void requestQuit();
    // Quits without asking (a signal, a relaunch): a batch run stops after
    // the images under way, which are waited for as its sheet shows.
    void quit(int exitCode = 0);
    // Quits in order so that main() starts the executable again (a new
    // interface language): refused with a beep while work would be cut off
    // or the executable is gone; the stored language is read back first.
    void relaunch();
    // Why a relaunch must wait now (the buttons' tooltip), empty while it may.
    QString relaunchRefusal() const;
    // run() ended in a relaunch: main() replaces the process.
    static bool relaunchRequested();
    bool isQuitting() const { return m_quitRequested; }
    bool hasQuit() const { return m_quitDone; }

    AppState* state() const { return m_state.get(); }
    MainWindowLayout& layout() const { return *m_layout; }
    UndoManager& undoManager() const { return *m_undo; }
    EditSaveRunner& editSaves() const { return *m_editSaves; }
    ExportLog& exportLog() const { return *m_exportLog; }
    EditPrompts& editPrompts();
    ViewerImageLoader& viewerImages() const { return *m_viewerImages; }
    SlideshowLauncher* slideshow() const { return m_slideshow; }
    WindowRegistry& windows() { return m_windows; }
    MainWindow* mainWindow() const;
    const Options& options() const { return m_options; }

Q_SIGNALS:
    void quitFinished(int exitCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Quits as quit() does, but closes the windows in a later turn.
    void quitLater(int exitCode);
    // Whether a quit now would stop work that changes files.
    bool isChangingFiles() const;
    // Asks every batch run to stop after the images under way; true while
    // one still runs.
    bool stopBatchRuns();
    AppState& ensureState();
    // Stops and joins what the panes started on the application's workers.
    void stopPaneWork();
    void openPaths(const QStringList& paths);
    void showStartupNotices();
    QWidget* openWatermarkEditor(const QString& imagePath);
    QWidget* openSettingsWindow();
    QSet<ThemeKind> builtThemes() const;
    void showAbout();

    Options m_options;
    std::unique_ptr<QSettings> m_ownDefaults;
    QSettings* m_defaults = nullptr;
    SettingsManager* m_settings = nullptr;
    DatabaseManager* m_database = nullptr;
    MainWindowLayout* m_layout = nullptr;
    UndoManager* m_undo = nullptr;
    std::unique_ptr<DesktopServices> m_ownDesktop;
    std::unique_ptr<AlertPresenter> m_ownPrompts;
    Pasteboard* m_pasteboard = nullptr;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditSaveRunner> m_editSaves;
    std::unique_ptr<ExportLog> m_exportLog;
    std::unique_ptr<ViewerImageLoader> m_viewerImages;
    WindowRegistry m_windows;
    // The desktop's slideshow unless the options bring one; goes before the
    // windows it reactivates.
    std::unique_ptr<SlideshowController> m_ownSlideshow;
    SlideshowLauncher* m_slideshow = nullptr;
    std::unique_ptr<SingleInstance> m_instance;
    TextFieldKeyGuard* m_keyGuard = nullptr;
    FormWheelGuard* m_wheelGuard = nullptr;
    std::unique_ptr<DiagnosticsCommands> m_diagnostics;
    bool m_askingToQuit = false;
    bool m_closeLater = false;
    bool m_quitRequested = false;
    bool m_quitDone = false;
    bool m_noticesShown = false;
};
