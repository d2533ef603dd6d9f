/*
 * Takes a source picture through decoding, an edit callback and encoding, then logs the saved
 * output. The decoded picture and the rendered edit stay in local variables that the encode
 * callback refers to, so that callback is good only until the function returns. A separate helper
 * paints with Qt on the pixels of a vips image. Errors travel as text, and the first one ends the
 * run before anything is written.
 */
#include "Editing/EditExport.h"

#include "Editing/EditPathLock.h"
#include "Editing/EditedFileWriter.h"
#include "Editing/ImageEncoder.h"
#include "Editing/OriginalSaver.h"
#include "Utilities/Localization.h"

#include <QFileInfo>

#include <optional>

namespace EditExport {

namespace {

// A QImage over the pixels of an in-memory vips image: painting on it
// changes the vips image, so no second full-size copy is made.
std::optional<QImage> wrap(vips::VImage& image)
{
    QImage::Format format;
    if (image.format() == VIPS_FORMAT_UCHAR)
        format = image.bands() == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    else if (image.format() == VIPS_FORMAT_USHORT && image.bands() == 4)
        format = QImage::Format_RGBA64;
    else
        return std::nullopt;
    auto* data = static_cast<uchar*>(const_cast<void*>(vips_image_get_data(image.get_image())));
    if (!data)
        return std::nullopt;
    // Vips packs its rows: 101 RGB pixels take 303 bytes, where QImage would by default expect
    // rows padded to 304, so the stride is passed explicitly.
    const qsizetype stride = qsizetype(VIPS_IMAGE_SIZEOF_LINE(image.get_image()));
    // The QImage does not own the buffer, so it must be gone before the vips image is.
    return QImage(data, image.width(), image.height(), stride, format);
}

} // namespace

std::variant<vips::VImage, QString> paintOver(const vips::VImage& picture, const Paint& paint)
{
    vips::VImage canvas;
    bool addedAlpha = false;
    try {
        canvas = FullSizeDecoder::toRgb(picture);
        // Qt paints 16-bit pixels only with four channels.
        if (canvas.format() == VIPS_FORMAT_USHORT && canvas.bands() == 3) {
            // 65535 is full opacity at 16 bits, so painting starts on an opaque picture; the extra
            // band is cut off again at the end.
            canvas = canvas.bandjoin_const({65535});
            addedAlpha = true;
        }
        // A picture already in memory is the same buffer, not a copy.
        canvas = canvas.copy_memory();
    } catch (const vips::VError&) {
        // Vips gathers error text in a buffer, which would otherwise turn up in a later failure's
        // message.
        vips_error_clear();
        return Localization::text("渲染失败");
    }
    std::optional<QImage> surface = wrap(canvas);
    if (!surface)
        return Localization::text("渲染失败");
    paint(*surface);
    surface.reset();
    if (!addedAlpha)
        return canvas;
    try {
        return canvas.extract_band(0, vips::VImage::option()->set("n", 3));
    } catch (const vips::VError&) {
        vips_error_clear();
        return Localization::text("渲染失败");
    }
}

EditSaveResult run(const QString& source, EditSaveMode mode, const QString& copySuffix, const QString& operation,
                   const Render& render, const CancellationToken& token, ExportLog& log,
                   const FullSizeDecoder::Region& region)
{
    // Declared first, so it is released last, after the log entry. Saving a copy takes no lock.
    std::optional<EditPathLock> lock;
    if (mode == EditSaveMode::overwrite)
        lock.emplace(source);
    auto decoded = FullSizeDecoder::decode(source, token, region);
    if (const auto* error = std::get_if<QString>(&decoded))
        return EditSaveResult::failure(*error);
    // A reference into `decoded`; its metadata and mode are needed again when the output is
    // written.
    const DecodedPicture& picture = std::get<DecodedPicture>(decoded);
    auto rendered = render(picture);
    if (const auto* error = std::get_if<QString>(&rendered))
        return EditSaveResult::failure(*error);
    const Rendered& edit = std::get<Rendered>(rendered);

    const QFileInfo info(source);
    // Lower-casing lets "JPG" and "jpg" choose the same type.
    const ImageEncoder::Type type = ImageEncoder::typeForExtension(info.suffix().toLower());
    const EditedFileWriter::Encode encode = [&](int fd, const QString& path) {
        return ImageEncoder::encode(edit.picture, picture.metadata, type, fd, path, token);
    };
    const EditSaveResult result = mode == EditSaveMode::overwrite
        ? OriginalSaver::replaceReturningTrashedOriginal(source, info.fileName(), encode)
        : EditedFileWriter::saveCopy(source, copySuffix, picture.mode, encode);
    // A result without an output path is returned unlogged.
    if (result.outputPath)
        log.record(source, *result.outputPath, operation, mode, edit.logParameters);
    return result;
}

} // namespace EditExport
