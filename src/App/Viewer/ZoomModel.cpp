/*
 * Keeps magnification and offset consistent while the picture, the viewport, the pixel ratio and
 * the gestures change. Sizes and scales are made sane on entry. Zooms go through zoomTo, which
 * leaves fit mode, or fit, which enters it, and both end in clampOffset. The lock is tested by the
 * gestures and by the refits of resize and setDevicePixelRatio, but not by fit, zoomTo or
 * scrollTo.
 */
#include "App/Viewer/ZoomModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Sizes come from decoders, layouts and screens; NaN or a negative side would
// poison every later offset.
double sane(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

QSizeF saneSize(QSizeF size)
{
    return {sane(size.width()), sane(size.height())};
}

double saneScale(double v)
{
    return std::isfinite(v) && v > 0 ? v : 1;
}

// Centred where the picture is smaller than the viewport, else inside it.
double clampAxis(double offset, double content, double view)
{
    // Content of 400 in a view of 1000 gives −300, which puts the picture's edge at 300 in the
    // viewport.
    if (content <= view)
        return (content - view) / 2;
    if (!std::isfinite(offset))
        return 0;
    return std::clamp(offset, 0.0, content - view);
}

} // namespace

ZoomModel::ZoomModel(FitPolicy policy)
    : m_policy(policy)
{
    clampOffset();
}

double ZoomModel::clampedMagnification(double magnification)
{
    // std::clamp would pass NaN through, as its comparisons with NaN are false.
    if (std::isnan(magnification))
        return 1;
    return std::clamp(magnification, minMagnification, maxMagnification);
}

void ZoomModel::setDocument(QSizeF size, double pixelScale)
{
    size = saneSize(size);
    // One zero side drops the whole size, so hasDocument also guards the divisions in
    // fitMagnification.
    m_document = size.isEmpty() ? QSizeF() : size;
    m_pixelScale = saneScale(pixelScale);
    if (m_fitMode && hasDocument())
        fit();
    else
        clampOffset();
}

void ZoomModel::resize(QSizeF viewport)
{
    viewport = saneSize(viewport);
    if (viewport == m_viewport)
        return;
    // Taken before m_viewport changes, since the old centre is the point to keep.
    const QPointF centre = toDocument(viewportCentre());
    m_viewport = viewport;
    if (m_fitMode && !m_locked && hasDocument()) {
        fit();
        return;
    }
    centerOn(centre);
}

void ZoomModel::setDevicePixelRatio(double ratio)
{
    ratio = saneScale(ratio);
    if (ratio == m_dpr)
        return;
    m_dpr = ratio;
    if (m_fitMode && !m_locked)
        fit();
}

void ZoomModel::setInteractionLocked(bool locked)
{
    m_locked = locked;
}

double ZoomModel::fitMagnification() const
{
    if (!hasDocument())
        return actualSizeMagnification();
    // The smaller ratio shows both sides whole: 4000 × 3000 in 1000 × 600 gives min(0.25, 0.2) =
    // 0.2.
    const double fit = std::min(m_viewport.width() / m_document.width(), m_viewport.height() / m_document.height());
    if (m_policy == FitPolicy::Enlarge)
        return clampedMagnification(fit);
    const double actual = std::max(1.0, m_pixelScale) / m_dpr;
    const double longAtActual = std::max(m_document.width(), m_document.height()) * actual;
    if (longAtActual < tinySide && fit > actual) {
        // Whole device pixels per picture pixel, so every pixel is a block.
        const double factor = std::min(std::floor(enlargedTinySide / longAtActual), std::floor(fit / actual));
        // Not clamped: a 4 × 4 picture at pixel ratio 1 in a large viewport gets factor 128 / 4 =
        // 32, above maxMagnification. A factor of 1 falls through to the ordinary fit.
        if (factor > 1)
            return actual * factor;
    }
    return clampedMagnification(std::min(fit, actual));
}

double ZoomModel::clampedHere(double magnification) const
{
    if (std::isnan(magnification))
        return 1;
    // Without the raised top, zooming out from a tiny picture's fit of 32 would drop to 8 at once
    // instead of 25.6.
    const double top = std::max(maxMagnification, m_policy == FitPolicy::CapAtActualSize ? fitMagnification() : 0.0);
    return std::clamp(magnification, minMagnification, top);
}

double ZoomModel::actualSizeMagnification() const
{
    return clampedMagnification(std::max(1.0, m_pixelScale) / m_dpr);
}

bool ZoomModel::isAtFitMagnification() const
{
    if (!hasDocument())
        return false;
    const double fit = fitMagnification();
    return std::abs(m_magnification - fit) <= fit * 0.01;
}

