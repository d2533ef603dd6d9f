/*
 * Turns one source file into a picture ready for the encoder, or into a text saying why not. The
 * single-picture path decodes, works out the final size and checks it against the pixel ceiling,
 * then enlarges, adjusts and watermarks, in that order. The paged path resizes each page alone and
 * stacks the pages again. libvips computes pixels on demand, so the calls to copy_memory decide
 * where the work runs and which handler sees its errors.
 */
#include "Services/BatchPicture.h"

#include "Editing/AdjustmentPlan.h"
#include "Editing/FullSizeDecoder.h"
#include "Editing/WatermarkRenderer.h"
#include "Platform/PosixFile.h"
#include "Platform/QuitSignals.h"
#include "Services/BatchFailureReason.h"
#include "Services/BatchProcessor.h"
#include "Services/DecodeMemoryBudget.h"
#include "Utilities/ImageInput.h"
#include "Utilities/ImageSniffer.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsDecoder.h"

#include <QImage>

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <sys/stat.h>

using BatchFailureReason::tooLarge;

namespace {

// A 16-bit RGB(A) picture as a QImage a painter draws on without losing bits.
std::optional<QImage> toRgba64(const vips::VImage& picture)
{
    // Gives nothing unless the picture is 16-bit with three or four bands; load then draws the
    // watermark through the other QImage conversion.
    vips::VImage image = picture;
    // The QImage format has four channels, so a picture without alpha gets a fully opaque one.
    if (image.bands() == 3)
        image = image.bandjoin_const({65535});
    if (image.bands() != 4 || image.format() != VIPS_FORMAT_USHORT)
        return std::nullopt;
    // Renders the picture into one block of tightly packed rows, which the offsets below rely on.
    image = image.copy_memory();
    QImage out(image.width(), image.height(), QImage::Format_RGBA64);
    // A null QImage of a valid size means its memory could not be had. load catches libvips errors
    // alone, so this exception passes on to its caller.
    if (out.isNull())
        throw std::bad_alloc();
    // Four channels of two bytes each: a row of 100 pixels takes 800 bytes. Copying row by row
    // leaves the QImage free to place its lines as it likes.
    const size_t row = size_t(image.width()) * 4 * sizeof(quint16);
    const auto* pixels = static_cast<const uchar*>(image.data());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.scanLine(y), pixels + size_t(y) * row, row);
    return out;
}

// The way back from toRgba64. `bands` is the count before drawing, so an alpha channel added just
// for the painter is dropped again.
vips::VImage fromRgba64(const QImage& drawn, int bands)
{
    const QImage image = drawn.convertToFormat(QImage::Format_RGBA64);
    const size_t row = size_t(image.width()) * 4 * sizeof(quint16);
    std::vector<uchar> packed(row * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * row, image.constScanLine(y), row);
    // new_from_memory refers to `packed` without copying it, so the vector must live until the
    // copy_memory at the end has given the result its own pixels. The RGB16 mark tells later
    // colour conversions that the values run to 65535.
    vips::VImage out = vips::VImage::new_from_memory(packed.data(), packed.size(), image.width(), image.height(), 4,
                                                     VIPS_FORMAT_USHORT)
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    if (bands == 3)
        out = out.extract_band(0, vips::VImage::option()->set("n", 3));
    return out.copy_memory();
}

} // namespace

