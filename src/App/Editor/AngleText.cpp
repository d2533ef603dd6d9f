/*
 * Turns an angle into text and typed text back into an angle, with a point as the decimal sign
 * whatever the locale. Showing folds an angle that is out of range, while reading refuses it.
 */
#include "App/Editor/AngleText.h"

#include <charconv>
#include <cmath>

namespace AngleText {

double signedAngle(double total)
{
    if (!std::isfinite(total))
        return 0;
    // 270 becomes -90; 180 and -180 both stay as they are.
    if (total > 180)
        total -= 360;
    else if (total < -180)
        total += 360;
    // Negative zero also equals 0 and comes back as plain 0, so it is shown as "+0".
    return total == 0 ? 0 : total;
}

QString formatted(double angle)
{
    const double a = signedAngle(angle);
    QString digits;
    if (a == std::nearbyint(a)) {
        digits = QString::asprintf("%.0f", a);
    } else {
        char buffer[64];
        const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, a);
        digits = QString::fromLatin1(buffer, int(end.ptr - buffer));
    }
    return a >= 0 ? QStringLiteral("+") + digits : digits;
}

std::optional<double> draft(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // std::from_chars takes no leading "+", so one is removed; a second one makes the text
    // invalid.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t.isEmpty() || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    const QByteArray bytes = t.toLatin1();
    // A character outside Latin-1 does not survive the round trip, so the text is refused.
    if (QString::fromLatin1(bytes) != t)
        return std::nullopt;
    double value = 0;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    // Reading must end at the last byte: "12°" stops after 12 and is refused.
    if (read.ec != std::errc() || read.ptr != last || !std::isfinite(value) || value < -180 || value > 180)
        return std::nullopt;
    return value == 0 ? 0.0 : value;
}

} // namespace AngleText
