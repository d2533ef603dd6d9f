/*
 * Carries zoom and position from one zoom model to the other as ratios, so neither picture's pixel
 * size matters. The source's centre is read first, then the other side is fitted or zoomed, and
 * centred last.
 */
#include "App/Compare/CompareZoomSync.h"

#include "App/Viewer/ZoomModel.h"

#include <cmath>

QPointF CompareZoomSync::relativeCentre(const ZoomModel& zoom)
{
    const QSizeF document = zoom.hasDocument() ? zoom.documentSize() : QSizeF(0, 0);
    const QRectF visible = zoom.visibleRect();
    const QPointF centre = visible.center();
    const double rx = document.width() > visible.width() ? centre.x() / document.width() : 0.5;
    const double ry = document.height() > visible.height() ? centre.y() / document.height() : 0.5;
    return {rx, ry};
}

void CompareZoomSync::mirror(const ZoomModel& source, ZoomModel& other)
{
    const double sourceFit = source.fitMagnification();
    const double otherFit = other.fitMagnification();
    // The negated tests also stop on NaN; the source's fit is a divisor below.
    if (!(sourceFit > 0) || !(otherFit > 0) || !std::isfinite(sourceFit) || !std::isfinite(otherFit))
        return;
    // Taken before anything changes.
    const QPointF relative = relativeCentre(source);
    if (source.isFitMode()) {
        other.fit();
        // If the other side does not end up in fit mode, the explicit magnification below is used
        // instead.
        if (other.isFitMode())
            return;
    }
    // A source fitting at 0.5 and shown at 1.0 is at twice its fit, so another side fitting at
    // 0.25 goes to 0.5.
    const double target = ZoomModel::clampedMagnification(otherFit * source.magnification() / sourceFit);
    const QSizeF viewport = other.viewportSize();
    other.zoomTo(target, QPointF(viewport.width() / 2, viewport.height() / 2));
    if (other.hasDocument()) {
        const QSizeF document = other.documentSize();
        other.centerOn(QPointF(relative.x() * document.width(), relative.y() * document.height()));
    }
}
