#pragma once

#include <QString>

class AppState;

// The back key and the information panel's toggle, which every shell shows
// over the viewer and the comparison (and the headers' toggle while
// browsing): what they do and say, the same in each theme.
namespace ShellCommands {

// Leaves a comparison first (it may lie over the viewer), then the viewer.
void goBack(AppState& state);

// "隐藏信息面板" while the panel shows, else "显示信息面板".
QString infoPanelToggleTitle(const AppState& state);
// The toggle's title as a tooltip, in a tooltip's capitals.
QString infoPanelToggleTip(const AppState& state);
// The toggle's help: its tooltip, or while editing (the toggle is then
// disabled) why the panel is gone.
QString infoPanelToggleHelp(const AppState& state);

} // namespace ShellCommands
