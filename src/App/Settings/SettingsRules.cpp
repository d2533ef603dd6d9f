/*
 * Holds the settings window's decisions as plain functions that touch no widget and store nothing.
 * parseCount() turns typed text into a number in range, appVersion() formats the version, and the
 * others derive rows, switches and tooltips from the state passed in.
 */
#include "App/Settings/SettingsRules.h"

#include "App/Settings/BuildInfo.h"
#include "Utilities/Localization.h"

#include <algorithm>

namespace SettingsRules {

std::optional<int> parseCount(const QString& text, const QLocale& locale, int minimum, int maximum)
{
    QString digits = text.trimmed();
    // Separators go wherever they stand, and the comma in any locale, so "1,000" reads as 1000.
    digits.remove(locale.groupSeparator());
    digits.remove(QLatin1Char(','));
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    // U+2212 is the typographic minus sign, accepted beside the ASCII hyphen.
    const bool negative = digits.startsWith(QLatin1Char('-')) || digits.startsWith(QChar(0x2212));
    if (negative)
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // Tested after the digit check, so "-5" gives the minimum but "-" and "-x" give nothing.
    if (negative)
        return minimum;
    // Any number of digits: count the value only up to the maximum.
    qint64 value = 0;
    // Leaving at the first excess prevents overflow: with a maximum of 10000, a long run of nines
    // stops at 99999, the fifth digit.
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        if (value > maximum)
            return maximum;
    }
    return std::clamp(int(value), minimum, maximum);
}

QString appVersion(const QString& version, const QString& build)
{
    if (build.isEmpty())
        return version;
    return Localization::format("%@（%@）", version, build);
}

QString appVersion()
{
    return appVersion(BuildInfo::version(), BuildInfo::build());
}

ThemeRow themeRow(bool isEditingImage, std::optional<ThemeKind> shown, ThemeKind stored)
{
    // Editing comes first: its note hides the reopen row even when the themes differ.
    if (isEditingImage)
        return ThemeRow::editingNote;
    // Without a shown theme there is nothing to compare, so no row appears.
    if (shown && *shown != stored)
        return ThemeRow::reopen;
    return ThemeRow::none;
}

bool themePickerEnabled(bool isEditingImage)
{
    return !isEditingImage;
}

QString reopenToolTip(bool blocksThemeSwitch)
{
    return blocksThemeSwitch ? Localization::text("先关闭批处理或压缩面板") : QString();
}

bool showsRelaunchRow(SettingsManager::AppLanguage chosen, SettingsManager::AppLanguage launch)
{
    // Choosing the launch language again hides the row.
    return chosen != launch;
}

bool showsClaySwitch(ThemeKind stored)
{
    return stored == ThemeKind::clay;
}

bool showsOverwriteNote(SettingsManager::EditSaveBehavior behavior)
{
    return behavior == SettingsManager::EditSaveBehavior::overwrite;
}

bool relaunchBlocked(const RelaunchBlockers& b)
{
    return b.blocksThemeSwitch || b.isTransferring || b.isSwappingBatch || b.watermarkEditorOpen;
}

QString relaunchToolTip(const RelaunchBlockers& blockers)
{
    return relaunchBlocked(blockers)
               ? Localization::text("正在编辑、批处理、压缩或拷贝，完成或取消后才能重新打开。")
               : QString();
}

} // namespace SettingsRules
