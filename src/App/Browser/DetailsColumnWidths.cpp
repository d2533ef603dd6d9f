/*
 * Carries column widths between the settings and the details table, keeping no state of its own.
 * read() validates the stored value, restored() looks up one title in the result, and merged()
 * builds the next value to store. fitted() is independent of storage and shares out pixels by
 * column position instead of title.
 */
#include "App/Browser/DetailsColumnWidths.h"

#include "Utilities/VariantTypes.h"

#include <algorithm>
#include <cmath>

namespace DetailsColumnWidths {

QHash<QString, double> read(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, double> out;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!VariantTypes::isNumber(*it))
            return {};
        out.insert(it.key(), it->toDouble());
    }
    return out;
}

std::optional<int> restored(const QHash<QString, double>& widths, const QString& title, int minimum, int maximum)
{
    const auto it = widths.constFind(title);
    if (it == widths.constEnd())
        return std::nullopt;
    const double width = *it;
    // NaN compares false with both bounds, so the range test alone would let it through. The
    // bounds apply before rounding: with a minimum of 120, 119.6 is refused although it would
    // round to 120.
    if (!std::isfinite(width) || width < minimum || width > maximum)
        return std::nullopt;
    return int(std::lround(width));
}

QVariantMap merged(const QVariant& stored, const QList<QPair<QString, int>>& current)
{
    QVariantMap out;
    const QHash<QString, double> kept = read(stored);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        out.insert(it.key(), *it);
    for (const auto& [title, width] : current) {
        // Untitled columns would all share the empty key and overwrite one another.
        if (!title.isEmpty())
            out.insert(title, double(width));
    }
    return out;
}

QList<int> fitted(const QList<int>& wanted, const QList<int>& minimums, const QList<int>& narrowFirst, int available)
{
    const qsizetype count = std::min(wanted.size(), minimums.size());
    if (count == 0)
        return {};
    QList<int> widths(count);
    // Starting at or above the minimum keeps the amount a column can give from going negative.
    for (qsizetype i = 0; i < count; ++i)
        widths[i] = std::max(wanted.at(i), minimums.at(i));
    const qsizetype last = count - 1;
    const auto others = [&] {
        qint64 sum = 0;
        for (qsizetype i = 0; i < last; ++i)
            sum += widths.at(i);
        return sum;
    };
    // The last column counts at its minimum only. With widths 280, 150, 130, 90, a last minimum of
    // 60 and 600 available, the excess is 560 + 60 - 600 = 20; if column 0 may narrow, it drops to
    // 260 and the last column gets 60.
    qint64 excess = others() + minimums.at(last) - available;
    for (const int column : narrowFirst) {
        if (excess <= 0)
            break;
        if (column < 0 || column >= last)
            continue;
        const qint64 give = std::min<qint64>(excess, widths.at(column) - minimums.at(column));
        widths[column] -= int(give);
        excess -= give;
    }
    widths[last] = int(std::max<qint64>(minimums.at(last), available - others()));
    return widths;
}

} // namespace DetailsColumnWidths
