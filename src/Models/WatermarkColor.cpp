/*
 * Converts between a layer's colour text and a QColor, falling back to white in both directions,
 * so callers get a valid colour for any input.
 */
#include "Models/WatermarkColor.h"

#include <algorithm>
#include <cmath>

namespace WatermarkColor {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QColor fromHex(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('#'));
    const QColor white(255, 255, 255);
    if (digits.size() != 6)
        return white;
    qsizetype at = 0;
    // The prefix counts toward the six characters: "0x1234" leaves four digits, value 0x001234, so
    // red 0, green 0x12, blue 0x34.
    if (digits[0] == QLatin1Char('0') && (digits[1] == QLatin1Char('x') || digits[1] == QLatin1Char('X'))
        && hexDigit(digits[2]) >= 0)
        at = 2;
    quint32 value = 0;
    qsizetype read = 0;
    for (; at < digits.size() && hexDigit(digits[at]) >= 0; ++at, ++read)
        value = value * 16 + quint32(hexDigit(digits[at]));
    if (read == 0)
        return white;
    // A scan cut short is not padded on the right: "12GG00" gives 0x000012, a dark blue.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString toHex(const QColor& colour)
{
    // toRgb comes first because the colour may be held in another model, such as HSV.
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor(255, 255, 255);
    auto component = [](float f) { return std::clamp(int(std::lround(double(f) * 255.0)), 0, 255); };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace WatermarkColor
