#include "App/Browser/DetailsColumnWidths.h"

#include "Utilities/VariantTypes.h"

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
        if (!title.isEmpty())
            out.insert(title, double(width));
    }
    return out;
}

} // namespace DetailsColumnWidths
