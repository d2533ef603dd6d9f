#include "App/Shell/ShellCommands.h"

#include "App/State/AppState.h"
#include "Utilities/Localization.h"

namespace ShellCommands {

void goBack(AppState& state)
{
    if (state.compareImages())
        state.setCompareImages(std::nullopt);
    else if (state.viewerImage())
        state.setViewerImage(std::nullopt);
}

QString infoPanelToggleTitle(const AppState& state)
{
    return state.isInfoPanelVisible() ? Localization::text("隐藏信息面板") : Localization::text("显示信息面板");
}

QString infoPanelToggleTip(const AppState& state)
{
    // In a tooltip's capitals beside the others ("New folder in this
    // folder"); the title keeps a button's.
    return state.isInfoPanelVisible() ? Localization::text("隐藏信息面板", "tooltip")
                                      : Localization::text("显示信息面板", "tooltip");
}

QString infoPanelToggleHelp(const AppState& state)
{
    return state.isEditingImage() ? Localization::text("编辑时信息面板自动收起") : infoPanelToggleTip(state);
}

} // namespace ShellCommands
