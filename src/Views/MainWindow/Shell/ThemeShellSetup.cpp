/*
 * Checks a pane context and turns it into what a themed shell's bars need. maker() wraps a shell's
 * factory so that it runs only after fits() has accepted the context.
 */
#include "Views/MainWindow/Shell/ThemeShellSetup.h"

#include "Views/MainWindow/Shell/MainWindow.h"

namespace {

CommandBarModel::Panes commandPanes(const ShellPanes& built)
{
    CommandBarModel::Panes panes;
    panes.infoPanel = bool(built.infoPanel);
    panes.grid = built.viewModes.grid;
    panes.list = built.viewModes.list;
    panes.details = built.viewModes.details;
    return panes;
}

} // namespace

bool ThemeShellSetup::fits(const PaneContext& context)
{
    return qobject_cast<MainWindow*>(context.window) && context.settings && context.panes;
}

ContentView::ShellMaker ThemeShellSetup::maker(ContentView::ShellMaker make)
{
    return [make = std::move(make)](const PaneContext& context, QWidget* parent) -> ThemeShell* {
        return fits(context) ? make(context, parent) : nullptr;
    };
}

// Dereferences the settings and the panes, hence the need for fits(). `window` must stay declared
// before `env`, whose initializer calls window->commands().
ThemeShellSetup::ThemeShellSetup(const PaneContext& context)
    : window(qobject_cast<MainWindow*>(context.window))
    , env{context.state,          *context.settings, window->commands(), context.builtThemes,
          context.panes->viewModes.grid, {},                &context.layout}
    , panes(commandPanes(*context.panes))
{
}
