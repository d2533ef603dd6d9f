#include "Utilities/CoordinateText.h"

namespace CoordinateText {

QString sixDecimals(double degrees)
{
    // QString::asprintf formats in the C locale.
    return QString::asprintf("%.6f", degrees);
}

} // namespace CoordinateText
