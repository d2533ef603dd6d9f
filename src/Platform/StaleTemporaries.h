#pragma once

#include <QString>
#include <QStringList>

// Hidden temporaries of the atomic writer that a killed process left behind.
// Only our own names are touched, only items owned by this user and not
// changed for a day (a writer in another process may still be filling a
// fresh one), and never through a symbolic link.
namespace StaleTemporaries {

inline constexpr double kMaxAgeSeconds = 24 * 60 * 60;

// Removes the stale ones among `names` (entries of `folder`) and returns how
// many went. `now` is seconds since 1970.
int remove(const QString& folder, const QStringList& names, double now);

} // namespace StaleTemporaries
