#pragma once

#include <QPointF>

class ZoomModel;

// Keeps the two sides of the comparison at the same place: the other side
// takes the same multiple of its own fit magnification and shows the same
// relative point of its picture in the middle. The two pictures may differ
// in pixel size, so equal magnifications would not line them up.
class CompareZoomSync {
public:
    // The point of the picture at the viewport's centre, as a fraction of the
    // picture's size; 0.5 on an axis where the whole picture is visible, and
    // on both without a picture.
    static QPointF relativeCentre(const ZoomModel& zoom);

    // Sets `other` from `source`. The fits are read now, not remembered from
    // the load, so a resize that changes one side's limiting axis still gives
    // both sides the same multiple of their fits. A fitted source leaves the
    // other side fitted too, so both follow later resizes.
    static void mirror(const ZoomModel& source, ZoomModel& other);
};
