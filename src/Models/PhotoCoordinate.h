#pragma once

#include <QMetaType>

#include <optional>

// Where a photograph was taken: latitude -90...90 (north positive), longitude
// -180...180 (east positive). Made only through `make`, so every value is in
// range and finite.
class PhotoCoordinate {
public:
    // Absent when either value is out of range or not finite; a zero of either
    // sign is kept as positive zero.
    static std::optional<PhotoCoordinate> make(double latitude, double longitude);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

    friend bool operator==(const PhotoCoordinate& a, const PhotoCoordinate& b)
    {
        return a.m_latitude == b.m_latitude && a.m_longitude == b.m_longitude;
    }

private:
    PhotoCoordinate(double latitude, double longitude) : m_latitude(latitude), m_longitude(longitude) {}

    double m_latitude;
    double m_longitude;
};
