/*
 * Each view() call derives what to show by comparing two keys, so no separate loading flag is
 * kept.
 */
#include "App/Info/PhotoLocationState.h"

#include "Utilities/CoordinateText.h"

bool PhotoLocationState::setCurrent(const Key& key)
{
    if (m_current == key)
        return false;
    m_current = key;
    return true;
}

bool PhotoLocationState::apply(const Key& key, const std::optional<PhotoCoordinate>& coordinate)
{
    if (m_current != key)
        return false;
    m_coordinate = coordinate;
    m_loaded = key;
    return true;
}

PhotoLocationState::View PhotoLocationState::view() const
{
    // setCurrent leaves the old answer stored; the key mismatch hides it, and going back to its
    // key shows it again.
    if (!m_current || m_loaded != m_current)
        return Loading{};
    if (!m_coordinate)
        return NoLocation{};
    return Located{CoordinateText::sixDecimals(m_coordinate->latitude()),
                   CoordinateText::sixDecimals(m_coordinate->longitude()), *m_coordinate};
}
