/*
 * Passes wallpaper requests on to DesktopWallpaper and opens a coordinate as a web map link.
 * openInMaps builds the link with mapsURL and gives it to the replaceable opener, or to
 * QDesktopServices when none is set. The opener is a single static without a lock, so it must be
 * set and used on the same thread.
 */
#include "Services/ImageSystemActions.h"
#include "Utilities/Localization.h"

#include "Platform/DesktopWallpaper.h"
#include "Utilities/CoordinateText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrlQuery>

namespace {

std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

namespace ImageSystemActions {

void setDesktopWallpaper(const QString& imagePath, QObject* context,
                         std::function<void(const std::optional<QString>& failure)> done)
{
    DesktopWallpaper::set(imagePath, context, std::move(done));
}

QUrl mapsURL(double latitude, double longitude)
{
    const QString point =
        CoordinateText::sixDecimals(latitude) + QLatin1Char(',') + CoordinateText::sixDecimals(longitude);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("maps.google.com"));
    url.setPath(QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ll"), point);
    query.addQueryItem(QStringLiteral("q"), point);
    url.setQuery(query);
    return url;
}

std::optional<QString> openInMaps(double latitude, double longitude)
{
    const QUrl url = mapsURL(latitude, longitude);
    // An empty std::function tests false, which is how setting an empty opener brings the
    // desktop's handler back.
    const bool opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
    if (opened)
        return std::nullopt;
    return Localization::text("无法打开地图，请稍后重试。");
}

void setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

} // namespace ImageSystemActions
