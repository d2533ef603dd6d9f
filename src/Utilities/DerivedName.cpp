/*
 * Builds derived file names from a stem, a localized suffix, an optional number and an extension.
 * candidate() joins everything after the stem first, then has fitStem() shorten the stem alone, so
 * the suffix, number and extension stay whole.
 */
#include "Utilities/DerivedName.h"

#include "Utilities/Localization.h"

#include <QTextBoundaryFinder>

namespace DerivedName {

QString suffix(Made made)
{
    switch (made) {
    case Made::copy: return Localization::text(" - 副本");
    case Made::crop: return Localization::text("-裁剪");
    case Made::adjustment: return Localization::text("-调整");
    case Made::markup: return Localization::text("-标注");
    case Made::watermark: return Localization::text("-水印");
    case Made::compressed: return Localization::text("-压缩");
    case Made::trimmed: return Localization::text("-剪辑");
    case Made::rotated: return Localization::text("-旋转");
    }
    return {};
}

QString numberedCopySuffix(qint64 n)
{
    return Localization::format(" - 副本 (%lld)", n);
}

QString frameSuffix(const QString& stamp)
{
    return Localization::format(" 截帧 %@", stamp);
}

QString fitStem(const QString& stem, const QString& tail)
{
    // Counted in UTF-8 bytes, not QString units. A tail over 255 bytes makes this negative, and
    // the result is then an empty stem.
    const qsizetype budget = kMaxNameBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= budget)
        return stem;
    // Cut after whole characters (a base letter with its marks, an emoji).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    // toNextBoundary() gives -1 past the end, which ends the loop.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (stem.left(at).toUtf8().size() > budget)
            break;
        cut = at;
    }
    return stem.left(cut);
}

QString candidate(const QString& stem, const QString& suffix, int n, const QString& extension)
{
    // For "-裁剪", n = 2 and "JPG" the tail is 15 bytes, leaving 240 for the stem.
    QString tail = suffix;
    if (n > 0)
        tail += QStringLiteral(" (%1)").arg(n);
    if (!extension.isEmpty())
        tail += QLatin1Char('.') + extension;
    return fitStem(stem, tail) + tail;
}

} // namespace DerivedName