// The steps share one rule: a failure comes back as the QString alternative, and a cancelled token
// ends with the general decode text rather than one of its own.
std::variant<BatchPicture, QString> BatchPicture::load(const QString& path, const BatchSettings& settings,
                                                      const std::optional<BatchPlanner::Target>& target,
                                                      ImageEncoder::Type type, const CancellationToken& token,
                                                      const std::function<void()>& decoding)
{
    const std::optional<int> maxLong = target ? std::optional<int>(target->pixelSize) : std::nullopt;
    if (decoding)
        decoding();
    auto decoded = FullSizeDecoder::decodeBounded(path, maxLong, token);
    if (const auto* error = std::get_if<QString>(&decoded))
        return *error;
    DecodedPicture& picture = std::get<DecodedPicture>(decoded);
    BatchPicture out;
    out.metadata = picture.metadata;
    out.mode = picture.mode;
    try {
        vips::VImage image = FullSizeDecoder::toRgb(picture.image);
        // Drops this reference, so the decoded pixels stay in memory no longer than `image` needs
        // them.
        picture.image = vips::VImage();
        // Noted before the adjustment and the watermark, which may change the format; reducedDepth
        // compares the output with the source's depth.
        out.sixteenBitSource = image.format() == VIPS_FORMAT_USHORT;
        // The output's size before any pixel is made for it.
        qint64 width = image.width();
        qint64 height = image.height();
        double scale = 1;
        // Handles enlarging alone. A decoded 1000 x 500 with a long edge of 3000 gets scale 3 and
        // becomes 3000 x 1500; a picture already that long keeps scale 1.
        if (maxLong && std::max(width, height) < *maxLong) {
            scale = double(*maxLong) / double(std::max(width, height));
            width = std::max<qint64>(1, std::llround(width * scale));
            height = std::max<qint64>(1, std::llround(height * scale));
        }
        std::optional<AdjustmentPlan> adjust;
        if (settings.isAdjusting()) {
            // The plan is built from the enlarged size, clamped to fit an int, and then supplies
            // the output size, since an adjustment can change it. The ceiling below is therefore
            // tested on the final picture.
            adjust.emplace(settings.adjustments,
                           AdjustmentPlan::Input{int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)),
                                                 image.bands() == 4, image.format() == VIPS_FORMAT_USHORT},
                           false);
            width = adjust->outputSize().width();
            height = adjust->outputSize().height();
        }
        if (width * height > BatchProcessor::kMaxOutputPixels || width > INT_MAX || height > INT_MAX)
            return tooLarge();
        if (scale != 1) {
            image = image.resize(scale, vips::VImage::option()
                                            ->set("vscale", double(height) / image.height())
                                            ->set("kernel", VIPS_KERNEL_LANCZOS3));
            // Renders the enlarged picture once, as each pass the adjustment makes over an
            // unrendered one would compute the resize again.
            if (adjust)
                image = image.copy_memory();
        }
        if (token.isCancelled())
            return Localization::text("解码失败");
        if (adjust) {
            try {
                // The callback reports progress to QuitSignals and answers whether to stop. It
                // holds its own copy of the token, so it does not depend on the parameter's
                // lifetime.
                VipsDecoder::stopWhenCancelled(image, [t = token] {
                    QuitSignals::noteProgress();
                    return t.isCancelled();
                });
                // Forcing the pixels inside this inner try lets a failing adjustment be reported
                // as such; left unrendered, it would surface later as some other step's error.
                image = adjust->apply(image).copy_memory();
            } catch (const vips::VError&) {
                // libvips gathers messages in a shared buffer, so they are cleared to keep them
                // out of the next error's text.
                vips_error_clear();
                return Localization::text("调整失败");
            }
        }
        if (token.isCancelled())
            return Localization::text("解码失败");
        if (settings.wantsWatermark()) {
            // The profile is copied out first because `image` is replaced by the drawn picture,
            // which is built from bare pixels, and the blob's memory belongs to the old image.
            const QByteArray profile = image.get_typeof(VIPS_META_ICC_NAME) != 0 ? [&] {
                size_t length = 0;
                const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
                return QByteArray(static_cast<const char*>(data), qsizetype(length));
            }()
                                                                                   : QByteArray();
            if (std::optional<QImage> deep = out.sixteenBitSource ? toRgba64(image) : std::nullopt) {
                // Drawn at 16 bits, so the mark costs the picture no depth.
                WatermarkRenderer::apply(*deep, settings.watermark.layers);
                // The band count is read before `image` is assigned, so it is still that of the
                // picture without the mark.
                image = fromRgba64(*deep, image.bands());
                if (!profile.isEmpty())
                    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, profile.constData(),
                                             size_t(profile.size()));
            } else if (std::optional<QImage> drawn = VipsDecoder::toQImage(image)) {
                WatermarkRenderer::apply(*drawn, settings.watermark.layers);
                image = FullSizeDecoder::fromQImage(*drawn);
                if (!profile.isEmpty())
                    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, profile.constData(),
                                             size_t(profile.size()));
            }
        }
        // A GIF holds 8-bit colours. The colour conversion scales 16-bit values down, where a
        // plain cast would not.
        if (type == ImageEncoder::Type::gif && image.format() != VIPS_FORMAT_UCHAR)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        out.picture = image;
    } catch (const vips::VError& e) {
        vips_error_clear();
        // The exception carries its own copy of the message, so clearing the libvips buffer first
        // does not lose it.
        return BatchFailureReason::fromLibraryText(QString::fromUtf8(e.what())).value_or(Localization::text("解码失败"));
    }
    return out;
}

