#pragma once

#include "App/Viewer/ZoomAction.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The zoom and scroll position of one picture in a viewport, free of any
// widget. Viewport coordinates are device-independent pixels with the origin
// at the viewport's top-left; document coordinates are pixels of the picture
// shown. Magnification is viewport pixels per document pixel, so 1 ÷ the
// device pixel ratio shows one picture pixel per device pixel.
//
// A picture smaller than the viewport on an axis is centred on that axis;
// otherwise the offset keeps the viewport inside the picture. The offset is
// the document's top-left corner, magnified, seen from the viewport's
// top-left, negated: viewport point = document point × magnification − offset.
class ZoomModel {
public:
    static constexpr double minMagnification = 0.05;
    static constexpr double maxMagnification = 8;
    static constexpr double zoomInFactor = 1.25;
    static constexpr double zoomOutFactor = 0.8;
    // The viewer's fit shows a picture whose long side is under `tinySide`
    // viewport pixels at actual size (an icon, a few pixels) enlarged by a
    // whole factor, each pixel a crisp block, its long side up to
    // `enlargedTinySide`, within the viewport.
    static constexpr double tinySide = 32;
    static constexpr double enlargedTinySide = 128;

    enum class FitPolicy {
        // The viewer: never enlarged beyond one picture pixel per device pixel.
        CapAtActualSize,
        // Compare: the whole picture visible, small ones enlarged up to the maximum.
        Enlarge,
    };

    explicit ZoomModel(FitPolicy policy = FitPolicy::CapAtActualSize);

    FitPolicy fitPolicy() const { return m_policy; }

    // The picture shown: its size in pixels and how many decoded pixels one of
    // them stands for (above 1 for a reduced preview or a placeholder
    // thumbnail). An empty, negative or non-finite size means no picture. A
    // fitted picture is fitted again; otherwise the magnification stays.
    void setDocument(QSizeF size, double pixelScale = 1);
    bool hasDocument() const { return !m_document.isEmpty(); }
    QSizeF documentSize() const { return m_document; }
    double documentPixelScale() const { return m_pixelScale; }

    // A new viewport size. A fitted picture stays fitted (unless locked);
    // otherwise the magnification stays and the point at the centre stays there.
    void resize(QSizeF viewport);
    QSizeF viewportSize() const { return m_viewport; }

    // Device pixels per viewport pixel; a fitted picture is fitted again.
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return m_dpr; }

    // While locked (an edit mode is on) the gestures do nothing and resizing
    // does not refit; zoom requests and scroll bars still work.
    void setInteractionLocked(bool locked);
    bool isInteractionLocked() const { return m_locked; }

    double magnification() const { return m_magnification; }
    QPointF offset() const { return m_offset; }
    // Whether the magnification follows the viewport's size.
    bool isFitMode() const { return m_fitMode; }

    // The magnification that shows the whole picture, capped as the policy
    // says, within the range (a tiny picture's enlargement above it); the
    // actual size without a picture.
    double fitMagnification() const;
    // One decoded pixel per device pixel, within the range.
    double actualSizeMagnification() const;
    // At the fit magnification within 1 %; false without a picture.
    bool isAtFitMagnification() const;
    // The magnified picture overflows the viewport by more than half a pixel.
    bool isZoomedBeyondView() const;

    // Enters fit mode at the fit magnification, centred; nothing without a picture.
    void fit();
    void apply(ZoomAction action);
    // Fits when not at the fit magnification, else zooms in about `at`: to the
    // actual size when that is more than 1 % larger, else twice, at most the
    // maximum.
    void doubleClick(QPointF at);
    // Ctrl with the wheel about `at`: exp(dy × 0.005) for precise deltas, else
    // 1.1 up and 0.9 down. dy of 0 does nothing.
    void ctrlWheel(double dy, bool precise, QPointF at);
    // A pinch step multiplying the magnification by `factor` about `at`.
    void pinch(double factor, QPointF at);
    // Moves the picture by `delta` viewport pixels (it follows the pointer).
    void pan(QPointF delta);
    // The scroll bars: the offset asked for, kept in range. Works while locked.
    void scrollTo(QPointF offset);
    // Leaves fit mode and sets the magnification (kept in range) so that the
    // document point under `at` stays there, as far as the picture allows.
    void zoomTo(double magnification, QPointF at);
    // Scrolls so that the document point lies at the viewport's centre, as far
    // as the picture allows.
    void centerOn(QPointF documentPoint);

    // The picture's size at the current magnification.
    QSizeF contentSize() const;
    // Where the picture lies in the viewport.
    QRectF imageRect() const;
    // The viewport in document coordinates (may reach beyond the picture).
    QRectF visibleRect() const;
    // The largest offset of each axis; 0 where the picture fits.
    QSizeF scrollRange() const;
    QPointF toDocument(QPointF viewportPoint) const;
    QPointF toViewport(QPointF documentPoint) const;

    static double clampedMagnification(double magnification);

private:
    QPointF viewportCentre() const;
    // The range's top for this picture: the maximum, or a tiny picture's fit.
    double clampedHere(double magnification) const;
    void clampOffset();
    void zoomAbout(double magnification, QPointF at);

    FitPolicy m_policy;
    QSizeF m_document;
    double m_pixelScale = 1;
    QSizeF m_viewport;
    double m_dpr = 1;
    bool m_locked = false;
    double m_magnification = 1;
    QPointF m_offset;
    bool m_fitMode = false;
};
