/*
 * Shows a placeholder or a picture in a scroll area, zoomed and panned by mouse, wheel, gestures,
 * scroll bars and callers. m_zoom holds the document size, scale and offset, m_phase tells which
 * image is shown, and m_preview may take a picture's place on screen. Changes of zoom or offset by
 * the user pass through changeZoom, which compares the drawn rectangle before and after and either
 * moves the pixels on screen or repaints. Changes of content or viewport set the model directly,
 * then the scroll bars. Painting reads this state and changes no zoom, but queues syncViewport
 * when the screen's density differs.
 */
#include "Views/Viewer/ImageCanvasView.h"

#include "Views/Common/BandedPainting.h"
#include "Views/Common/FocusKeys.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Allows for the error of divisions by the density: 3.0000001 counts as whole, 3.5 does not.
bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

// The whole pixels inside `r`.
QRect innerRect(const QRectF& r)
{
    // Edges round inwards: 10.2 to 20.7 becomes 11 to 20, nine pixels. The 1e-6 keeps an edge at
    // 10.0000001 on 10 instead of 11. Callers skip the backdrop in this area, so a pixel the
    // picture covers in part must not belong to it.
    const int left = int(std::ceil(r.left() - 1e-6)), top = int(std::ceil(r.top() - 1e-6));
    const int right = int(std::floor(r.right() + 1e-6)), bottom = int(std::floor(r.bottom() + 1e-6));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace

ImageCanvasView::ImageCanvasView(QWidget* parent)
    : ImageCanvasView(ZoomModel::FitPolicy::CapAtActualSize, parent)
{
}

ImageCanvasView::ImageCanvasView(ZoomModel::FitPolicy policy, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_zoom(policy)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every pixel is painted here, backdrop included, so pans can move the
    // pixels already drawn.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->grabGesture(Qt::PinchGesture);
    // The model needs the density and the view's size before a first picture can be fitted.
    m_zoom.setDevicePixelRatio(devicePixelRatioF());
    m_zoom.resize(viewport()->size());
}

void ImageCanvasView::setBackground(BackgroundPainter painter, bool uniform)
{
    // `uniform` promises a backdrop that looks the same wherever it is moved. changeZoom then
    // scrolls the whole viewport with it; a pattern passed as uniform would travel with the
    // picture.
    m_background = std::move(painter);
    m_uniformBackground = uniform;
    viewport()->update();
}

// ---- what is shown ----

void ImageCanvasView::showPlaceholder(const QImage& image, QSizeF pictureSize)
{
    if (image.isNull() || pictureSize.isEmpty()) {
        clear();
        return;
    }
    m_placeholder = image;
    m_picture.reset();
    m_phase = Phase::placeholder;
    m_lastPaint.reset();
    m_zoom.setDocument(pictureSize);
    m_zoom.fit();
    syncScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageCanvasView::showPicture(std::shared_ptr<const ViewerImage> picture)
{
    if (!picture || picture->image().isNull()) {
        clear();
        return;
    }
    // The same object again keeps the zoom and any preview, with no repaint and no signal.
    if (picture == m_picture)
        return;
    const QSizeF size = picture->documentSize();
    // The full picture following the reduced one of the same file.
    const bool samePicture = m_phase == Phase::picture && m_picture->isReduced()
                             && m_picture->key() == picture->key() && m_picture->documentSize() == size;
    if (samePicture && m_preview) {
        // Adjust mode's preview stays over the same document; the sharper
        // pixels come in under it.
        m_picture = std::move(picture);
        m_lastPaint.reset();
        viewport()->update();
        return;
    }
    // The placeholder, or the reduced picture of the same file, stood for a
    // picture of this size: keep what the user did meanwhile. Anything else
    // (a RAW preview of another size, a reload of an edited file, a first
    // picture) starts fitted.
    const QSizeF expected = m_zoom.documentSize();
    // One unit of difference on each side counts as the same size: a placeholder announced as 4000
    // × 3000 keeps its zoom for a picture of 4001 × 3000 and is fitted anew for 4002 × 3000.
    // `expected` has to be read before setDocument replaces it, and samePicture worked out before
    // m_picture is.
    const bool keepZoom = samePicture
                          || (m_phase == Phase::placeholder && std::abs(expected.width() - size.width()) <= 1
                              && std::abs(expected.height() - size.height()) <= 1);
    m_picture = std::move(picture);
    m_placeholder = QImage();
    m_phase = Phase::picture;
    m_preview.reset();
    m_lastPaint.reset();
    m_zoom.setDocument(size);
    if (!keepZoom)
        m_zoom.fit();
    syncScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageCanvasView::replacePicture(std::shared_ptr<const ViewerImage> picture)
{
    // Over the document size: a reduced decode stands for a picture as large
    // as the full one shown before.
    if (m_phase != Phase::picture || !picture || picture->image().isNull()
        || picture->documentSize() != m_picture->documentSize()) {
        showPicture(std::move(picture));
        return;
    }
    // Zoom, offset and scroll bars are left as they are and zoomChanged is not sent; just the
    // pixels are drawn again.
    m_picture = std::move(picture);
    m_preview.reset();
    m_lastPaint.reset();
    viewport()->update();
}

void ImageCanvasView::clear()
{
    const bool wasEmpty = m_phase == Phase::empty;
    m_preview.reset();
    m_picture.reset();
    m_placeholder = QImage();
    m_phase = Phase::empty;
    m_lastPaint.reset();
    // Ends a drag under way, so the moves still to come pan nothing.
    m_dragFrom.reset();
    m_zoom.setDocument(QSizeF());
    syncScrollBars();
    // Clearing an empty canvas is silent, with no repaint and no signal.
    if (!wasEmpty) {
        viewport()->update();
        Q_EMIT zoomChanged();
    }
}

void ImageCanvasView::setAdjustmentPreview(std::optional<AdjustmentPreview> preview)
{
    // A preview needs a picture under it. One given in another phase is dropped, so the call then
    // acts as a removal.
    if (m_phase != Phase::picture)
        preview.reset();
    if (!preview && !m_preview)
        return;
    const QSizeF decoded = m_picture ? m_picture->documentSize() : QSizeF();
    auto canvasOf = [&](const std::optional<AdjustmentPreview>& p) -> std::pair<double, RotationCanvasMode> {
        if (!p)
            return {0, RotationCanvasMode::fullCanvas};
        return {p->geometry.totalRotation(), p->geometry.rotationCanvasMode};
    };
    // The view is fitted again when a preview comes, goes, or changes its angle or canvas mode.
    // Previews that differ in colour or flips alone keep the zoom, so the view does not jump back
    // with each of them.
    const bool refit = !m_preview || !preview || canvasOf(m_preview) != canvasOf(preview);
    m_preview = std::move(preview);
    if (refit) {
        QSizeF size = decoded;
        // With a preview the document is the turned canvas; without one the picture's own size
        // comes back.
        if (m_preview) {
            const auto [angle, mode] = canvasOf(m_preview);
            size = rotatedCanvasSize(int(decoded.width()), int(decoded.height()), angle, mode);
        }
        m_zoom.setDocument(size);
        m_zoom.fit();
        syncScrollBars();
        Q_EMIT zoomChanged();
    }
    m_lastPaint.reset();
    viewport()->update();
}

QSize ImageCanvasView::fittedPictureSize() const
{
    if (m_phase != Phase::picture)
        return {};
    // A copy of the model is fitted, so the zoom on screen stays. It takes the picture's own size,
    // even while a preview has turned the canvas. The result is in device pixels: 600 × 400 drawn
    // at density 1.5 gives 900 × 600.
    ZoomModel fitted = m_zoom;
    fitted.setDocument(m_picture->documentSize());
    fitted.fit();
    const QRectF r = drawnImageRect(fitted);
    const double dpr = fitted.devicePixelRatio();
    return {int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr))};
}

QImage ImageCanvasView::adjustedPicture() const
{
    if (m_phase != Phase::picture || !m_preview || !m_picture)
        return {};
    const QSizeF document = m_zoom.documentSize();
    // Rendered at the fitted size whatever the zoom on screen, again with a copy of the model. The
    // document here is the preview's canvas, so a turned picture has room for its corners where
    // the mode gives it.
    ZoomModel fitted = m_zoom;
    fitted.fit();
    const QRectF drawn = drawnImageRect(fitted);
    const double dpr = fitted.devicePixelRatio();
    const QSize size(int(std::lround(drawn.width() * dpr)), int(std::lround(drawn.height() * dpr)));
    if (size.isEmpty() || document.isEmpty())
        return {};
    const ImageAdjustments& g = m_preview->geometry;
    const QImage& colour = m_preview->colour;
    QImage out(size, m_preview->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    out.fill(m_preview->opaque ? Qt::white : Qt::transparent);
    QPainter painter(&out);
    // Colour pixels of exactly this size, neither turned nor flipped, are copied without
    // resampling. A full turn counts as none, as fmod(360, 360) is 0; a half turn leaves 180 and
    // goes the long way.
    if (colour.size() == size && std::fmod(g.totalRotation(), 360.0) == 0 && !g.flipHorizontal && !g.flipVertical) {
        painter.drawImage(0, 0, colour);
        return out;
    }
    const QSizeF decoded = m_picture->documentSize();
    const double scale = size.width() / document.width();
    const QImage* image = &colour;
    // Without colour pixels the picture's own stand in, from the level that suits the scale.
    if (image->isNull())
        image = &m_picture->levels()[m_picture->levelFor(m_picture->imageScale(scale))];
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the middle of the output, so turns and flips go about the centre, and
    // the picture is drawn from minus half its size. The transform set last acts on the picture
    // first, which is why the flip is written before the turn.
    painter.translate(QRectF(QPointF(0, 0), QSizeF(size)).center());
    painter.scale(scale, scale);
    // As paintPreview: turned first, then flipped.
    painter.scale(g.flipHorizontal ? -1 : 1, g.flipVertical ? -1 : 1);
    painter.rotate(g.totalRotation());
    painter.drawImage(QRectF(QPointF(-decoded.width() / 2, -decoded.height() / 2), decoded), *image);
    return out;
}

// The answer depends on the zoom and the density, so it has to be asked again after zoomChanged.
bool ImageCanvasView::needsFullPicture() const
{
    if (m_phase != Phase::picture || !m_picture->isReduced())
        return false;
    // A little over one device pixel per picture pixel is rounding.
    return m_picture->imageScale(m_zoom.magnification() * m_zoom.devicePixelRatio()) > 1.02;
}

// ---- zoom ----

void ImageCanvasView::applyZoom(ZoomAction action)
{
    changeZoom([&] { m_zoom.apply(action); });
}

void ImageCanvasView::setInteractionLocked(bool locked)
{
    m_zoom.setInteractionLocked(locked);
    // Moves are ignored while locked and do not update the starting point. A drag kept over the
    // lock would pan by the whole distance at the first move after it.
    if (locked)
        m_dragFrom.reset();
}

template <class Change>
void ImageCanvasView::changeZoom(Change change)
{
    const double magnification = m_zoom.magnification();
    const bool fitMode = m_zoom.isFitMode();
    const QRectF before = drawnImageRect();
    change();
    const QRectF after = drawnImageRect();
    // Nothing changed, as when a pan meets the edge: no repaint and no signal. A switch of fit
    // mode alone gets past this and is still signalled.
    if (m_zoom.magnification() == magnification && before == after && m_zoom.isFitMode() == fitMode)
        return;
    if (m_phase != Phase::empty && before != after) {
        const QPointF moved = after.topLeft() - before.topLeft();
        const bool sameSize = std::abs(after.width() - before.width()) < 1e-6
                              && std::abs(after.height() - before.height()) < 1e-6;
        const bool alpha = m_phase == Phase::picture ? m_picture->image().hasAlphaChannel()
                                                     : m_placeholder.hasAlphaChannel();
        // Drawn pixels can be moved if the picture keeps its size, goes by whole viewport units,
        // and the backdrop does not give it away, being uniform or hidden behind an opaque
        // picture. At density 1.5 a move of one device pixel is 0.667 units, so that is repainted
        // instead.
        if (sameSize && isWhole(moved.x()) && isWhole(moved.y()) && (m_uniformBackground || !alpha)) {
            const int dx = int(std::lround(moved.x())), dy = int(std::lround(moved.y()));
            if (m_uniformBackground) {
                viewport()->scroll(dx, dy);
            } else {
                // Only the picture moves; the backdrop around it stays put.
                const QRect area = innerRect(after) & viewport()->rect();
                // Scrolling is confined to pixels the picture fully covers after the move. What
                // lies around them, partly covered edges included, is painted again.
                viewport()->scroll(dx, dy, area);
                viewport()->update(QRegion(viewport()->rect()).subtracted(area));
            }
            // The ring stays at the edge: where it was moved to and where it
            // belongs are drawn again.
            if (m_focusRing) {
                const QRegion band = focusRingBand();
                viewport()->update(band.united(band.translated(dx, dy)) & viewport()->rect());
            }
        } else {
            viewport()->update();
        }
    }
    // The bars follow the model and must be set before the signal, so a listener finds both in
    // agreement.
    syncScrollBars();
    Q_EMIT zoomChanged();
}

void ImageCanvasView::changeZoomWith(const std::function<void(ZoomModel&)>& change)
{
    // A caller's change gets the same comparison, scrolling and signal as the user's own.
    changeZoom([&] { change(m_zoom); });
}

void ImageCanvasView::syncViewport()
{
    // Density and size go into the model first, as the bars take their range from it.
    m_zoom.setDevicePixelRatio(devicePixelRatioF());
    m_zoom.resize(viewport()->size());
    syncScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void ImageCanvasView::syncScrollBars()
{
    // Setting a range or value can call scrollContentsBy. The flag keeps that from being taken for
    // the user's scroll, which would feed offsets rounded to whole units back into the model.
    m_syncingBars = true;
    const QSizeF range = m_zoom.scrollRange();
    const QPointF offset = m_zoom.offset();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A bar out of sight (the picture fits) moves without a word.
    std::optional<WhenShown::Quiet> quiet;
    if (!h->isVisible() || !v->isVisible())
        quiet.emplace(this);
    // Rounds to the nearest whole, halves down: an overflow of 100.5 gives 100, one of 100.6 gives
    // 101. Half a unit or less gives 0, so rounding alone brings up no scroll bar.
    h->setRange(0, int(std::ceil(range.width() - 0.5)));
    h->setPageStep(viewport()->width());
    h->setSingleStep(20);
    h->setValue(int(std::lround(std::max(0.0, offset.x()))));
    v->setRange(0, int(std::ceil(range.height() - 0.5)));
    v->setPageStep(viewport()->height());
    v->setSingleStep(20);
    v->setValue(int(std::lround(std::max(0.0, offset.y()))));
    m_syncingBars = false;
}

QRectF ImageCanvasView::drawnImageRect() const
{
    return drawnImageRect(m_zoom);
}

QRectF ImageCanvasView::drawnImageRect(const ZoomModel& zoom)
{
    // Whole device pixels, so moved pixels and repainted ones line up, and
    // at least one on each side: a strip thinner than a pixel is a line.
    const QRectF r = zoom.imageRect();
    const double dpr = zoom.devicePixelRatio();
    if (r.isEmpty())
        return {};
    const auto edges = [dpr](double from, double to) {
        // At density 1.5 the edges 10.2 and 20.7 lie at 15.3 and 31.05 device pixels, round to 15
        // and 31, and come back as 10 and 20.667.
        double first = std::round(from * dpr), last = std::round(to * dpr);
        // From 5.1 to 5.3 at density 1 both edges round to 5; the pixel holding the middle, 5 to
        // 6, is taken instead.
        if (last - first < 1) {
            first = std::floor((from + to) / 2 * dpr);
            last = first + 1;
        }
        return std::pair{first / dpr, last / dpr};
    };
    const auto [left, right] = edges(r.left(), r.right());
    const auto [top, bottom] = edges(r.top(), r.bottom());
    return {left, top, right - left, bottom - top};
}

// ---- painting ----

void ImageCanvasView::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    // Put off to the event loop, since syncViewport sends zoomChanged and moves the bars, which
    // must not happen in the middle of painting. This paint still goes by the model's old density.
    if (dpr != m_zoom.devicePixelRatio()) {
        // Moved to a screen of another density: fit and paint again.
        QTimer::singleShot(0, this, [this] { syncViewport(); });
    }
    QPainter painter(viewport());
    const QRectF imageRect = drawnImageRect();
    const bool shown = m_phase != Phase::empty && !imageRect.isEmpty();
    const bool opaque = shown && !(m_phase == Phase::picture ? m_picture->image().hasAlphaChannel()
                                                             : m_placeholder.hasAlphaChannel());
    QRegion background = event->region();
    if (shown && m_preview) {
        // Turned corners show the backdrop; the picture comes over it.
        // An upright one covers its place.
        if (previewPixels(imageRect) && (m_preview->opaque || !m_preview->colour.hasAlphaChannel()))
            background = background.subtracted(QRegion(innerRect(imageRect)));
        for (const QRect& r : background) {
            if (m_background)
                m_background(painter, r);
            else
                BandedPainting::fillInBands(painter, r, palette().window(), dpr);
        }
        // Drawn once for the whole picture, not per exposed rectangle: Qt clips the painter to the
        // exposed region.
        paintPreview(painter, imageRect);
        paintFocusRing(painter);
        if (onPainted)
            onPainted(m_phase);
        return;
    }
    // Under the inner pixels of an opaque picture the backdrop would be painted for nothing. Edge
    // pixels covered in part still need it, because this viewport is not cleared before painting.
    if (opaque)
        background = background.subtracted(QRegion(innerRect(imageRect)));
    for (const QRect& r : background) {
        if (m_background)
            m_background(painter, r);
        else
            BandedPainting::fillInBands(painter, r, palette().window(), dpr);
    }
    if (shown) {
        for (const QRect& r : event->region())
            paintPicture(painter, r, imageRect);
    }
    // Comes last, or the picture would cover it.
    paintFocusRing(painter);
    if (onPainted)
        onPainted(m_phase);
}

void ImageCanvasView::paintPicture(QPainter& painter, const QRect& exposed, const QRectF& imageRect)
{
    // The picture's edges round outwards here, unlike in innerRect, so that its partly covered
    // pixels are painted too.
    const QRect visible = exposed & imageRect.toAlignedRect();
    const QSizeF document = m_zoom.documentSize();
    if (visible.isEmpty() || document.isEmpty())
        return;
    const double dpr = m_zoom.devicePixelRatio();
    // Viewport pixels per document pixel, as drawn.
    const double mx = imageRect.width() / document.width(), my = imageRect.height() / document.height();

    PaintInfo info;
    const QImage* image = nullptr;
    if (m_phase == Phase::placeholder) {
        // A stand-in for a moment: always smoothed, blocks would look broken.
        image = &m_placeholder;
        // Level -1 says that the pixels come from none of the picture's levels.
        info = {-1, true};
    } else {
        info.level = m_picture->levelFor(m_picture->imageScale(m_zoom.magnification() * dpr));
        image = &m_picture->levels()[info.level];
        // Device pixels for each pixel of the chosen level. A document 4000 wide at zoom 0.5 and
        // density 2, drawn from a level 2000 wide, gives 0.5 * 2 * 4000 / 2000 = 2, which is just
        // past smoothing.
        const double devicePerPixel = m_zoom.magnification() * dpr * document.width() / image->width();
        // Below two device pixels per picture pixel smoothing hides the
        // resampling; above it the user looks at pixels, unless these stand
        // in for the full picture a moment: blocks would look broken.
        info.smooth = devicePerPixel < 2 || m_picture->isReduced();
    }
    // The level's pixels per document unit. Together with mx and my they lead from the viewport to
    // the document and on to the image, and back again for the target.
    const double sx = image->width() / document.width(), sy = image->height() / document.height();

    // The visible part in the image's pixels, out to whole pixels with one
    // more around for the filter, so exposures sample the same pixels.
    const QRectF inImage((visible.left() - imageRect.left()) / mx * sx, (visible.top() - imageRect.top()) / my * sy,
                         visible.width() / mx * sx, visible.height() / my * sy);
    const QRect source = inImage.toAlignedRect().adjusted(-1, -1, 1, 1) & image->rect();
    if (source.isEmpty())
        return;
    // Worked back from the rounded source, not from the exposed part, so the scale is the same in
    // each exposure. With image pixels drawn 2 units wide from 100, an exposure at 121 falls on
    // 10.5, its source starts at 9, and the target at 118. `visible` is passed along as the part
    // that is wanted.
    const QRectF target(imageRect.left() + source.left() / sx * mx, imageRect.top() + source.top() / sy * my,
                        source.width() / sx * mx, source.height() / sy * my);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, info.smooth);
    BandedPainting::drawScaledInBands(painter, target, *image, source, visible, dpr);
    m_lastPaint = info;
}

std::optional<QRect> ImageCanvasView::previewPixels(const QRectF& imageRect) const
{
    if (!m_preview)
        return std::nullopt;
    const double dpr = m_zoom.devicePixelRatio();
    // drawnImageRect already puts the edges on whole device pixels; rounding takes away what the
    // division by the density left over.
    const QRect device(QPoint(int(std::lround(imageRect.left() * dpr)), int(std::lround(imageRect.top() * dpr))),
                       QSize(int(std::lround(imageRect.width() * dpr)), int(std::lround(imageRect.height() * dpr))));
    const ImageAdjustments& g = m_preview->geometry;
    // The fast copy needs an exact match in size and an upright, unflipped picture. A preview
    // without colour pixels has the size 0 × 0 and fails here as well.
    if (m_preview->colour.size() != device.size() || std::fmod(g.totalRotation(), 360.0) != 0 || g.flipHorizontal
        || g.flipVertical)
        return std::nullopt;
    return device;
}

void ImageCanvasView::paintPreview(QPainter& painter, const QRectF& imageRect)
{
    const QSizeF document = m_zoom.documentSize();
    if (document.isEmpty() || !m_picture)
        return;
    const ImageAdjustments& g = m_preview->geometry;
    const QSizeF decoded = m_picture->documentSize();
    const double scale = imageRect.width() / document.width();
    const QImage& colour = m_preview->colour;
    if (const std::optional<QRect> device = previewPixels(imageRect)) {
        // A drag's frames come at the size they are shown: a copy, not a
        // resampling, on the main thread.
        painter.save();
        // Makes one painter unit one device pixel: at density 2 the scale of 0.5 cancels the
        // painter's own doubling, so the image lands pixel on pixel.
        painter.setWorldTransform(QTransform::fromScale(1 / m_zoom.devicePixelRatio(), 1 / m_zoom.devicePixelRatio()));
        // An opaque preview shows its see-through pixels over white. paintEvent relies on this
        // fill when it leaves the backdrop out below.
        if (m_preview->opaque && colour.hasAlphaChannel())
            painter.fillRect(*device, Qt::white);
        painter.drawImage(device->topLeft(), colour);
        painter.restore();
        m_lastPaint = PaintInfo{-1, false};
        return;
    }
    const QImage* image = &colour;
    if (image->isNull()) {
        const int level = m_picture->levelFor(m_picture->imageScale(scale * m_zoom.devicePixelRatio()));
        image = &m_picture->levels()[level];
    }
    painter.save();
    // Where the turned picture reaches past its canvas the clip cuts it off, so it does not spill
    // onto the backdrop.
    painter.setClipRect(imageRect);
    if (m_preview->opaque)
        painter.fillRect(imageRect, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn about the centre, as in adjustedPicture. The two must keep the same order of
    // transforms, or the rendered picture would differ from the one on screen.
    painter.translate(imageRect.center());
    painter.scale(scale, scale);
    // The saved picture is turned first, then flipped.
    painter.scale(g.flipHorizontal ? -1 : 1, g.flipVertical ? -1 : 1);
    painter.rotate(g.totalRotation());
    painter.drawImage(QRectF(QPointF(-decoded.width() / 2, -decoded.height() / 2), decoded), *image);
    painter.restore();
    m_lastPaint = PaintInfo{-1, true};
}

// ---- events ----

bool ImageCanvasView::event(QEvent* event)
{
    // For a new screen a repaint is enough: paintEvent compares the densities and queues the rest.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::PaletteChange)
        viewport()->update();
    return QAbstractScrollArea::event(event);
}

bool ImageCanvasView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture:
        return handleNativeGesture(static_cast<QNativeGestureEvent*>(event));
    case QEvent::Gesture:
        return handleGesture(static_cast<QGestureEvent*>(event));
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void ImageCanvasView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // No value leaves the ring as it was.
    if (const std::optional<bool> ring = FocusKeys::ringAfterFocusIn(event->reason()))
        setFocusRing(*ring);
}

void ImageCanvasView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A menu or another window takes the keys for a while; the ring is
    // hidden meanwhile and comes back with the focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        viewport()->update(focusRingBand());
    else
        setFocusRing(false);
}