bool ZoomModel::isZoomedBeyondView() const
{
    if (!hasDocument())
        return false;
    const QSizeF content = contentSize();
    return content.width() > m_viewport.width() + 0.5 || content.height() > m_viewport.height() + 0.5;
}

void ZoomModel::fit()
{
    if (!hasDocument())
        return;
    m_fitMode = true;
    // The magnification must be set before centerOn, which computes the offset from it.
    m_magnification = fitMagnification();
    centerOn({m_document.width() / 2, m_document.height() / 2});
}

void ZoomModel::apply(ZoomAction action)
{
    switch (action) {
    case ZoomAction::fit:
        fit();
        return;
    case ZoomAction::actualSize:
        zoomTo(actualSizeMagnification(), viewportCentre());
        return;
    case ZoomAction::zoomIn:
        // 1.25 × 0.8 is 1, so a step in and a step out cancel unless a limit cuts one short.
        zoomTo(m_magnification * zoomInFactor, viewportCentre());
        return;
    case ZoomAction::zoomOut:
        zoomTo(m_magnification * zoomOutFactor, viewportCentre());
        return;
    }
}

void ZoomModel::doubleClick(QPointF at)
{
    if (m_locked)
        return;
    if (!isAtFitMagnification()) {
        fit();
        return;
    }
    const double actual = actualSizeMagnification();
    // From a fit of 0.2 with an actual size of 1 this goes to 1; from a fit that already is the
    // actual size it goes to 2. The next double click then finds the picture off its fit and fits
    // it again.
    zoomTo(m_magnification * 1.01 < actual ? actual : m_magnification * 2, at);
}

void ZoomModel::ctrlWheel(double dy, bool precise, QPointF at)
{
    if (m_locked || dy == 0 || !std::isfinite(dy))
        return;
    // The exponential makes the result independent of how a scroll is split: two deltas of 5 zoom
    // as much as one of 10, about 1.05 times.
    const double factor = precise ? std::exp(dy * 0.005) : (dy > 0 ? 1.1 : 0.9);
    zoomTo(m_magnification * factor, at);
}

void ZoomModel::pinch(double factor, QPointF at)
{
    if (m_locked || !std::isfinite(factor) || factor <= 0)
        return;
    zoomTo(m_magnification * factor, at);
}

void ZoomModel::pan(QPointF delta)
{
    if (m_locked || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return;
    // The offset runs against the picture's position, so a drag of 10 to the right lowers it by
    // 10.
    m_offset -= delta;
    clampOffset();
}

void ZoomModel::scrollTo(QPointF offset)
{
    m_offset = offset;
    clampOffset();
}

void ZoomModel::zoomTo(double magnification, QPointF at)
{
    if (std::isnan(magnification))
        return;
    // Cleared even when the magnification ends up the same, so later resizes keep it instead of
    // fitting again.
    m_fitMode = false;
    zoomAbout(clampedHere(magnification), at);
}

void ZoomModel::centerOn(QPointF documentPoint)
{
    m_offset = documentPoint * m_magnification - viewportCentre();
    clampOffset();
}

QSizeF ZoomModel::contentSize() const
{
    return m_document * m_magnification;
}

QRectF ZoomModel::imageRect() const
{
    return {-m_offset, contentSize()};
}

QRectF ZoomModel::visibleRect() const
{
    return {m_offset / m_magnification, m_viewport / m_magnification};
}

QSizeF ZoomModel::scrollRange() const
{
    const QSizeF content = contentSize();
    return {std::max(0.0, content.width() - m_viewport.width()), std::max(0.0, content.height() - m_viewport.height())};
}

QPointF ZoomModel::toDocument(QPointF viewportPoint) const
{
    return (viewportPoint + m_offset) / m_magnification;
}

QPointF ZoomModel::toViewport(QPointF documentPoint) const
{
    return documentPoint * m_magnification - m_offset;
}

QPointF ZoomModel::viewportCentre() const
{
    return {m_viewport.width() / 2, m_viewport.height() / 2};
}

void ZoomModel::clampOffset()
{
    const QSizeF content = contentSize();
    m_offset = {clampAxis(m_offset.x(), content.width(), m_viewport.width()),
                clampAxis(m_offset.y(), content.height(), m_viewport.height())};
}

void ZoomModel::zoomAbout(double magnification, QPointF at)
{
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        at = viewportCentre();
    // The anchor needs the old magnification, so it is read first. With offset 0 and magnification
    // 1, the point at 100 is document point 100; at magnification 2 the offset becomes 100 and the
    // point stays at 100. Clamping may still shift it near an edge.
    const QPointF anchor = toDocument(at);
    m_magnification = magnification;
    m_offset = anchor * m_magnification - at;
    clampOffset();
}
