#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

class MainWindow;

// What a themed shell builds its bars from: the main window, the display
// settings' environment and the command bar's panes of a pane context.
struct ThemeShellSetup {
    // Whether `context` holds what a themed shell needs: a main window,
    // a settings store and the built panes.
    static bool fits(const PaneContext& context);
    // What the content view registers for a themed shell: `make` runs only
    // for a context that fits; for any other it gives null and the content
    // view shows Classic.
    static ContentView::ShellMaker maker(ContentView::ShellMaker make);

    // `context` must fit.
    explicit ThemeShellSetup(const PaneContext& context);

    MainWindow* window;
    DisplaySettingsPopover::Environment env;
    CommandBarModel::Panes panes;
};
