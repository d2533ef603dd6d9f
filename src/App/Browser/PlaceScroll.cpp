#include "App/Browser/PlaceScroll.h"

bool PlaceScroll::startsAtTop(quint64 place, bool listing, bool listReplaced)
{
    if (place != m_place) {
        m_place = place;
        m_awaitingList = listing;
        return true;
    }
    if (!m_awaitingList || listing)
        return false;
    m_awaitingList = false;
    // The same rows (an album of the very files of the folder before) stay
    // where they are: they were at the top when the place changed.
    return listReplaced;
}
