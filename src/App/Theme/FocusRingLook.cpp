#include "App/Theme/FocusRingLook.h"

#include "App/Theme/TextContrast.h"

namespace FocusRingLook {

Colors colors(const QColor& accent, const QColor& onAccent, const QColor& around)
{
    Colors c;
    c.band = TextContrast::groundFor(around, accent, kAim);
    // The theme's text-on-accent colour when it stands out from the band,
    // else white or black, whichever does more.
    if (TextContrast::ratio(onAccent, c.band) >= kAim) {
        c.line = onAccent;
    } else {
        const QColor white(Qt::white), black(Qt::black);
        c.line = TextContrast::ratio(white, c.band) >= TextContrast::ratio(black, c.band) ? white : black;
    }
    return c;
}

} // namespace FocusRingLook
