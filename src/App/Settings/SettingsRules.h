#pragma once

#include "App/SettingsManager.h"
#include "App/Theme/ThemeKind.h"

#include <QLocale>
#include <QString>

#include <optional>

// What the settings window shows and allows: typed numbers, its conditional
// rows, the version text and when the application may relaunch itself.
namespace SettingsRules {

inline constexpr int kThresholdMinimum = 1;
inline constexpr int kThresholdMaximum = 10000;
inline constexpr int kThresholdStep = 10;
inline constexpr int kThresholdDefault = 50;
inline constexpr int kIntervalMinimum = 1;
inline constexpr int kIntervalMaximum = 60;

// A typed count, clamped to minimum…maximum; nothing when the text is no
// whole number (the field then shows the stored value again). Group
// separators of `locale` are allowed; any number of digits clamps.
std::optional<int> parseCount(const QString& text, const QLocale& locale, int minimum, int maximum);

// "0.1.0（41）": the version, then the build in full-width parentheses;
// the version alone without a build number.
QString appVersion(const QString& version, const QString& build);
QString appVersion();

// The row under the theme picker.
enum class ThemeRow { none, editingNote, reopen };
ThemeRow themeRow(bool isEditingImage, std::optional<ThemeKind> shown, ThemeKind stored);
bool themePickerEnabled(bool isEditingImage);
// "立即重新打开窗口": its tooltip while a sheet or an edit blocks it, else empty.
QString reopenToolTip(bool blocksThemeSwitch);

bool showsRelaunchRow(SettingsManager::AppLanguage chosen, SettingsManager::AppLanguage launch);
bool showsClaySwitch(ThemeKind stored);
bool showsOverwriteNote(SettingsManager::EditSaveBehavior behavior);

// Work a relaunch would cut off.
struct RelaunchBlockers {
    bool blocksThemeSwitch = false; // an edit, the batch or compression sheet
    bool isTransferring = false;
    bool isSwappingBatch = false;
    bool watermarkEditorOpen = false;
};
bool relaunchBlocked(const RelaunchBlockers& blockers);
// The disabled button's tooltip, empty while it may act.
QString relaunchToolTip(const RelaunchBlockers& blockers);

} // namespace SettingsRules
