/*
 * Loads the preferences from the settings file once, in the constructor, and then serves them from
 * memory. A setter updates its member, emits the change signal and then writes or removes the key,
 * so a slot connected directly already gets the new value from the getter while the store may
 * still hold the old one. A few setters finish with a notification or the appearance handler. The
 * static language functions need no instance: they turn the stored entry into an AppLanguage, and
 * that into the locale the interface speaks.
 */
#include "App/SettingsManager.h"

#include "App/AppNotifications.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Utilities/VariantTypes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// These strings are the keys in users' settings files. Renaming one orphans the stored value, and
// the setting falls back to its default.
const QString kSlideshowInterval = QStringLiteral("slideshowInterval");
const QString kConfirmBeforeReplace = QStringLiteral("batchConfirmBeforeReplace");
const QString kEditSaveBehavior = QStringLiteral("editSaveBehavior");
const QString kRotationCanvasMode = QStringLiteral("rotationCanvasMode");
const QString kFolderColorStyle = QStringLiteral("folderColorStyle");
const QString kBulkConfirmThreshold = QStringLiteral("bulkConfirmThreshold");
const QString kCtrlActsAsCommand = QStringLiteral("ctrlActsAsCommand");
const QString kNoTrashMoveMode = QStringLiteral("noTrashMoveMode");
const QString kAppearanceMode = QStringLiteral("appearanceMode");
const QString kThemeKind = QStringLiteral("themeKind");
const QString kClayFolderPreviewOnNetwork = QStringLiteral("clayFolderPreviewOnNetwork");
const QString kAppleLanguages = QStringLiteral("AppleLanguages");

// Applied both on loading and on assignment. SettingsRules.h repeats the same limits for typed
// input, so change them together.
constexpr int kSlideshowMin = 1, kSlideshowMax = 60;
constexpr int kBulkMin = 1, kBulkMax = 10000;

// Only a whole number counts; strings, Booleans and fractions do not.
std::optional<qint64> readInteger(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (VariantTypes::isInteger(v))
        return v.toLongLong();
    if (VariantTypes::isFloatingPoint(v)) {
        const double d = v.toDouble();
        // Below 9e15 a double holds whole numbers exactly and the cast cannot overflow. 3.0 reads
        // as 3; 3.5, infinity and NaN give nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9e15)
            return qint64(d);
    }
    return std::nullopt;
}

// A stored 1 or "true" counts as absent here, as does a missing key, so the caller's default
// applies.
std::optional<bool> readStrictBool(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

// The lenient reading: numbers are true when not zero, strings when they
// say yes/true or a non-zero number.
bool readLenientBool(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (VariantTypes::isNumber(v))
        return v.toDouble() != 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // Text that is no whole number leaves `ok` false, so "1.5" reads as false and "-1" as
        // true.
        bool ok = false;
        const long long n = text.toLongLong(&ok);
        return ok && n != 0;
    }
    // A missing key ends here too, which makes false the default for a lenient setting.
    default:
        return false;
    }
}

// Enums are stored as their rawValue() text. An entry of another type gives nothing, so the caller
// falls back to a default or keeps an empty optional.
template <typename E>
std::optional<E> readEnum(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return fromRawValue<E>(v.toString());
}

// Clamps in 64 bits before narrowing: a stored 5000000000 becomes the upper limit instead of being
// cut down to an unrelated int.
int clampInt(qint64 value, int low, int high)
{
    return int(std::clamp<qint64>(value, low, high));
}

} // namespace

