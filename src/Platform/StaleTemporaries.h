#pragma once

#include <QString>
#include <QStringList>

// Hidden temporaries of the atomic writer that a killed process left behind.
// Only our own names are touched, only items owned by this user, and never
// through a symbolic link. A writer holds a TemporaryLock on its temporary for
// as long as it may still be placed, so one nobody holds was left behind and
// goes at once. Where that cannot be told (an item we cannot open, a file
// system without flock) and on network volumes (whose locks another machine
// may not share), only one not changed for a day goes.
namespace StaleTemporaries {

inline constexpr double kMaxAgeSeconds = 24 * 60 * 60;

// Removes the stale ones among `names` (entries of `folder`) and returns how
// many went. `now` is seconds since 1970.
int remove(const QString& folder, const QStringList& names, double now);

// Lists each of `folders` (the application's own: its caches, settings and
// data, the Trash it backs items up into) and removes the stale temporaries
// found there. Returns how many went. For a worker thread at start-up.
int sweep(const QStringList& folders, double now);

} // namespace StaleTemporaries
