#pragma once

#include <QString>

// Coordinates as the information panels and the map address show them.
namespace CoordinateText {

// Six decimals with a point, whatever the user's locale ("48.858400",
// "-0.127500").
QString sixDecimals(double degrees);

} // namespace CoordinateText
