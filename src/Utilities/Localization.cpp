#include "Utilities/Localization.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace Localization {

bool installQtTranslations(const QLocale& locale)
{
    // One translator for the process, replaced when asked again.
    static QTranslator* installed = nullptr;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = translator;
    QCoreApplication::installTranslator(translator);
    return true;
}

QString fill(const QString& pattern, const QList<qlonglong>& integers, const QStringList& texts)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype nextInt = 0;
    qsizetype nextText = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.mid(i, 4) == QLatin1String("%lld") && nextInt < integers.size()) {
            out += QString::number(integers[nextInt++]);
            i += 4;
        } else if (pattern.mid(i, 2) == QLatin1String("%@") && nextText < texts.size()) {
            out += texts[nextText++];
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace Localization
