/*
 * Computes the popover's rows and picker choices from the arguments, the enum tables and the
 * localised texts, keeping nothing between calls. The caller gathers the state into Inputs and
 * asks again when it changes.
 */
#include "App/Header/DisplaySettingsModel.h"

#include "App/Settings/AppUpdater.h"
#include "App/Theme/LumvexTheme.h"
#include "Utilities/Localization.h"

#include <algorithm>
#include <cmath>

namespace DisplaySettingsModel {

// Append order is display order. Some rows are left out when they do not apply and others stay but
// are disabled: eleven are always present, the grid adds the icon size and a changed language adds
// the relaunch row, thirteen at most.
QList<RowState> rows(const Inputs& in)
{
    QList<RowState> out{{Row::Heading}, {Row::InfoPanelDefault}, {Row::InfoPanelNote}};
    if (in.viewMode == AppState::ViewMode::Grid)
        out.append({Row::IconSize});
    out.append({Row::FolderColor});
    out.append({Row::Theme, !in.blocksThemeSwitch});
    out.append({Row::Language});
    if (in.language != in.launchLanguage)
        out.append({Row::Relaunch, in.canRelaunch});
    out.append({Row::UpdateHeading});
    out.append({Row::Version});
    out.append({Row::CheckForUpdates, false});
    out.append({Row::UpdateNote});
    out.append({Row::Settings, in.hasSettingsWindow});
    return out;
}

QList<Choice<SettingsManager::FolderColorStyle>> folderColorChoices()
{
    QList<Choice<SettingsManager::FolderColorStyle>> out;
    for (auto style : EnumCases<SettingsManager::FolderColorStyle>::all)
        out.append({style, SettingsManager::title(style)});
    return out;
}

QList<Choice<ThemeKind>> themeChoices(const QSet<ThemeKind>& built)
{
    QList<Choice<ThemeKind>> out;
    // Walks the enum table rather than `built`, because a QSet has no fixed order.
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        if (built.contains(kind))
            out.append({kind, LumvexTheme::title(kind)});
    }
    return out;
}

ThemeKind pickerTheme(std::optional<ThemeKind> shown, ThemeKind saved, const QSet<ThemeKind>& built)
{
    // A shown theme is returned without consulting `built`; only the saved one is checked.
    if (shown)
        return *shown;
    return built.contains(saved) ? saved : ThemeKind::classic;
}

QList<Choice<SettingsManager::AppLanguage>> languageChoices()
{
    QList<Choice<SettingsManager::AppLanguage>> out;
    for (auto language : EnumCases<SettingsManager::AppLanguage>::all)
        out.append({language, title(language)});
    return out;
}

QString title(SettingsManager::AppLanguage language)
{
    // Each language names itself, untranslated.
    switch (language) {
    case SettingsManager::AppLanguage::system: return Localization::text("跟随系统");
    case SettingsManager::AppLanguage::zhHans: return QStringLiteral("简体中文");
    case SettingsManager::AppLanguage::zhHant: return QStringLiteral("繁體中文");
    case SettingsManager::AppLanguage::en: return QStringLiteral("English");
    }
    return {};
}

double sliderValue(double storedWidth)
{
    // Tested before the clamp, since NaN compares false with both bounds and would pass through.
    // Infinity also gives 120, while 60 gives 90 and 300 gives 240.
    if (!std::isfinite(storedWidth))
        return 120;
    return std::clamp(storedWidth, minimumIconSize, maximumIconSize);
}

QString versionText(const QString& version)
{
    return Localization::format("当前版本 %@", version);
}

QString updateNote()
{
    return AppUpdater::updateNote();
}

} // namespace DisplaySettingsModel