void ImageCanvasView::setFocusRing(bool shown)
{
    if (m_focusRing == shown)
        return;
    m_focusRing = shown;
    viewport()->update(focusRingBand());
}

QRegion ImageCanvasView::focusRingBand() const
{
    const QRect all = viewport()->rect();
    const int band = focusRingWidth + focusRingInnerWidth;
    // The viewport without its middle: a band of 3 in a view of 100 × 80 leaves out the inner 94 ×
    // 74.
    return QRegion(all).subtracted(all.adjusted(band, band, -band, -band));
}

void ImageCanvasView::paintFocusRing(QPainter& painter)
{
    if (!m_focusRing || !hasFocus())
        return;
    // Inside the viewport's edge, so a parent's clip never cuts it.
    FocusRing::draw(painter, this, QRectF(viewport()->rect()), 0,
                    ThemeColor::color(LumvexTheme::Token::viewerBackground, this));
}

void ImageCanvasView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The base class comes first; the model is then given the viewport's size as it now stands.
    syncViewport();
}

void ImageCanvasView::scrollContentsBy(int, int)
{
    // The canvas itself is setting the bars and the model is already right.
    if (m_syncingBars)
        return;
    // The user moved a scroll bar.
    const QPointF wanted(m_zoom.scrollRange().width() > 0 ? horizontalScrollBar()->value() : m_zoom.offset().x(),
                         m_zoom.scrollRange().height() > 0 ? verticalScrollBar()->value() : m_zoom.offset().y());
    // Along an axis without a range the bar says nothing about where the picture lies, so the
    // model's own offset is kept there. changeZoom does the moving, in place of the base class.
    changeZoom([&] { m_zoom.scrollTo(wanted); });
}

