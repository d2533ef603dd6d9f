/*
 * Turns string literals supplied by the build as macros into QStrings.
 */
#include "App/Settings/BuildInfo.h"

#include "App/Settings/AppUpdater.h"

namespace BuildInfo {

QString version()
{
    return QStringLiteral(LUMVEX_VERSION);
}

QString build()
{
    return QStringLiteral(LUMVEX_BUILD);
}

QString appVersion()
{
    const QString b = build();
    return b.isEmpty() ? version() : version() + QStringLiteral(" (") + b + QLatin1Char(')');
}

QString feedbackAddress()
{
    // Trimming makes a value of nothing but blanks count as empty, so callers need only one test.
    return QStringLiteral(LUMVEX_FEEDBACK_ADDRESS).trimmed();
}

QString homePage()
{
    return QStringLiteral(LUMVEX_HOME_PAGE).trimmed();
}

QVariantMap updateInformation()
{
    // These go in untrimmed; AppUpdater::isConfigured() trims its own copies before judging them.
    return {{AppUpdater::kFeedKey, QStringLiteral(LUMVEX_UPDATE_FEED_URL)},
            {AppUpdater::kSigningKeyKey, QStringLiteral(LUMVEX_UPDATE_PUBLIC_KEY)}};
}

} // namespace BuildInfo
