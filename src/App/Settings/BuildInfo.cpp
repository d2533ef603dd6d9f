#include "App/Settings/BuildInfo.h"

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
    return version() + QStringLiteral(" (") + (b.isEmpty() ? QStringLiteral("?") : b) + QLatin1Char(')');
}

QString feedbackAddress()
{
    return QStringLiteral(LUMVEX_FEEDBACK_ADDRESS);
}

} // namespace BuildInfo
