/*
 * Splits a folder path into crumbs that each carry the full path up to that point, and picks the
 * first crumb to show when the row is too narrow.
 */
#include "App/Header/Breadcrumbs.h"

#include "Utilities/DisplayName.h"

#include <QDir>

namespace Breadcrumbs {

QList<Crumb> crumbs(const std::optional<QString>& folder, const std::optional<QString>& rootLabel)
{
    if (!folder || folder->isEmpty())
        return {};
    const QString cleaned = QDir::cleanPath(*folder);
    QList<Crumb> out;
    QString path;
    if (cleaned.startsWith(QLatin1Char('/'))) {
        const QString label = rootLabel && !rootLabel->isEmpty() ? DisplayName::oneLine(*rootLabel) : QStringLiteral("/");
        out.append({label, QStringLiteral("/")});
        path = QStringLiteral("/");
    }
    for (const QString& part : cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The root path already ends in a slash, so "/" and "home" join to "/home", not "//home".
        path = path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path + part : path + QLatin1Char('/') + part;
        out.append({DisplayName::of(path), path});
    }
    return out;
}

int visibleFrom(const QList<double>& crumbWidths, double chevron, double marker, double available)
{
    const int n = int(crumbWidths.size());
    if (n <= 1)
        return 0;
    // suffix[k]: the crumbs from k to the end, each with its chevron.
    std::vector<double> suffix(size_t(n) + 1, 0.0);
    for (int k = n - 1; k >= 0; --k)
        suffix[size_t(k)] = suffix[size_t(k) + 1] + crumbWidths[k] + chevron;
    // Row 0 has no chevron before its first crumb.
    if (suffix[0] - chevron <= available)
        return 0;
    // Widths 50, 50, 50 with chevron 10 and marker 20 need 170 in full. With 150 available,
    // starting at 1 needs 20 + 120 = 140 and fits.
    for (int k = 1; k < n; ++k) {
        if (marker + suffix[size_t(k)] <= available)
            return k;
    }
    // The last crumb is shown even when it does not fit.
    return n - 1;
}

} // namespace Breadcrumbs
