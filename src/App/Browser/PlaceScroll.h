#pragma once

#include <QtGlobal>

#include <optional>

// When a browser view goes to the top of its list. A folder or album shown
// anew starts there, never at the scroll place of the one shown before. The
// state names the new place before its list is read, and the old list stays
// on screen meanwhile: the view goes to its top when the place changes, and
// once more when the place's own list arrives (unless the person scrolled it
// already, which only the old list allows).
class PlaceScroll {
public:
    // One update of the view: `place` the state's place serial, `listing`
    // whether the place's list is still being read, `listReplaced` whether
    // the view's rows are now another list than before. True: start at the
    // top (then show the item the state marks, if any).
    bool startsAtTop(quint64 place, bool listing, bool listReplaced);

private:
    std::optional<quint64> m_place;
    // The place changed and its list has not arrived yet.
    bool m_awaitingList = false;
};
