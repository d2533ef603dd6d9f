#pragma once

#include "App/Editor/EditCanvasMapping.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The crop overlay's rectangle and its mouse machine, free of any widget.
// Events come in viewport points (y down); the rectangle is kept in decoded
// pixels, so it stays on the same part of the picture when the viewport is
// resized. A usable selection is at least 8 × 8 points on screen.
class CropSelection {
public:
    static constexpr double handleSize = 8;
    static constexpr double handleHitSize = 16;
    static constexpr double minSelectionSide = 8;

    enum class Drag { none, creating, moving, resizing };

    void setMapping(const EditCanvasMapping& mapping) { m_mapping = mapping; }
    const EditCanvasMapping& mapping() const { return m_mapping; }

    // Back to no selection and no drag (each start of crop mode).
    void reset();

    // Each returns the report for hasCropSelection, when one is due.
    void press(QPointF p);
    std::optional<bool> drag(QPointF p);
    std::optional<bool> release();

    Drag dragMode() const { return m_drag; }
    bool hasSelection() const { return m_selection.has_value(); }
    // In viewport points, as drawn.
    std::optional<QRectF> selectionRect() const;
    // In decoded pixels, as saved.
    std::optional<QRectF> decodedSelection() const { return m_selection; }
    void setSelectionRect(const QRectF& viewportRect);
    bool isUsable() const;

    // The keyboard: without a selection the first step selects the whole
    // picture; then a step moves the rectangle by (dx, dy) viewport points
    // inside the picture, or with `resize` moves its right and bottom edges,
    // never below the usable size. With the file's size known the frame
    // stands on whole file pixels and a step is the nearest whole number of
    // them, at least one. Returns the report for hasCropSelection.
    std::optional<bool> step(double dx, double dy, bool resize);

    // The corner fixed while the one under `p` is dragged, testing the
    // corners as the user sees them: bottom-left, bottom-right, top-left,
    // top-right. None when `p` is on no corner's 16-point square.
    static std::optional<QPointF> resizeAnchor(QPointF p, const QRectF& selection);
    // Where the size label's box (text plus 5 points each side) goes: above
    // the selection, below it when there is no room, kept inside `bounds`.
    static QRectF labelBox(const QRectF& selection, QSizeF textSize, const QRectF& bounds);

private:
    QPointF clamped(QPointF p) const;
    std::optional<bool> stepInFilePixels(double dx, double dy, bool resize, const QRectF& picture);

    EditCanvasMapping m_mapping;
    std::optional<QRectF> m_selection; // decoded pixels
    Drag m_drag = Drag::none;
    QPointF m_anchor;                  // decoded pixels
    QPointF m_grabOffset;              // viewport points
};
