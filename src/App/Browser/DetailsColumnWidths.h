#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// The details table's column widths as the user left them, stored under
// "detailsColumnWidths" as a map from column title to width. Columns no
// longer shown keep their entries.
namespace DetailsColumnWidths {

inline constexpr const char* settingsKey = "detailsColumnWidths";

// The stored map. A value of another form (not a map, or a map holding
// anything but numbers) counts as empty; the next save replaces it.
QHash<QString, double> read(const QVariant& stored);

// The width to give a column from the stored map; absent when none is stored
// or the stored one is no number, below `minimum` or above `maximum` (a
// header section is an int: 1e12 or NaN would overflow it).
std::optional<int> restored(const QHash<QString, double>& widths, const QString& title, int minimum, int maximum);

// What to store after a change: the stored map with the current widths of
// the titled columns written over it.
QVariantMap merged(const QVariant& stored, const QList<QPair<QString, int>>& current);

// The widths to give the columns in `available` pixels: each as wanted (at
// least its minimum); where they overflow, the columns of `narrowFirst`
// give up width in that order down to their minimums, so the others (a
// date, a size) keep theirs. The last column stretches over what is left
// and keeps its minimum; only when every minimum together is wider than
// `available` do the columns overflow it.
QList<int> fitted(const QList<int>& wanted, const QList<int>& minimums, const QList<int>& narrowFirst, int available);

} // namespace DetailsColumnWidths
