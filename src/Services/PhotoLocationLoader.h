#pragma once

#include "Models/PhotoCoordinate.h"

#include <QFuture>
#include <QHashFunctions>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QThreadPool;

// Capture locations of files, read in the background at low priority and
// remembered for the 32 most recently read files (a "no location" answer
// included), so showing a file again does not open it again.
class PhotoLocationLoader {
public:
    // A file at one modification time; an edited file is a new key.
    struct Key {
        QString path;
        double modifiedAt = 0; // seconds since 1970

        friend bool operator==(const Key& a, const Key& b)
        {
            return a.path == b.path && a.modifiedAt == b.modifiedAt;
        }
    };

    using Result = std::optional<PhotoCoordinate>;
    using Reader = std::function<Result(const QString& path)>;

    static constexpr int Capacity = 32;

    // `reader` reads one file's location (ImageMetadata::gpsCoordinateOf by
    // default); `pool` runs the reads (a small low-priority pool of our own
    // when null). The pool must outlive the loader.
    explicit PhotoLocationLoader(Reader reader = {}, QThreadPool* pool = nullptr);
    ~PhotoLocationLoader();

    PhotoLocationLoader(const PhotoLocationLoader&) = delete;
    PhotoLocationLoader& operator=(const PhotoLocationLoader&) = delete;

    // The process-wide loader, created on first use.
    static PhotoLocationLoader& shared();

    // The location of the file named by `key`, absent when it has none. A
    // cached answer comes back ready. Cancel the future to stop the request:
    // a cancelled request has no result and leaves the cache as it was.
    QFuture<Result> coordinateFor(const Key& key);

    // Keys in the cache, oldest first.
    std::vector<Key> cachedKeys() const;

private:
    struct Entry {
        Key key;
        Result coordinate;
    };

    void store(const Key& key, const Result& coordinate);

    Reader m_reader;
    QThreadPool* m_pool;
    QThreadPool* m_ownPool = nullptr;
    mutable QMutex m_mutex;
    std::vector<Entry> m_cache; // oldest first
};

inline size_t qHash(const PhotoLocationLoader::Key& key, size_t seed = 0)
{
    // +0.0 and -0.0 are equal keys and must hash alike.
    const double time = key.modifiedAt == 0 ? 0.0 : key.modifiedAt;
    return qHashMulti(seed, key.path, time);
}
