/*
 * Chooses the interface's locale and installs it for the whole process. The apply() overloads
 * differ only in where the language and the system's preferences come from; they all end in
 * install(), which changes process-wide state: the default QLocale, the text catalog and Qt's
 * translations. applyStored() reads the settings file directly, so no SettingsManager object has
 * to exist yet.
 */
#include "App/Settings/InterfaceLanguage.h"

#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"

#include <QRegularExpression>

namespace InterfaceLanguage {

namespace {

QLocale install(const QLocale& interface, const QLocale& system)
{
    // Only formats may keep the system's locale: an English interface on en_GB keeps British
    // dates, while both catalogs follow `interface`.
    QLocale::setDefault(SettingsManager::formatLocale(interface, system));
    Localization::installCatalog(interface);
    Localization::installQtTranslations(interface);
    return interface;
}

} // namespace

QStringList systemLanguages(const std::function<QString(const char*)>& variable)
{
    // Skipping empty parts makes an unset LANGUAGE add nothing, and "zh_TW::en" two entries.
    QStringList out = variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = variable(name);
        if (!value.isEmpty()) {
            out << value;
            break;
        }
    }
    return out;
}

QStringList systemLanguages()
{
    return systemLanguages([](const char* name) { return qEnvironmentVariable(name); });
}

QLocale apply(SettingsManager::AppLanguage language)
{
    return install(SettingsManager::interfaceLocale(language, systemLanguages()), QLocale::system());
}

QLocale apply(SettingsManager::AppLanguage language, const QLocale& system)
{
    return install(SettingsManager::interfaceLocale(language, system), system);
}

QLocale applyStored(const QString& settingsFile)
{
    return apply(SettingsManager::languageInFile(settingsFile).value_or(SettingsManager::AppLanguage::system));
}

QLocale applyStored()
{
    return applyStored(JsonSettingsFormat::defaultFilePath());
}

bool desktopSpeaks(const QLocale& interface, const QStringList& systemLanguages)
{
    // "zh_TW.UTF-8@variant" → "zh_TW".
    static const QRegularExpression suffix(QStringLiteral("[.@].*$"));
    // value(0) gives an empty string for an empty list, which then counts as English.
    const QString first = QString(systemLanguages.value(0)).remove(suffix);
    const QLocale desktop = first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX")
        ? QLocale(QLocale::English)
        : QLocale(first);
    if (desktop.language() != interface.language())
        return false;
    // A zh_CN desktop does not speak a Traditional interface, though the language is equal.
    return desktop.language() != QLocale::Chinese || desktop.script() == interface.script();
}

QString fontFamily(const QLocale& interface)
{
    return interface.script() == QLocale::TraditionalHanScript ? QStringLiteral("Noto Sans CJK TC")
                                                               : QStringLiteral("Noto Sans CJK SC");
}

} // namespace InterfaceLanguage
