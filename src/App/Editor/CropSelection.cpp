#include "App/Editor/CropSelection.h"

#include <algorithm>
#include <cmath>

void CropSelection::reset()
{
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
    m_selection = m_mapping.toDecoded(viewportRect.normalized()).normalized();
}

bool CropSelection::isUsable() const
{
    const std::optional<QRectF> r = selectionRect();
    // A hair of rounding in the round trip through decoded pixels.
    constexpr double slack = 1e-9;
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
    for (const auto& c : corners) {
        if (std::abs(p.x() - c.corner.x()) <= half && std::abs(p.y() - c.corner.y()) <= half)
            return c.anchor;
    }
    return std::nullopt;
}

void CropSelection::press(QPointF p)
{
    if (const std::optional<QRectF> s = selectionRect()) {
        if (const std::optional<QPointF> anchor = resizeAnchor(p, *s)) {
            m_drag = Drag::resizing;
            m_anchor = m_mapping.toDecoded(*anchor);
            return;
        }
        if (s->contains(p)) {
            m_drag = Drag::moving;
            m_grabOffset = p - s->topLeft();
            return;
        }
    }
    m_drag = Drag::creating;
    m_anchor = m_mapping.toDecoded(p);
    m_selection.reset();
}

std::optional<bool> CropSelection::step(double dx, double dy, bool resize)
{
    if (m_drag != Drag::none || !m_mapping.isValid())
        return std::nullopt;
    // The picture's part of the viewport.
    const QRectF picture = m_mapping.toViewport(QRectF(QPointF(), m_mapping.decodedSize()))
                               .intersected(m_mapping.viewportBounds());
    if (picture.width() < minSelectionSide || picture.height() < minSelectionSide)
        return std::nullopt;
    const std::optional<QRectF> shown = selectionRect();
    if (!shown) {
        setSelectionRect(picture);
        return isUsable();
    }
    QRectF r = *shown;
    if (resize) {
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

QPointF CropSelection::clamped(QPointF p) const
{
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
        const double x = std::min(std::max(p.x() - m_grabOffset.x(), 0.0), std::max(b.width() - w, 0.0));
        const double y = std::min(std::max(p.y() - m_grabOffset.y(), 0.0), std::max(b.height() - h, 0.0));
        setSelectionRect(QRectF(x, y, w, h));
        break;
    }
    case Drag::creating:
    case Drag::resizing: {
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
    if (y < bounds.top())
        y = s.bottom() + 6;
    x = std::min(std::max(x, bounds.left()), std::max(bounds.right() - w, bounds.left()));
    y = std::min(std::max(y, bounds.top()), std::max(bounds.bottom() - h, bounds.top()));
    return {x, y, w, h};
}
