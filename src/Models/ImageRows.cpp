/*
 * Holds the longer operations of the row-picked record list: flattening it, adding a record,
 * comparing and searching by path.
 */
#include "Models/ImageRows.h"

#include <algorithm>

QList<ImageRecord> ImageRows::toList() const
{
    // Returns the shared list itself; Qt copies its records only when one of the holders changes
    // it.
    if (!m_picked)
        return m_records;
    QList<ImageRecord> out;
    out.reserve(m_rows.size());
    for (const qsizetype row : m_rows)
        out.append(stored(row));
    return out;
}

ImageRows ImageRows::withAdded(const ImageRecord& record) const
{
    ImageRows out = *this;
    if (!out.m_picked) {
        // Every record in its order, as rows, so the new one stays out of them.
        out.m_rows.reserve(m_records.size());
        // With three records the rows become 0, 1, 2; the new one is stored as row 3 and size()
        // stays 3.
        for (qsizetype i = 0; i < m_records.size(); ++i)
            out.m_rows.append(i);
        out.m_picked = true;
    }
    out.m_added.append(record);
    return out;
}

bool operator==(const ImageRows& a, const ImageRows& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

qsizetype ImageRows::indexOfPath(const QString& path, qsizetype from) const
{
    const Reader entries = reader();
    const qsizetype count = size();
    // A negative start counts as 0, and one past the end finds nothing.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < count; ++i) {
        if (entries[i].path == path)
            return i;
    }
    return -1;
}
