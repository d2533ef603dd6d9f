/*
 * Turns an album into a map of database column values and back, with columnNames() as the one key
 * order that both directions index by position.
 */
#include "Models/Album.h"

#include <QHashFunctions>

const QStringList& Album::columnNames()
{
    static const QStringList names = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("created_at"),
                                      QStringLiteral("sort_index")};
    return names;
}

QVariantMap Album::encode() const
{
    const QStringList& k = columnNames();
    return {
        {k[0], id ? QVariant::fromValue(*id) : QVariant()},
        {k[1], name},
        {k[2], createdAt},
        {k[3], sortIndex},
    };
}

std::optional<Album> Album::decode(const QVariantMap& row)
{
    const QStringList& k = columnNames();
    // A missing key counts as null too, since value() then gives an invalid QVariant. A null id is
    // accepted and leaves album.id empty.
    for (int i : {1, 2, 3}) {
        if (row.value(k[i]).isNull())
            return std::nullopt;
    }
    Album album;
    if (!row.value(k[0]).isNull())
        album.id = row.value(k[0]).toLongLong();
    album.name = row.value(k[1]).toString();
    album.createdAt = row.value(k[2]).toDouble();
    album.sortIndex = row.value(k[3]).toLongLong();
    return album;
}

size_t qHash(const Album& album, size_t seed)
{
    // The defaulted == holds -0.0 and 0.0 equal, so both become 0.0 here: equal albums must hash
    // alike.
    const double createdAt = album.createdAt == 0 ? 0.0 : album.createdAt;
    return qHashMulti(seed, album.id.has_value(), album.id.value_or(0), album.name, createdAt, album.sortIndex);
}
