#pragma once

#include "Models/PhotoCoordinate.h"
#include "Services/PhotoLocationLoader.h"

#include <QString>

#include <optional>
#include <variant>

// The photo-location section's state: which file it shows, which file its
// last answer was for, and that answer. An answer for any other key is
// dropped, so a late lookup never shows one file's place for another.
class PhotoLocationState {
public:
    using Key = PhotoLocationLoader::Key;

    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct NoLocation {
        bool operator==(const NoLocation&) const = default;
    };
    struct Located {
        QString latitude;  // six decimals
        QString longitude;
        PhotoCoordinate coordinate;
        bool operator==(const Located&) const = default;
    };
    using View = std::variant<Loading, NoLocation, Located>;

    // True when `key` differs from the current one: the running lookup is
    // stale and a new one must start.
    bool setCurrent(const Key& key);
    // True when the answer was for the current key and is now shown.
    bool apply(const Key& key, const std::optional<PhotoCoordinate>& coordinate);

    const std::optional<Key>& current() const { return m_current; }
    View view() const;

private:
    std::optional<Key> m_current;
    std::optional<Key> m_loaded;
    std::optional<PhotoCoordinate> m_coordinate;
};
