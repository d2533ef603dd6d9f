#include "App/Settings/InterfaceLanguage.h"

#include "Utilities/Localization.h"

namespace InterfaceLanguage {

QLocale apply(SettingsManager::AppLanguage language, const QLocale& system)
{
    const QLocale interface = SettingsManager::interfaceLocale(language, system);
    QLocale::setDefault(SettingsManager::formatLocale(interface, system));
    Localization::installCatalog(interface);
    Localization::installQtTranslations(interface);
    return interface;
}

QString fontFamily(const QLocale& interface)
{
    return interface.script() == QLocale::TraditionalHanScript ? QStringLiteral("Noto Sans CJK TC")
                                                               : QStringLiteral("Noto Sans CJK SC");
}

} // namespace InterfaceLanguage