// An empty optional means the source is not handled page by page, whereas a pair holding a text
// means it was taken on and failed. The encoder type in the pair follows the source's format.
std::optional<std::pair<ImageEncoder::Type, std::variant<BatchPicture, QString>>>
BatchPicture::loadPages(const QString& path, const BatchPlanner::Target& target, DecodeMemoryBudget& budget,
                        const CancellationToken& token, const std::function<void()>& decoding)
{
    const std::optional<ImageInput> input = ImageInput::open(path);
    if (!input)
        return std::nullopt;
    ImageEncoder::Type type = ImageEncoder::Type::gif;
    switch (input->format()) {
    case ImageFormat::Gif: type = ImageEncoder::Type::gif; break;
    case ImageFormat::WebP: type = ImageEncoder::Type::webp; break;
    case ImageFormat::Tiff: type = ImageEncoder::Type::tiff; break;
    default: return std::nullopt;
    }
    // The pages go back into their own format, so one that can be read but not written is left to
    // the caller.
    if (!ImageEncoder::canWrite(type))
        return std::nullopt;
    const std::optional<vips::VImage> opened = VipsDecoder::openPages(
        path, BatchProcessor::kMaxOutputPixels, [t = token] {
            QuitSignals::noteProgress();
            return t.isCancelled();
        });
    if (!opened)
        return std::nullopt;
    using Result = std::pair<ImageEncoder::Type, std::variant<BatchPicture, QString>>;
    const vips::VImage& all = *opened;
    const int width = all.width();
    // The pages lie below each other in one tall image: a height of 3000 with a page height of
    // 1000 means three pages. Without the field the whole image is one page.
    const int pageHeight = all.get_typeof(VIPS_META_PAGE_HEIGHT) != 0 ? all.get_int(VIPS_META_PAGE_HEIGHT) : all.height();
    const int pages = all.height() / pageHeight;
    // The target is the long edge of one page, not of the stack: pages of 800 x 600 with a target
    // of 400 become 400 x 300.
    const double scale = double(target.pixelSize) / double(std::max(width, pageHeight));
    const qint64 outWidth = std::max<qint64>(1, std::llround(width * scale));
    const qint64 outHeight = std::max<qint64>(1, std::llround(pageHeight * scale));
    // The ceiling counts the pixels of all pages together, as they end up in one picture.
    if (outWidth * outHeight * pages > BatchProcessor::kMaxOutputPixels)
        return Result{type, tooLarge()};
    struct stat st {};
    BatchPicture out;
    // The mask keeps the permission bits and drops the file type; a file that cannot be examined
    // gets 0644.
    out.mode = PosixFile::statPath(path, &st) == 0 ? (st.st_mode & 07777) : 0644;
    out.sixteenBitSource = all.format() == VIPS_FORMAT_USHORT;
    // Counts four bytes a pixel for the source stack and the result. Three pages of 800 x 600 made
    // 400 x 300 reserve (1440000 + 360000) * 4 = 7200000 bytes. `decoding` is told after this.
    DecodeMemoryBudget::Reservation reservation(budget, (qint64(width) * all.height() + outWidth * outHeight * pages) * 4);
    if (decoding)
        decoding();
    try {
        // Page by page, so no page bleeds into the next one.
        std::vector<vips::VImage> resized;
        resized.reserve(size_t(pages));
        for (int i = 0; i < pages; ++i) {
            const vips::VImage page = all.extract_area(0, i * pageHeight, width, pageHeight);
            // Separate scales aim each page at the rounded size, so the stack divides evenly
            // again: a page height of 333 at half size rounds to 167, giving a vertical scale of
            // 167/333.
            resized.push_back(page.resize(double(outWidth) / width, vips::VImage::option()
                                                                          ->set("vscale", double(outHeight) / pageHeight)
                                                                          ->set("kernel", VIPS_KERNEL_LANCZOS3)));
        }
        vips::VImage joined = pages == 1 ? resized.front()
                                         : vips::VImage::arrayjoin(resized, vips::VImage::option()->set("across", 1));
        // Gives the result a header of its own before fields are set on it, as `joined` may be the
        // same image as the first page.
        joined = joined.copy();
        // The field must match the new pages, since libvips' savers cut the stack into pages by
        // it.
        joined.set(VIPS_META_PAGE_HEIGHT, int(outHeight));
        joined.set(ImageEncoder::kPagesField, 1);
        if (type == ImageEncoder::Type::gif && joined.format() != VIPS_FORMAT_UCHAR)
            joined = joined.cast(VIPS_FORMAT_UCHAR);
        // The resizing runs here, within the try and while the memory is still reserved.
        out.picture = joined.copy_memory();
    } catch (const vips::VError& e) {
        vips_error_clear();
        return Result{type, BatchFailureReason::fromLibraryText(QString::fromUtf8(e.what()))
                                .value_or(Localization::text("解码失败"))};
    }
    return Result{type, std::move(out)};
}

std::optional<int> BatchPicture::reducedDepth(ImageEncoder::Type type) const
{
    // A 16-bit source whose output holds fewer bits is never silent.
    const int bits = ImageEncoder::bitsPerChannel(type, picture.format() == VIPS_FORMAT_USHORT);
    if (sixteenBitSource && bits < 16)
        return bits;
    return std::nullopt;
}
