#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppState;

// Items opened from outside (the command line, a second launch) that could
// not be: gone, or not permitted. They are kept on the state object until a
// folder is shown, then named in one warning together with that folder.
namespace UnopenedItems {

struct Items {
    QStringList missing;    // not there
    QStringList unreadable; // there, and this user may not read them
    QStringList lockedFolders; // folders opened that this user may not list
    // Items behind a folder this user may not open, each with that folder:
    // whether they are there cannot be told.
    QList<QPair<QString, QString>> hidden;
};

// Replaces what waits to be said.
void remember(AppState& state, const Items& items);
// Says what waits, with the folder shown instead (none: the album stays).
// A folder named as one that cannot be opened shows its lock page, which
// says so itself: it is not said to show instead.
void announce(AppState& state, const std::optional<QString>& shownFolder);
// The warning announce() shows, in the interface's language.
QString message(const Items& items, const std::optional<QString>& shownFolder, bool albumShown);
// What waits is said once the folder about to be shown has been listed (its
// lock page, say), so the warning never names a folder the window does not
// show yet.
void announceWhenListed(AppState& state);
// A folder's listing was applied: what waits for it is said, after the
// views' own refresh.
void folderListed(AppState& state);

} // namespace UnopenedItems