void ImageCanvasView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The pointer at work: the keyboard's mark goes until a key brings it back.
    setFocusRing(false);
    if (isInteractionLocked() || event->button() != Qt::LeftButton)
        return;
    m_dragFrom = event->position();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void ImageCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton) || isInteractionLocked())
        return;
    const QPointF delta = event->position() - *m_dragFrom;
    // The starting point moves along, so each event pans by its own step: positions 100, 104 and
    // 109 pan by 4 and then by 5.
    m_dragFrom = event->position();
    changeZoom([&] { m_zoom.pan(delta); });
}

void ImageCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Not held back by the lock, so a drag that the lock cut short still gives the cursor
        // back.
        m_dragFrom.reset();
        viewport()->unsetCursor();
    }
}

void ImageCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (isInteractionLocked() || event->button() != Qt::LeftButton || m_phase == Phase::empty)
        return;
    changeZoom([&] { m_zoom.doubleClick(event->position()); });
}

void ImageCanvasView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (isInteractionLocked())
        return;
    const WheelStepper::Input input = WheelStepper::Input::from(*event);
    // The wheel has three uses, tried in this order: Ctrl zooms about the pointer, precise
    // scrolling pans a picture larger than the view, and the rest may step to another picture.
    // Ctrl over an empty canvas does nothing and does not fall through to stepping.
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_phase != Phase::empty)
            changeZoom([&] { m_zoom.ctrlWheel(input.dy, input.precise, event->position()); });
        return;
    }
    if (input.precise && m_zoom.isZoomedBeyondView()) {
        // What the stepper has gathered so far is dropped, so it does not count towards a step
        // after the pan.
        m_stepper.resetAccumulator();
        const QPointF delta = event->pixelDelta();
        changeZoom([&] { m_zoom.pan(delta); });
        return;
    }
    if (const std::optional<int> step = m_stepper.step(input); step && onStepImage)
        onStepImage(*step);
}

void ImageCanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!onContextMenu)
        return;
    if (event->reason() != QContextMenuEvent::Keyboard) {
        onContextMenu(event->globalPos());
        return;
    }
    // From the keyboard (Menu key, Shift+F10) the menu opens on the picture,
    // wherever the pointer is.
    const QRect view = viewport()->rect();
    // The middle of the part in view: a picture from -200 to 600 in a view 400 wide shows 0 to
    // 400, so the menu opens near 200. With none of it in view, the view's own middle serves.
    const QRect shown = m_zoom.imageRect().toAlignedRect().intersected(view);
    const QPoint at = shown.isEmpty() ? view.center() : shown.center();
    onContextMenu(viewport()->mapToGlobal(at));
}

bool ImageCanvasView::handleNativeGesture(QNativeGestureEvent* event)
{
    event->accept();
    if (isInteractionLocked() || m_phase == Phase::empty)
        return true;
    const QPointF at = viewport()->mapFromGlobal(event->globalPosition());
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        // The value is the change since the last event: 0.05 becomes a factor of 1.05.
        changeZoom([&] { m_zoom.pinch(1 + event->value(), at); });
        break;
    case Qt::SmartZoomNativeGesture:
        changeZoom([&] { m_zoom.doubleClick(at); });
        break;
    default:
        break;
    }
    return true;
}

bool ImageCanvasView::handleGesture(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    // Accepted even while locked or empty, so the pinch is not offered to a parent widget instead.
    event->accept(pinch);
    if (isInteractionLocked() || m_phase == Phase::empty)
        return true;
    // A pinch also reports changes of its centre or angle alone, which leave the zoom as it is.
    // scaleFactor is the step since the last report, so the steps multiply up in the model.
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        const QPointF at = viewport()->mapFromGlobal(pinch->centerPoint());
        changeZoom([&] { m_zoom.pinch(pinch->scaleFactor(), at); });
    }
    return true;
}
