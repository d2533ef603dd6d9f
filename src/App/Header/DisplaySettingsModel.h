#pragma once

#include "App/State/AppState.h"
#include "App/SettingsManager.h"
#include "App/Theme/ThemeKind.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the display-settings popover shows: its rows with their enabling, and
// the choices of its pickers. The popover only lays these out.
namespace DisplaySettingsModel {

enum class Row {
    Heading,          // "显示设置"
    InfoPanelDefault, // toggle "默认显示信息面板"
    InfoPanelNote,
    IconSize,         // grid only: heading and slider
    FolderColor,      // heading and the radio choices
    Theme,            // heading and the pop-up
    Language,         // heading and the pop-up
    Relaunch,         // note and "立即重新打开", while the chosen language is not the launch language
    UpdateHeading,
    Version,          // "当前版本 …"
    CheckForUpdates,  // always disabled: the desktop's package manager updates Lumvex
    UpdateNote,
    Settings,         // "设置…"
};

struct RowState {
    Row row;
    bool enabled = true;
    bool operator==(const RowState&) const = default;
};

struct Inputs {
    AppState::ViewMode viewMode = AppState::ViewMode::Grid;
    SettingsManager::AppLanguage language = SettingsManager::AppLanguage::system; // as chosen in the popover
    SettingsManager::AppLanguage launchLanguage = SettingsManager::AppLanguage::system;
    bool blocksThemeSwitch = false; // a sheet is open or an image is being edited
    bool canRelaunch = false;       // the relaunch exists and no work in flight forbids it now
    bool hasSettingsWindow = false; // the settings window exists
};

QList<RowState> rows(const Inputs& inputs);

template <typename T>
struct Choice {
    T value;
    QString title;
    bool enabled = true;
    bool operator==(const Choice&) const = default;
};

QList<Choice<SettingsManager::FolderColorStyle>> folderColorChoices();
// The themes that have a shell, in picker order.
QList<Choice<ThemeKind>> themeChoices(const QSet<ThemeKind>& built);
// The theme the picker shows: the one the window shows, else the saved one
// when it has a shell, else Classic, which every window can show.
ThemeKind pickerTheme(std::optional<ThemeKind> shown, ThemeKind saved, const QSet<ThemeKind>& built);
QList<Choice<SettingsManager::AppLanguage>> languageChoices();

QString title(SettingsManager::AppLanguage language);

// The slider's range and the value it shows for a stored width: a width
// stored outside the range shows at the nearer end (nothing is written until
// the user moves it); a width that is no number shows the default.
inline constexpr double minimumIconSize = 90;
inline constexpr double maximumIconSize = 240;
double sliderValue(double storedWidth);

QString versionText(const QString& version);
QString updateNote();

} // namespace DisplaySettingsModel
