#pragma once

#include "App/Theme/FocusRingLook.h"
#include "App/Viewer/WheelStepper.h"
#include "App/Viewer/ZoomAction.h"
#include "App/Viewer/ZoomModel.h"
#include "Editing/ImageAdjustments.h"
#include "Services/ViewerImage.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QGestureEvent;
class QNativeGestureEvent;

// The viewer's picture: one decoded image in a zoomable, pannable scroll
// area. It paints only what is exposed, from the mip level nearest above the
// screen's resolution, in bands, and pans by moving the pixels already drawn.
// Until the decode arrives a placeholder (the grid's thumbnail) stretched
// over the picture's place stands in for it.
//
// Zoom by request (keys, toolbar), Ctrl with the wheel, pinch and
// double-click; a drag pans; the plain wheel steps to the neighbours. While
// locked (an edit mode) only zoom requests and the scroll bars work.
class ImageCanvasView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Phase {
        empty,       // nothing: before a load, after a failed one
        placeholder, // the thumbnail, stretched over the picture's place
        picture,     // the decoded picture
    };

    explicit ImageCanvasView(QWidget* parent = nullptr);
    // The comparison's sides fit with `ZoomModel::FitPolicy::Enlarge`.
    explicit ImageCanvasView(ZoomModel::FitPolicy policy, QWidget* parent = nullptr);

    // A stand-in until the picture arrives: `image` stretched over a picture
    // of `pictureSize` decoded pixels, fitted.
    void showPlaceholder(const QImage& image, QSizeF pictureSize);
    // The decoded picture with its mip levels, over its document size.
    // Replacing a placeholder, or the reduced picture of the same file, of
    // the same size keeps the zoom; any other size fits anew.
    void showPicture(std::shared_ptr<const ViewerImage> picture);
    // A reduced picture is drawn at more than a device pixel per pixel: the
    // full one has something to show.
    bool needsFullPicture() const;
    // A new decode of the file shown (rewritten on disk): of the same size it
    // keeps the zoom and scroll position, of another it fits anew.
    void replacePicture(std::shared_ptr<const ViewerImage> picture);
    // Nothing shown (a load started without a placeholder, or failed).
    void clear();

    Phase phase() const { return m_phase; }
    // The picture's size in decoded pixels (the placeholder's expected one).
    QSizeF pictureSize() const { return m_zoom.documentSize(); }
    const QImage& placeholder() const { return m_placeholder; }
    const std::shared_ptr<const ViewerImage>& picture() const { return m_picture; }

    // Adjust mode's picture: the colour result (null: the decoded picture's
    // own pixels) turned and flipped as `geometry` says while painting, on
    // the canvas `rotatedCanvasSize` gives, white under opaque formats. The
    // zoom keeps counting in decoded pixels; only a new angle or canvas mode
    // refits. Removing it shows the decoded picture fitted. A new picture
    // removes it.
    struct AdjustmentPreview {
        QImage colour;
        ImageAdjustments geometry;
        bool opaque = true;
    };
    void setAdjustmentPreview(std::optional<AdjustmentPreview> preview);
    // The picture's drawn size in device pixels once fitted, as adjust mode
    // shows it: an upright preview of this size is painted pixel for pixel.
    QSize fittedPictureSize() const;
    const std::optional<AdjustmentPreview>& adjustmentPreview() const { return m_preview; }
    // The adjusted picture as adjust mode shows it fitted, upright, in device
    // pixels (null without a preview): what stands in once it is saved in
    // place, until the file's new picture is decoded.
    QImage adjustedPicture() const;

    const ZoomModel& zoom() const { return m_zoom; }
    void applyZoom(ZoomAction action);
    void setInteractionLocked(bool locked);
    bool isInteractionLocked() const { return m_zoom.isInteractionLocked(); }

    // Keyboard focus shows as a ring inside the edge, in the accent colour
    // with a light line inside it (the accent alone can match the stage or
    // a band beside it), only when it came by a key (Tab, Shift+Tab, a
    // shortcut): a click on the picture marks nothing.
    static constexpr int focusRingWidth = FocusRingLook::kBandWidth;
    static constexpr int focusRingInnerWidth = FocusRingLook::kLineWidth;
    bool showsFocusRing() const { return m_focusRing; }

    // Called with +1 or −1 when the wheel asks for the next or previous file.
    std::function<void(int step)> onStepImage;
    // A context menu at a global position (the owner builds it).
    std::function<void(const QPoint& globalPos)> onContextMenu;
    // Paints the backdrop for a rectangle of the viewport. `uniform` says it
    // is one colour, so moved pixels may carry it along.
    using BackgroundPainter = std::function<void(QPainter& painter, const QRect& viewportRect)>;
    void setBackground(BackgroundPainter painter, bool uniform);

    // What the last paint drew from, for tests: the level (−1 for the
    // placeholder) and whether it was smoothed.
    struct PaintInfo {
        int level = -1;
        bool smooth = false;
        bool operator==(const PaintInfo&) const = default;
    };
    std::optional<PaintInfo> lastPaint() const { return m_lastPaint; }
    // Told what each frame showed, once it is painted (tests watch frames).
    std::function<void(Phase shown)> onPainted;

Q_SIGNALS:
    // The magnification, fit mode or scroll position changed.
    void zoomChanged();

protected:
    // Runs `change` on the zoom model and scrolls or repaints what it moved.
    void changeZoomWith(const std::function<void(ZoomModel&)>& change);

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Runs `change` on the model, then scrolls or repaints what it moved.
    template <class Change>
    void changeZoom(Change change);
    void syncViewport();
    void syncScrollBars();
    void paintPicture(QPainter& painter, const QRect& exposed, const QRectF& imageRect);
    void paintPreview(QPainter& painter, const QRectF& imageRect);
    void paintFocusRing(QPainter& painter);
    // The viewport's band the ring covers.
    QRegion focusRingBand() const;
    void setFocusRing(bool shown);
    // Where an upright preview of the shown size lies, in device pixels.
    std::optional<QRect> previewPixels(const QRectF& imageRect) const;
    QRectF drawnImageRect() const;
    static QRectF drawnImageRect(const ZoomModel& zoom);
    bool handleNativeGesture(QNativeGestureEvent* event);
    bool handleGesture(QGestureEvent* event);

    ZoomModel m_zoom;
    WheelStepper m_stepper;
    Phase m_phase = Phase::empty;
    QImage m_placeholder;
    std::shared_ptr<const ViewerImage> m_picture;
    BackgroundPainter m_background;
    bool m_uniformBackground = true;
    std::optional<QPointF> m_dragFrom;
    bool m_syncingBars = false;
    std::optional<PaintInfo> m_lastPaint;
    std::optional<AdjustmentPreview> m_preview;
    bool m_focusRing = false;
};
