/*
 * Shortens paths to the names that alerts show.
 */
#include "App/Texts/AlertTexts.h"

#include "Utilities/Localization.h"

namespace AlertTexts {

QString fileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path that ends in a slash comes back whole: "/a/b" gives "b", but "/a/b/" stays "/a/b/".
    return slash >= 0 && slash < path.size() - 1 ? path.mid(slash + 1) : path;
}

QString nameList(const QStringList& paths)
{
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && i < 5; ++i)
        names.append(fileName(paths[i]));
    return names.join(Localization::text("、"));
}

} // namespace AlertTexts
