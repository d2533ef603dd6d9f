#include "Models/ImageRows.h"

QList<ImageRecord> ImageRows::toList() const
{
    if (!m_picked)
        return m_records;
    QList<ImageRecord> out;
    out.reserve(m_rows.size());
    for (const qsizetype row : m_rows)
        out.append(m_records.at(row));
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
