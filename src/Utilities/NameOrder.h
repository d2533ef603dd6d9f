#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// The file manager's name order: case-insensitive, runs of digits compared by
// value, in the user's locale. A C/POSIX locale (as in CI) uses English rules
// so the order is the same as on a desktop session.
namespace NameOrder {

int compare(const QString& a, const QString& b);
inline bool lessThan(const QString& a, const QString& b) { return compare(a, b) < 0; }

// Stable sort of `items` by the name `nameOf(item)`; sort keys are computed
// once per item, so large folders sort quickly.
template <typename T, typename NameOf>
void stableSortByName(std::vector<T>& items, NameOf nameOf);

// Collation keys as comparable byte strings.
QByteArray sortKey(const QString& name);

// Keys of many names at once, through a process-wide cache, so that a folder
// listed on a worker thread and sorted again on the main thread computes each
// key once.
std::vector<QByteArray> cachedSortKeys(const std::vector<const QString*>& names);

template <typename T, typename NameOf>
void stableSortByName(std::vector<T>& items, NameOf nameOf)
{
    std::vector<const QString*> names;
    names.reserve(items.size());
    for (const T& item : items)
        names.push_back(&nameOf(item));
    std::vector<QByteArray> computed = cachedSortKeys(names);
    std::vector<std::pair<QByteArray, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(std::move(computed[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

} // namespace NameOrder
