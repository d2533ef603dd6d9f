/*
 * Turns mouse events and arrow steps into one crop rectangle. A press chooses between resizing,
 * moving and creating, drags act on that choice, and the release ends it and drops a rectangle too
 * small to use. Hit tests and limits work in viewport points, but the rectangle and the fixed
 * corner are stored in decoded pixels through the current mapping, which must be set before any
 * event. Keyboard steps are taken only while no drag is under way, and work in whole file pixels
 * when the file's size is known.
 */
#include "App/Editor/CropSelection.h"

#include <algorithm>
#include <cmath>

void CropSelection::reset()
{
    // The anchor and grab offset need no reset, since a press sets the one its drag will read.
    m_selection.reset();
    m_drag = Drag::none;
}

std::optional<QRectF> CropSelection::selectionRect() const
{
    if (!m_selection)
        return std::nullopt;
    return m_mapping.toViewport(*m_selection).normalized();
}

void CropSelection::setSelectionRect(const QRectF& viewportRect)
{
    // Stored without clipping: dragging and stepping keep the rectangle within their limits before
    // they call this.
    m_selection = m_mapping.toDecoded(viewportRect.normalized()).normalized();
}

bool CropSelection::isUsable() const
{
    const std::optional<QRectF> r = selectionRect();
    // A hair of rounding in the round trip through decoded pixels.
    constexpr double slack = 1e-9;
    // The minimum is measured on screen, so the same decoded rectangle can become usable or
    // unusable as the magnification changes.
    return r && r->width() + slack >= minSelectionSide && r->height() + slack >= minSelectionSide;
}

std::optional<QPointF> CropSelection::resizeAnchor(QPointF p, const QRectF& s)
{
    const double half = handleHitSize / 2;
    const struct {
        QPointF corner, anchor;
    } corners[] = {
        {s.bottomLeft(), s.topRight()},
        {s.bottomRight(), s.topLeft()},
        {s.topLeft(), s.bottomRight()},
        {s.topRight(), s.bottomLeft()},
    };
    // On a small selection the squares overlap and the first match wins: in the middle of a
    // 10-point one, all four match and bottom-left is taken.
    for (const auto& c : corners) {
        if (std::abs(p.x() - c.corner.x()) <= half && std::abs(p.y() - c.corner.y()) <= half)
            return c.anchor;
    }
    return std::nullopt;
}

void CropSelection::press(QPointF p)
{
    if (const std::optional<QRectF> s = selectionRect()) {
        // Corners are tested before the inside, because their squares reach 8 points into the
        // selection and a press there would otherwise move it.
        if (const std::optional<QPointF> anchor = resizeAnchor(p, *s)) {
            m_drag = Drag::resizing;
            m_anchor = m_mapping.toDecoded(*anchor);
            return;
        }
        if (s->contains(p)) {
            m_drag = Drag::moving;
            // Keeps the grabbed spot under the pointer: a press at (130, 90) on a selection
            // starting at (100, 80) stores (30, 10).
            m_grabOffset = p - s->topLeft();
            return;
        }
    }
    m_drag = Drag::creating;
    m_anchor = m_mapping.toDecoded(p);
    // A click without a drag therefore clears the old selection, and the release reports false.
    m_selection.reset();
}

std::optional<bool> CropSelection::step(double dx, double dy, bool resize)
{
    if (m_drag != Drag::none || !m_mapping.isValid())
        return std::nullopt;
    // The picture's part of the viewport.
    const QRectF picture = m_mapping.toViewport(QRectF(QPointF(), m_mapping.decodedSize()))
                               .intersected(m_mapping.viewportBounds());
    // A visible part smaller than the usable size cannot hold a frame, so the key does nothing.
    if (picture.width() < minSelectionSide || picture.height() < minSelectionSide)
        return std::nullopt;
    if (m_mapping.filePixels())
        return stepInFilePixels(dx, dy, resize, picture);
    const std::optional<QRectF> shown = selectionRect();
    // The first key only selects; its dx and dy are not applied.
    if (!shown) {
        setSelectionRect(picture);
        return isUsable();
    }
    QRectF r = *shown;
    if (resize) {
        // The left edge stays fixed. With left 100 and the picture ending at 500, a width of 390
        // plus 20 stops at 400. The inner max keeps the upper limit from falling below the lower
        // one, which std::clamp requires.
        r.setWidth(std::clamp(r.width() + dx, minSelectionSide, std::max(minSelectionSide, picture.right() - r.left())));
        r.setHeight(
            std::clamp(r.height() + dy, minSelectionSide, std::max(minSelectionSide, picture.bottom() - r.top())));
    } else {
        r.moveLeft(std::clamp(r.left() + dx, picture.left(), std::max(picture.left(), picture.right() - r.width())));
        r.moveTop(std::clamp(r.top() + dy, picture.top(), std::max(picture.top(), picture.bottom() - r.height())));
    }
    setSelectionRect(r);
    return isUsable();
}

namespace {

// A step of `points` as whole file pixels: never none, so each key moves.
int wholePixels(double points, double pixelsPerPoint)
{
    if (points == 0)
        return 0;
    // One point at 0.3 pixels per point rounds to 0 and is raised to 1; ten points at 2.5 give 25.
    // The sign is put back afterwards, so opposite steps are equally long.
    const int pixels = std::max(1, int(std::lround(std::abs(points) * pixelsPerPoint)));
    return points < 0 ? -pixels : pixels;
}

} // namespace

