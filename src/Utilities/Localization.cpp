#include "Utilities/Localization.h"

#include <QLocale>

namespace Localization {

QString grouped(qint64 n)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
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
