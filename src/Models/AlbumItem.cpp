/*
 * Turns an album's file entry into a map of database column values and back, both directions
 * indexing the keys by their position in columnNames().
 */
#include "Models/AlbumItem.h"

#include <QHashFunctions>

const QStringList& AlbumItem::columnNames()
{
    static const QStringList names = {QStringLiteral("album_id"), QStringLiteral("path"), QStringLiteral("bookmark"),
                                      QStringLiteral("added_at")};
    return names;
}

QVariantMap AlbumItem::encode() const
{
    const QStringList& k = columnNames();
    return {
        {k[0], albumID},
        {k[1], path},
        {k[2], bookmark ? QVariant(*bookmark) : QVariant()},
        {k[3], addedAt},
    };
}

std::optional<AlbumItem> AlbumItem::decode(const QVariantMap& row)
{
    const QStringList& k = columnNames();
    // Index 2, the bookmark, is left out of this check: a row without one is still valid and
    // leaves item.bookmark empty.
    for (int i : {0, 1, 3}) {
        if (row.value(k[i]).isNull())
            return std::nullopt;
    }
    AlbumItem item;
    item.albumID = row.value(k[0]).toLongLong();
    item.path = row.value(k[1]).toString();
    if (!row.value(k[2]).isNull())
        item.bookmark = row.value(k[2]).toByteArray();
    item.addedAt = row.value(k[3]).toDouble();
    return item;
}

size_t qHash(const AlbumItem& item, size_t seed)
{
    // -0.0 and 0.0 compare equal and so must hash alike. has_value() is hashed too, as an absent
    // bookmark and an empty one compare unequal.
    const double addedAt = item.addedAt == 0 ? 0.0 : item.addedAt;
    return qHashMulti(seed, item.albumID, item.path, item.bookmark.has_value(), item.bookmark.value_or(QByteArray()),
                      addedAt);
}
