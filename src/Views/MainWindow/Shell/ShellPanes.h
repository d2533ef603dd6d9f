#pragma once

#include "App/Shell/MenuCommands.h"
#include "App/Theme/ThemeKind.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class AppState;
class EditPrompts;
class EditSaveRunner;
class ExportLog;
class MainWindowLayout;
class QDialog;
class SettingsManager;
class ViewerImageLoader;
struct ShellPanes;

// What a pane factory gets: the state object, the layout object and the
// window the pane will live in; for a main-window pane also the settings
// store, the window's other panes and the themes that have a shell. The
// application's edit-save runner and viewer decoder outlive every pane
// (none in tests that make panes without the application).
struct PaneContext {
    AppState& state;
    MainWindowLayout& layout;
    QWidget* window = nullptr;
    SettingsManager* settings = nullptr;
    const ShellPanes* panes = nullptr;
    QSet<ThemeKind> builtThemes;
    EditSaveRunner* editSaves = nullptr;
    ViewerImageLoader* viewerImages = nullptr;
    // The edit modes' questions and the log of saved edits.
    EditPrompts* editPrompts = nullptr;
    ExportLog* exportLog = nullptr;
    // Quitting and starting again, and the tooltip of the work that forbids
    // it now (empty while it may); empty where the application offers none.
    std::function<void()> relaunch;
    std::function<QString()> relaunchRefusal;
};

// Where the main window's views come from. Each view area registers its
// factory here (LumvexApp's options); the content view calls each content
// factory once per window and moves the panes into a new shell on a theme
// switch, so selection, scroll position, zoom and playback survive.
//
// A factory left empty means the pane is absent: no placeholder is shown,
// the menu commands that need it are disabled, and a state flag asking for
// it (viewerImage, compareImages, a sheet flag, watermarkEditorRequest) is
// cleared on the next turn of the event loop.
struct ShellPanes {
    using PaneFactory = std::function<QWidget*(const PaneContext&)>;
    using SheetFactory = std::function<QDialog*(const PaneContext&)>;
    using WindowFactory = std::function<QWidget*(const PaneContext&, const QString& imagePath)>;

    PaneFactory header;      // navigation, address bar, search, command bar; shown while browsing
    PaneFactory sidebar;     // at the layout's sidebar width, left of the resize handle
    PaneFactory browser;     // grid, list or details
    PaneFactory infoPanel;   // right of the browser, 180…280 wide
    PaneFactory statusBar;   // bottom row, under a divider
    PaneFactory viewer;      // over the browser while viewerImage is set
    PaneFactory compare;     // over the viewer while compareImages is set
    // The viewer's crop, adjust and markup modes are built: markup and the
    // flips may open the viewer with an entry action (which it drops otherwise).
    bool editModes = false;

    // The view modes the browser pane draws; the others are offered greyed.
    struct ViewModes {
        bool grid = false;
        bool list = false;
        bool details = false;
    } viewModes;

    // Window-modal dialogs, made each time their flag turns true; closing
    // one clears its flag. The video sheet's run ends with a reload.
    SheetFactory batchSheet;          // isBatchSheetPresented
    SheetFactory videoCompressSheet;  // isVideoCompressSheetPresented

    // Windows of their own, kept by the window registry.
    WindowFactory watermarkEditor;                  // one per image path
    std::function<QWidget*(const PaneContext&)> settingsWindow;

    // Which menu commands have what they need.
    MenuCommands::Features features() const
    {
        MenuCommands::Features f;
        f.viewer = bool(viewer);
        f.markup = bool(viewer) && editModes;
        f.compare = bool(compare);
        f.batchSheet = bool(batchSheet);
        f.videoCompressSheet = bool(videoCompressSheet);
        f.watermarkEditor = bool(watermarkEditor);
        f.settingsWindow = bool(settingsWindow);
        return f;
    }
};

// The panes of one window, made once and moved between shells.
struct BuiltPanes {
    QPointer<QWidget> header;
    QPointer<QWidget> sidebar;
    QPointer<QWidget> browser;
    QPointer<QWidget> infoPanel;
    QPointer<QWidget> statusBar;
    QPointer<QWidget> viewer;
    QPointer<QWidget> compare;
};