// The texts are what the settings file holds, so they must stay stable even if an enumerator is
// renamed.
QString rawValue(SettingsManager::EditSaveBehavior behavior)
{
    switch (behavior) {
    case SettingsManager::EditSaveBehavior::ask: return QStringLiteral("ask");
    case SettingsManager::EditSaveBehavior::copy: return QStringLiteral("copy");
    case SettingsManager::EditSaveBehavior::overwrite: return QStringLiteral("overwrite");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString rawValue(SettingsManager::FolderColorStyle style)
{
    switch (style) {
    case SettingsManager::FolderColorStyle::windowsYellow: return QStringLiteral("windowsYellow");
    case SettingsManager::FolderColorStyle::systemBlue: return QStringLiteral("systemBlue");
    }
    return {};
}

// Besides being written to the file, these texts are the prefixes storedLanguage() compares with.
QString rawValue(SettingsManager::AppLanguage language)
{
    switch (language) {
    case SettingsManager::AppLanguage::system: return QStringLiteral("system");
    case SettingsManager::AppLanguage::zhHans: return QStringLiteral("zh-Hans");
    case SettingsManager::AppLanguage::zhHant: return QStringLiteral("zh-Hant");
    case SettingsManager::AppLanguage::en: return QStringLiteral("en");
    }
    return {};
}

SettingsManager& SettingsManager::shared()
{
    // Thread-safe once; lives as long as the process.
    static SettingsManager* const instance = new SettingsManager(JsonSettingsFormat::defaultFilePath());
    return *instance;
}

SettingsManager::SettingsManager(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_defaults(JsonSettingsFormat::open(filePath))
{
    // Loading assigns the members directly instead of calling the setters, so it emits no signal
    // and writes nothing back.
    const QSettings& s = *m_defaults;
    // Fixed from here on, while m_appLanguage follows assignments; a difference between the two
    // means a relaunch is needed for the chosen language.
    m_launchLanguage = storedLanguage(s);
    m_appLanguage = m_launchLanguage;

    // Unreadable or out-of-range values stay in the file until reassigned.
    m_appearanceMode = readEnum<AppearanceMode>(s, kAppearanceMode).value_or(AppearanceMode::system);
    m_themeKind = readEnum<ThemeKind>(s, kThemeKind).value_or(ThemeKind::aurora);
    m_clayFolderPreviewOnNetwork = readLenientBool(s, kClayFolderPreviewOnNetwork);
    m_confirmBeforeReplace = readStrictBool(s, kConfirmBeforeReplace).value_or(true);
    m_editSaveBehavior = readEnum<EditSaveBehavior>(s, kEditSaveBehavior).value_or(EditSaveBehavior::ask);
    // Kept optional without a default: empty means that no choice is remembered.
    m_rememberedRotationCanvasMode = readEnum<RotationCanvasMode>(s, kRotationCanvasMode);
    m_folderColorStyle = readEnum<FolderColorStyle>(s, kFolderColorStyle).value_or(FolderColorStyle::windowsYellow);
    m_ctrlActsAsCommand = readStrictBool(s, kCtrlActsAsCommand).value_or(false);
    m_noTrashMoveMode = readEnum<NoTrashMoveMode>(s, kNoTrashMoveMode);
    // The default covers a missing or unusable value, the clamp one out of range: a stored 0
    // becomes 1 and 500 becomes 60.
    m_slideshowInterval = clampInt(readInteger(s, kSlideshowInterval).value_or(3), kSlideshowMin, kSlideshowMax);
    m_bulkConfirmThreshold = clampInt(readInteger(s, kBulkConfirmThreshold).value_or(50), kBulkMin, kBulkMax);
}

// Runs for stores made through the constructor; the shared() instance is never deleted.
SettingsManager::~SettingsManager()
{
    // What was set is on disk before the store goes.
    JsonSettingsFormat::waitForSaves();
}

QLocale SettingsManager::interfaceLocale(AppLanguage language, const QLocale& system)
{
    return interfaceLocale(language, system.uiLanguages());
}

QLocale SettingsManager::interfaceLocale(AppLanguage language, const QStringList& systemLanguages)
{
    const QLocale simplified(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    const QLocale traditional(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    switch (language) {
    case AppLanguage::zhHans: return simplified;
    case AppLanguage::zhHant: return traditional;
    case AppLanguage::en: return QLocale(QLocale::English, QLocale::UnitedStates);
    case AppLanguage::system: break;
    }
    // The first language we have decides, so {"de_DE", "zh_HK", "en"} gives Traditional Chinese.
    // `tag` is a copy because it is edited in place.
    for (QString tag : systemLanguages) {
        // "zh_TW.UTF-8@euro" as LANGUAGE may spell it.
        tag = tag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).replace(QLatin1Char('_'), QLatin1Char('-'));
        // Lower case makes the comparisons below independent of spelling: "zh_TW.UTF-8" arrives
        // here as "zh-TW" and splits into "zh" and "tw".
        const QStringList parts = tag.toLower().split(QLatin1Char('-'));
        if (parts.first() == QLatin1String("en"))
            return QLocale(QLocale::English, QLocale::UnitedStates);
        // Other languages, and "C", are passed over rather than ending the search.
        if (parts.first() != QLatin1String("zh"))
            continue;
        // An explicit script outranks the region, so this test must precede the one for regions:
        // "zh-Hans-HK" is Simplified although it contains "hk".
        if (parts.contains(QLatin1String("hans")))
            return simplified;
        const bool traditionalScript = parts.contains(QLatin1String("hant")) || parts.contains(QLatin1String("tw"))
            || parts.contains(QLatin1String("hk")) || parts.contains(QLatin1String("mo"));
        // Plain "zh", "zh-CN" and "zh-SG" name none of these and become Simplified.
        return traditionalScript ? traditional : simplified;
    }
    // Someone whose languages we do not offer reads English sooner than Chinese.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QLocale SettingsManager::formatLocale(const QLocale& interface, const QLocale& system)
{
    // Compares the language but not the script: a zh_CN system keeps its own formats under a
    // Traditional interface, while a de_DE system gets the interface's.
    return system.language() == interface.language() ? system : interface;
}

SettingsManager::AppLanguage SettingsManager::storedLanguage(const QSettings& defaults)
{
    // Shares the QVariant overload with languageInFile(), so the open store and the file on disk
    // are judged by the same rules.
    return storedLanguage(defaults.value(kAppleLanguages));
}

std::optional<SettingsManager::AppLanguage> SettingsManager::languageInFile(const QString& filePath, int* error)
{
    QSettings::SettingsMap map;
    // Nothing means the read failed. A readable file without the entry gives AppLanguage::system
    // instead, so callers can tell the two apart.
    if (!JsonSettingsFormat::readFile(filePath, map, error))
        return std::nullopt;
    return storedLanguage(map.value(kAppleLanguages));
}

SettingsManager::AppLanguage SettingsManager::storedLanguage(const QVariant& v)
{
    QString first;
    // The list may be a QStringList, as setAppLanguage() passes it, or a general QVariantList;
    // both are accepted. A bare string is not, and counts as system.
    if (v.typeId() == QMetaType::QStringList) {
        const QStringList list = v.toStringList();
        if (list.isEmpty())
            return AppLanguage::system;
        first = list.first();
    } else if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        if (list.isEmpty())
            return AppLanguage::system;
        // One item that is no string voids the whole entry, even when the first item is usable.
        for (const QVariant& item : list) {
            if (item.typeId() != QMetaType::QString)
                return AppLanguage::system;
        }
        first = list.first().toString();
    } else {
        return AppLanguage::system;
    }
    for (AppLanguage language : { AppLanguage::zhHans, AppLanguage::zhHant, AppLanguage::en }) {
        // A prefix is enough, so "zh-Hant-TW" gives zhHant and "en-GB" gives en. "zh-CN" starts
        // with none of them and falls through to system.
        if (first.startsWith(rawValue(language)))
            return language;
    }
    return AppLanguage::system;
}

// Titles go through the catalog and change with the interface language, unlike rawValue(), whose
// text is stored.
QString SettingsManager::title(EditSaveBehavior behavior)
{
    switch (behavior) {
    case EditSaveBehavior::ask: return Localization::text("每次询问");
    case EditSaveBehavior::copy: return Localization::text("总是另存副本");
    case EditSaveBehavior::overwrite: return Localization::text("总是覆盖原图");
    }
    return {};
}

QString SettingsManager::title(FolderColorStyle style)
{
    switch (style) {
    case FolderColorStyle::windowsYellow: return Localization::text("经典黄");
    case FolderColorStyle::systemBlue: return Localization::text("系统蓝");
    }
    return {};
}

// Only keeps the handler and does not call it with the current mode, so the installer has to apply
// that one itself. An empty function turns the call off.
void SettingsManager::setAppearanceHandler(std::function<void(AppearanceMode)> handler)
{
    m_appearanceHandler = std::move(handler);
}

QString SettingsManager::filePath() const
{
    return m_defaults->fileName();
}

void SettingsManager::write(const QString& key, const QVariant& value)
{
    JsonSettingsFormat::setValue(*m_defaults, key, value);
}

void SettingsManager::remove(const QString& key)
{
    JsonSettingsFormat::remove(*m_defaults, key);
}

// The nested call ends the recursion, as a clamped value is in range. Assigning 90 sets and emits
// 90, then sets, emits and writes 60; the return keeps the outer call from writing again.
void SettingsManager::setSlideshowInterval(int seconds)
{
    m_slideshowInterval = seconds;
    Q_EMIT slideshowIntervalChanged(seconds);
    const int clamped = std::clamp(seconds, kSlideshowMin, kSlideshowMax);
    if (clamped != seconds) {
        // Observers see the assigned value, then the clamped one; only the latter is written.
        setSlideshowInterval(clamped);
        return;
    }
    write(kSlideshowInterval, clamped);
}

void SettingsManager::setConfirmBeforeReplace(bool confirm)
{
    m_confirmBeforeReplace = confirm;
    Q_EMIT confirmBeforeReplaceChanged(confirm);
    write(kConfirmBeforeReplace, confirm);
}

void SettingsManager::setEditSaveBehavior(EditSaveBehavior behavior)
{
    m_editSaveBehavior = behavior;
    Q_EMIT editSaveBehaviorChanged(behavior);
    write(kEditSaveBehavior, rawValue(behavior));
}

// An empty mode removes the key, so the next load finds no remembered choice.
void SettingsManager::setRememberedRotationCanvasMode(std::optional<RotationCanvasMode> mode)
{
    m_rememberedRotationCanvasMode = mode;
    Q_EMIT rememberedRotationCanvasModeChanged(mode);
    if (mode)
        write(kRotationCanvasMode, rawValue(*mode));
    else
        remove(kRotationCanvasMode);
}

void SettingsManager::setFolderColorStyle(FolderColorStyle style)
{
    m_folderColorStyle = style;
    Q_EMIT folderColorStyleChanged(style);
    write(kFolderColorStyle, rawValue(style));
    // Posted last, so listeners find the new style in both the getter and the store.
    AppNotifications::instance().post(themeDidChangeNotification);
}

// Works as setSlideshowInterval() does: 0 is announced first, then 1 is announced and written.
void SettingsManager::setBulkConfirmThreshold(int count)
{
    m_bulkConfirmThreshold = count;
    Q_EMIT bulkConfirmThresholdChanged(count);
    const int clamped = std::clamp(count, kBulkMin, kBulkMax);
    if (clamped != count) {
        setBulkConfirmThreshold(clamped);
        return;
    }
    write(kBulkConfirmThreshold, clamped);
}

void SettingsManager::setCtrlActsAsCommand(bool enabled)
{
    m_ctrlActsAsCommand = enabled;
    Q_EMIT ctrlActsAsCommandChanged(enabled);
    write(kCtrlActsAsCommand, enabled);
}

// Empty forgets the choice by removing its key, as for the rotation canvas mode.
void SettingsManager::setNoTrashMoveMode(std::optional<NoTrashMoveMode> mode)
{
    m_noTrashMoveMode = mode;
    Q_EMIT noTrashMoveModeChanged(mode);
    if (mode)
        write(kNoTrashMoveMode, rawValue(*mode));
    else
        remove(kNoTrashMoveMode);
}

void SettingsManager::setAppearanceMode(AppearanceMode mode)
{
    m_appearanceMode = mode;
    Q_EMIT appearanceModeChanged(mode);
    write(kAppearanceMode, rawValue(mode));
    // Comes after the signal and the write. Without a handler the mode is still stored and
    // announced.
    if (m_appearanceHandler)
        m_appearanceHandler(mode);
}

// Stores and announces the kind but posts no theme notification, unlike setFolderColorStyle().
// SettingsRules::themeRow() offers to reopen the window while the shown theme differs from the
// stored one.
void SettingsManager::setThemeKind(ThemeKind kind)
{
    m_themeKind = kind;
    Q_EMIT themeKindChanged(kind);
    write(kThemeKind, rawValue(kind));
}

void SettingsManager::setClayFolderPreviewOnNetwork(bool enabled)
{
    m_clayFolderPreviewOnNetwork = enabled;
    Q_EMIT clayFolderPreviewOnNetworkChanged(enabled);
    write(kClayFolderPreviewOnNetwork, enabled);
    // Has a notification of its own, separate from the theme's.
    AppNotifications::instance().post(clayFolderPreviewSettingDidChangeNotification);
}

// Records the choice only: the installed catalogs and m_launchLanguage stay as they are.
void SettingsManager::setAppLanguage(AppLanguage language)
{
    m_appLanguage = language;
    Q_EMIT appLanguageChanged(language);
    // A missing entry is read back as system, so that choice needs no stored value. The others are
    // written as a list of one, because storedLanguage() accepts only lists.
    if (language == AppLanguage::system)
        remove(kAppleLanguages);
    else
        write(kAppleLanguages, QStringList { rawValue(language) });
}