std::optional<bool> CropSelection::stepInFilePixels(double dx, double dy, bool resize, const QRectF& picture)
{
    // The frame stands on whole file pixels, the ones the save writes: a
    // move keeps its size, where moving both edges by a fraction of a pixel
    // would round them apart by one in turn.
    const std::optional<QRect> bounds = m_mapping.pixelRectInside(m_mapping.toDecoded(picture));
    if (!bounds)
        return std::nullopt;
    const QSizeF perPoint = m_mapping.filePixelsPerPointXY();
    // The smallest usable frame in whole pixels.
    constexpr double noise = 1e-9;
    // Rounded up, so that the frame is not below 8 points: at 1.3 pixels per point, 10.4 becomes
    // 11. The noise term keeps a product a hair above a whole number from costing an extra pixel.
    const int minWidth = int(std::ceil(minSelectionSide * perPoint.width() - noise));
    const int minHeight = int(std::ceil(minSelectionSide * perPoint.height() - noise));
    if (bounds->width() < minWidth || bounds->height() < minHeight)
        return std::nullopt;
    // A frame drawn with the mouse is first snapped to file pixels, then cut to the visible part.
    // If nothing of it is left there, the key selects the whole visible part, as a first key does.
    std::optional<QRect> now = m_selection ? m_mapping.pixelRect(*m_selection) : std::nullopt;
    if (now)
        now = now->intersected(*bounds);
    if (!now || now->isEmpty()) {
        m_selection = m_mapping.fromPixelRect(*bounds);
        return isUsable();
    }
    int left = now->x(), top = now->y(), width = now->width(), height = now->height();
    // These edges are exclusive, one past the last pixel, so that width is simply right minus
    // left.
    const int right = bounds->x() + bounds->width(), bottom = bounds->y() + bounds->height();
    const int nx = wholePixels(dx, perPoint.width()), ny = wholePixels(dy, perPoint.height());
    if (resize) {
        width = std::clamp(width + nx, minWidth, std::max(minWidth, right - left));
        height = std::clamp(height + ny, minHeight, std::max(minHeight, bottom - top));
    } else {
        left = std::clamp(left + nx, bounds->x(), std::max(bounds->x(), right - width));
        top = std::clamp(top + ny, bounds->y(), std::max(bounds->y(), bottom - height));
    }
    m_selection = m_mapping.fromPixelRect(QRect(left, top, width, height));
    return isUsable();
}

QPointF CropSelection::clamped(QPointF p) const
{
    // The limit is the viewport, not the picture, so a dragged rectangle may reach past the
    // picture's edge.
    const QSizeF b = m_mapping.viewportSize;
    return {std::min(std::max(p.x(), 0.0), b.width()), std::min(std::max(p.y(), 0.0), b.height())};
}

std::optional<bool> CropSelection::drag(QPointF raw)
{
    const QPointF p = clamped(raw);
    const QSizeF b = m_mapping.viewportSize;
    switch (m_drag) {
    case Drag::none:
        return std::nullopt;
    case Drag::moving: {
        const std::optional<QRectF> s = selectionRect();
        if (!s)
            return std::nullopt;
        const double w = s->width(), h = s->height();
        // Limits the top-left corner so that the whole rectangle stays in view: 200 wide in a
        // 500-point viewport, x ends at 300. A rectangle larger than the viewport is held at 0.
        const double x = std::min(std::max(p.x() - m_grabOffset.x(), 0.0), std::max(b.width() - w, 0.0));
        const double y = std::min(std::max(p.y() - m_grabOffset.y(), 0.0), std::max(b.height() - h, 0.0));
        setSelectionRect(QRectF(x, y, w, h));
        break;
    }
    case Drag::creating:
    case Drag::resizing: {
        // The pointer may cross the fixed corner: with the anchor at 200 and the pointer at 150,
        // the rectangle starts at 150 and is 50 wide.
        const QPointF a = m_mapping.toViewport(m_anchor);
        setSelectionRect(QRectF(QPointF(std::min(p.x(), a.x()), std::min(p.y(), a.y())),
                                QSizeF(std::abs(p.x() - a.x()), std::abs(p.y() - a.y()))));
        break;
    }
    }
    return isUsable();
}

std::optional<bool> CropSelection::release()
{
    m_drag = Drag::none;
    // A release leaves a usable rectangle unchanged, so no report is due.
    if (isUsable())
        return std::nullopt;
    m_selection.reset();
    return false;
}

QRectF CropSelection::labelBox(const QRectF& s, QSizeF text, const QRectF& bounds)
{
    const double w = text.width() + 10, h = text.height() + 10;
    double x = s.left();
    double y = s.top() - 6 - h;
    // With bounds starting at 0, a selection top of 20 and a text 16 high, the box would start at
    // 20 - 6 - 26 = -12, so it goes below.
    if (y < bounds.top())
        y = s.bottom() + 6;
    // A box wider than the bounds is aligned with their left edge.
    x = std::min(std::max(x, bounds.left()), std::max(bounds.right() - w, bounds.left()));
    y = std::min(std::max(y, bounds.top()), std::max(bounds.bottom() - h, bounds.top()));
    return {x, y, w, h};
}
