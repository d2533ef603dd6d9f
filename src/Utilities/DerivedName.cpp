#include "Utilities/DerivedName.h"

#include <QTextBoundaryFinder>

namespace DerivedName {

QString fitStem(const QString& stem, const QString& tail)
{
    const qsizetype budget = kMaxNameBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= budget)
        return stem;
    // Cut after whole characters (a base letter with its marks, an emoji).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (stem.left(at).toUtf8().size() > budget)
            break;
        cut = at;
    }
    return stem.left(cut);
}

QString candidate(const QString& stem, const QString& suffix, int n, const QString& extension)
{
    QString tail = suffix;
    if (n > 0)
        tail += QStringLiteral(" (%1)").arg(n);
    if (!extension.isEmpty())
        tail += QLatin1Char('.') + extension;
    return fitStem(stem, tail) + tail;
}

} // namespace DerivedName
