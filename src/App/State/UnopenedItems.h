#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppState;

// Items opened from outside (the command line, a second launch) that could
// not be: gone, or not readable. They are kept on the state object until a
// folder is shown, then named in one warning together with that folder.
namespace UnopenedItems {

// Replaces what waits to be said.
void remember(AppState& state, const QStringList& missing, const QStringList& unreadable);
// Says what waits, with the folder shown instead (none: the album stays).
void announce(AppState& state, const std::optional<QString>& shownFolder);
// What waits is said once the folder about to be shown has been listed (its
// lock page, say), so the warning never names a folder the window does not
// show yet.
void announceWhenListed(AppState& state);
// A folder's listing was applied: what waits for it is said, after the
// views' own refresh.
void folderListed(AppState& state);

} // namespace UnopenedItems
