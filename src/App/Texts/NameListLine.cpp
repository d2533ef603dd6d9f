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
    return fittedTo(names, sentence, [&](const QString& line) { return width(line) <= room; });
}

QString fittedTo(const QStringList& names, const std::function<QString(const QString& list)>& sentence,
                 const std::function<bool(const QString& line)>& fitsRoom)
{
    const QString whole = sentence(joined(names));
    if (fitsRoom(whole))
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
        if (fitsRoom(shortened(middle)))
            fits = middle;
        else
            tooWide = middle;
    }
    return shortened(fits);
}

} // namespace NameListLine
