/*
 * Joins the path with a text form of the time that keeps the double's full precision.
 */
#include "App/Viewer/ThumbnailIdentity.h"

#include "Models/ImageRecord.h"

#include <charconv>
#include <cmath>

namespace ThumbnailIdentity {

QString text(const ImageRecord& record)
{
    return text(record.path, record.modifiedAt);
}

QString text(const QString& path, double modifiedAt)
{
    return path + QLatin1Char('|') + timeText(modifiedAt);
}

QString timeText(double seconds)
{
    if (std::isnan(seconds))
        return QStringLiteral("nan");
    if (std::isinf(seconds))
        return seconds > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Plain digits over the range of times and sizes; exponents only for the
    // very small and the very large.
    const double magnitude = std::abs(seconds);
    // 0.0001 is still written in fixed form, 0.00005 as 5e-05.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    char digits[400];
    // Without a precision to_chars writes the fewest digits that read back as the same double,
    // whatever the locale.
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, seconds,
                                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString out = QString::fromLatin1(digits, int(end.ptr - digits));
    // Fixed form gives a whole number no point, so 2 arrives as "2" and leaves as "2.0".
    if (plain && !out.contains(QLatin1Char('.')))
        out += QStringLiteral(".0");
    return out;
}

} // namespace ThumbnailIdentity
