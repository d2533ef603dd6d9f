#pragma once

#include "App/Header/CommandBarModel.h"
#include "Views/MainWindow/Header/DisplaySettingsPopover.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

class MainWindow;

// What a themed shell builds its bars from: the main window, the display
// settings' environment and the command bar's panes of a pane context.
struct ThemeShellSetup {
    // Whether `context` holds what a themed shell needs: a main window,
    // a settings store and the built panes.
    static bool fits(const PaneContext& context);

    // `context` must fit.
    explicit ThemeShellSetup(const PaneContext& context);

    MainWindow* window;
    DisplaySettingsPopover::Environment env;
    CommandBarModel::Panes panes;
};
