#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// One row of "album_items": a file in an album, keyed by album and path.
struct AlbumItem {
    qint64 albumID = 0;
    QString path;
    // Re-finds the file after it was renamed outside the program.
    std::optional<QByteArray> bookmark;
    double addedAt = 0;

    bool operator==(const AlbumItem& other) const = default;

    static QString tableName() { return QStringLiteral("album_items"); }
    static const QStringList& columnNames();
    QVariantMap encode() const;
    static std::optional<AlbumItem> decode(const QVariantMap& row);
};

size_t qHash(const AlbumItem& item, size_t seed = 0);
