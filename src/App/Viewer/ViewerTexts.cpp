/*
 * Builds the viewer's texts from numbers, names and flags. The time texts rest on one another:
 * playbackTime makes the clock form, trimTime adds hundredths to it, and the trim range and its
 * spoken reading are put together from trimTime. Times that are negative, infinite or not a number
 * become 0 before they are made integers, as C++ leaves that conversion undefined for the last
 * two.
 */
#include "App/Viewer/ViewerTexts.h"

#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <algorithm>
#include <cmath>

namespace ViewerTexts {

QString saveStatusText(bool isCopy, const QString& filename, bool undoable)
{
    // The file name is used for a copy alone; the text for an overwritten original does not carry
    // it.
    if (isCopy) {
        const QString name = DisplayName::oneLine(filename);
        return undoable ? Localization::format("已另存副本：%@，Ctrl+Z 撤销", name)
                        : Localization::format("已另存副本：%@", name);
    }
    return undoable ? Localization::text("已覆盖原图（原图在废纸篓中可放回），Ctrl+Z 撤销")
                    : Localization::text("已覆盖原图（原图在废纸篓中可放回）");
}

QString rateLabel(float rate)
{
    static const QString times = QStringLiteral("×");
    // Whole rates within the range of a 64-bit integer (beyond it the
    // conversion is undefined).
    if (std::isfinite(rate) && rate == std::nearbyint(rate) && std::abs(rate) < 9.0e18f)
        return QString::number(qint64(rate)) + times;
    // The float's own shortest digits: 1.1f as a double would read 1.100000023841858.
    // from_chars, unlike strtod, ignores the C locale's decimal comma.
    char digits[64];
    // to_chars writes no terminating null, so end.ptr is what tells from_chars where the digits
    // stop.
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, rate);
    // from_chars leaves its output untouched when it fails, so the label would then fall back to
    // the plain rate.
    double shortest = rate;
    std::from_chars(digits, end.ptr, shortest);
    return QLocale().toString(shortest, 'g', QLocale::FloatingPointShortest) + times;
}

QString playbackTime(double seconds)
{
    // The cap at 1e12 keeps the conversion within 64 bits. 3725.9 becomes 3725, which splits into
    // 1, 2 and 5 and reads "1:02:05".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e12)) : 0;
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const qint64 rest = whole % 60;
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
    return QString::number(minutes) + QLatin1Char(':') + two(rest);
}

QString playbackTimes(double position, double length)
{
    static const QString unknown = QStringLiteral("-:--");
    const QString shownPosition = playbackTime(position);
    // Compared as shown: whole seconds, so "0:08 / 0:08" at the last frame.
    const bool known =
        std::isfinite(length) && length > 0 && !(std::isfinite(position) && std::floor(length) < std::floor(position));
    return shownPosition + QStringLiteral(" / ") + (known ? playbackTime(length) : unknown);
}

QString trimTime(double seconds)
{
    // Rounded once, before the split, so that a carry reaches the seconds: 59.999 becomes 6000
    // hundredths and reads "1:00.00". Rounding the fraction by itself would give 100 hundredths
    // beside 59 seconds.
    const qint64 hundredths =
        std::isfinite(seconds) && seconds > 0 ? qint64(std::llround(std::min(seconds, 1e12) * 100)) : 0;
    return playbackTime(double(hundredths / 100)) + QLatin1Char('.')
           + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString trimRange(double start, double end)
{
    return trimTime(start) + QStringLiteral(" – ") + trimTime(end);
}

QString trimRangeReading(double start, double end, bool movingEnd)
{
    // Two whole sentences rather than one with a word put in, so each can be translated in its own
    // word order.
    return movingEnd ? Localization::format("修剪范围：%@ 至 %@，正在调整终点", trimTime(start), trimTime(end))
                     : Localization::format("修剪范围：%@ 至 %@，正在调整起点", trimTime(start), trimTime(end));
}

QString trimKeys()
{
    return Localization::text("左右方向键将手柄移动一帧，Shift+左右方向键移动一秒，Page Up 和 Page Down 移动十秒，"
                              "Home 和 End 移到视频开头或结尾；上下方向键切换手柄；Enter 修剪，Esc 取消");
}

QString trimDescription(double start, double end, bool movingEnd, bool withKeys)
{
    const QString reading = trimRangeReading(start, end, movingEnd);
    return withKeys ? QStringList{reading, trimKeys()}.join(QLatin1Char('\n')) : reading;
}

QString positionText(qsizetype index, qsizetype total)
{
    return Localization::format("%lld / %lld", index + 1, total);
}

} // namespace ViewerTexts
