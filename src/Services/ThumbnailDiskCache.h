#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

// The thumbnails kept between runs: a file per key in one folder, PNG where
// the thumbnail shows transparency, else JPEG. The folder is private (0700,
// its files 0600: previews of private pictures).
//
// One version of each file is kept. A thumbnail made from the file as it is
// now takes the place of the file's other versions, older or newer (an undo
// or a copy that keeps times puts an older time back); one asked under
// another time (a stale listing) only replaces older ones. The first listing
// of the folder removes earlier formats and, for each file, the versions
// other than the current one this run met, else all but the newest.
// Thread-safe.
class ThumbnailDiskCache {
public:
    // Part of every file's name: files of an earlier format (version 1 stored
    // transparent thumbnails on white) are never read, so they are made again.
    static constexpr int kFormatVersion = 2;

    // Makes the folder (0700) where it is missing; nothing is listed yet.
    explicit ThumbnailDiskCache(const QString& directory);
    ThumbnailDiskCache(const ThumbnailDiskCache&) = delete;
    ThumbnailDiskCache& operator=(const ThumbnailDiskCache&) = delete;

    QString directory() const { return m_directory; }

    // SHA-256 of the path, the size and the time in whole milliseconds (none
    // when absent or out of range).
    static QString keyFor(const QString& path, int maxPixelSize, std::optional<double> modifiedAt);
    // Whole milliseconds, halves away from zero; nothing when the value does
    // not fit a signed 64-bit integer (a key without a time is never read).
    static std::optional<qint64> milliseconds(std::optional<double> seconds);
    // Removes thumbnails written by an older format from `directory`
    // (nothing else: only names this cache makes); returns how many went.
    static int removeOutdatedFiles(const QString& directory);

    // Lists the folder once (slow on a large cache: not on the main thread);
    // files left 0644 by earlier runs become 0600.
    void index();
    QString fileFor(const QString& key) const;
    // Nothing for a missing, cut short or undecodable file.
    std::optional<QImage> read(const QString& key) const;
    // `ofTheFileNow`: the image was read from the file while it had the
    // key's time, so the key is its current version.
    void write(const QImage& image, const QString& key, bool ofTheFileNow);

private:
    // A version on disk: size and time in milliseconds (the lowest value for none).
    struct Version {
        int size = 0;
        qint64 time = 0;
        bool operator==(const Version&) const = default;
    };
    struct Entry {
        std::vector<Version> versions;
        // The time of the file as this run last read it.
        std::optional<qint64> current;
    };
    void remove(const QStringList& names) const;

    QString m_directory;
    bool m_narrowed = false; // the folder was wider than 0700: its files may be too
    mutable QMutex m_mutex;
    // By the path hash's first 64 bits.
    std::unordered_map<quint64, Entry> m_index;
    bool m_indexed = false;
};
