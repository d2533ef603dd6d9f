#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class ImageInput;

// Camera RAW files through LibRaw. Thumbnails and the viewer use the preview
// the camera embedded (fast, already developed); metadata reports the real
// sensor image size. Callable from any thread.
namespace RawImage {

// The RAW extensions among the image extensions ("raw", "cr2", "cr3", ...).
bool isRawFormat(const QString& format);

struct Info {
    QSize pixelSize;     // as stored, orientation not applied
    int orientation = 1; // EXIF orientation 1...8
};
std::optional<Info> info(const ImageInput& input);
std::optional<Info> info(const QString& path);

// The embedded preview, upright, longer side at most `maxPixelSize`. Files
// without a usable preview are developed at half size instead, when the
// sensor image is within the pixel ceiling.
std::optional<QImage> preview(const ImageInput& input, int maxPixelSize);

// The sensor data developed by LibRaw (camera white balance), at half size
// when that still reaches `maxPixelSize`, upright, longer side at most
// `maxPixelSize`. Nothing when the sensor image is over the pixel ceiling,
// on failure, or once `isCancelled` answers true.
std::optional<QImage> develop(const ImageInput& input, int maxPixelSize, const std::function<bool()>& isCancelled = {});

// Why LibRaw cannot read `input`, told apart: a camera it does not know
// (with the make and model the file names), data that is cut short or
// damaged, not enough memory, a sensor image too large. Nothing when LibRaw
// reads the file, or when it is no camera file at all (a plain TIFF named
// like one). Reads the sensor data: for the failure path only.
struct Failure {
    enum class Kind { unsupportedCamera, damaged, outOfMemory, tooLarge };
    Kind kind;
    QString camera; // "make model", when the file names them
};
std::optional<Failure> failure(const ImageInput& input);

// Applies an EXIF orientation (1...8) to an image.
QImage applyOrientation(const QImage& image, int orientation);

} // namespace RawImage
