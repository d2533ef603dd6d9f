#pragma once

#include <QColor>

// The colours of the keyboard focus ring every control draws: a band in
// the accent colour with a thin line inside it. The band stands out from
// the surface around the control at 3 : 1 or more (an accent too close to
// the surface moves lighter on a dark one, darker on a light one, keeping
// its hue), and the line stands out from the band, so the ring also shows
// on a control filled with the accent.
namespace FocusRingLook {

inline constexpr double kAim = 3.0;
inline constexpr int kBandWidth = 2;
inline constexpr int kLineWidth = 1;

struct Colors {
    QColor band;
    QColor line;
};

// `accent` and `onAccent` as the theme gives them, `around` the surface the
// ring lies on; all opaque.
Colors colors(const QColor& accent, const QColor& onAccent, const QColor& around);

} // namespace FocusRingLook
