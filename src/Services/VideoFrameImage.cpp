#include "Services/VideoFrameImage.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace VideoFrameImage {

namespace {

struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

QSize boundedSize(QSize size, int maxPixelSize)
{
    if (maxPixelSize <= 0 || (size.width() <= maxPixelSize && size.height() <= maxPixelSize))
        return size;
    return size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The YUV matrix the frame was made with: its tag, else what its size says
// (HD and larger are BT.709, as encoders and players assume).
int colourMatrixOf(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// Whether the samples use the full 0–255 range: the tag, else the "J"
// formats that are full range by definition.
bool isFullRange(const AVFrame* frame)
{
    if (frame->color_range != AVCOL_RANGE_UNSPECIFIED)
        return frame->color_range == AVCOL_RANGE_JPEG;
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

// swscale assumes BT.601 and limited range unless told.
void useStreamColours(SwsContext* sws, const AVFrame* frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!format || (format->flags & AV_PIX_FMT_FLAG_RGB) || format->nb_components < 3)
        return;
    const int* from = sws_getCoefficients(colourMatrixOf(frame));
    const int* to = sws_getCoefficients(SWS_CS_DEFAULT);
    // Brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws, from, isFullRange(frame) ? 1 : 0, to, 1, 0, 1 << 16, 1 << 16);
}

} // namespace

std::optional<QImage> toImage(const AVFrame* frame, AVRational sampleAspect, const VideoOrientation& orientation,
                              int maxPixelSize)
{
    if (frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    QSize display(frame->width, frame->height);
    if (sampleAspect.num > 0 && sampleAspect.den > 0 && sampleAspect.num != sampleAspect.den)
        display.setWidth(std::max(1, int(std::lround(double(frame->width) * sampleAspect.num / sampleAspect.den))));
    // Bound the upright size; the turn below only swaps the sides.
    const bool swaps = orientation.swapsSides();
    QSize target = boundedSize(swaps ? display.transposed() : display, maxPixelSize);
    if (swaps)
        target.transpose();

    std::unique_ptr<SwsContext, SwsDeleter> sws(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(), target.height(),
                       AV_PIX_FMT_RGB24, SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!sws)
        return std::nullopt;
    useStreamColours(sws.get(), frame);
    QImage image(target, QImage::Format_RGB888);
    if (image.isNull())
        return std::nullopt;
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return std::nullopt;
    if (!orientation.isIdentity())
        image = image.transformed(orientation.imageTransform());
    return image;
}

} // namespace VideoFrameImage
