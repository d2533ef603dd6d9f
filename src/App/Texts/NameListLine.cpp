#include "App/Texts/NameListLine.h"

#include "Utilities/Localization.h"

namespace NameListLine {

QString joined(const QStringList& names)
{
    return names.join(Localization::text("、"));
}

QString fitted(const QStringList& names, const std::function<QString(const QString& list)>& sentence,
               const std::function<qreal(const QString& line)>& width, qreal room)
{
    const QString whole = sentence(joined(names));
    if (width(whole) <= room)
        return whole;
    const QString ellipsis = QStringLiteral("…");
    const auto shortened = [&](qsizetype count) {
        if (count == 0)
            return sentence(ellipsis);
        return sentence(joined(names.first(count) << ellipsis));
    };
    // A longer start is never narrower: the longest that fits, by halves,
    // so a list of thousands is measured a dozen times, not thousands.
    qsizetype fits = 0;
    qsizetype tooWide = names.size();
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (width(shortened(middle)) <= room)
            fits = middle;
        else
            tooWide = middle;
    }
    return shortened(fits);
}

} // namespace NameListLine
