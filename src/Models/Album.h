#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// One row of "albums": a named list of files anywhere on disk.
struct Album {
    std::optional<qint64> id;
    QString name;
    double createdAt = 0;
    qint64 sortIndex = 0;

    bool operator==(const Album& other) const = default;

    static QString tableName() { return QStringLiteral("albums"); }
    static const QStringList& columnNames();
    QVariantMap encode() const;
    static std::optional<Album> decode(const QVariantMap& row);
};

size_t qHash(const Album& album, size_t seed = 0);
