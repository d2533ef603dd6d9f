#pragma once

#include "Utilities/ImageSniffer.h"

#include <QString>

#include <functional>
#include <optional>

// What a batch image's failure says, in the words the other sheets use:
// looked up on the file or folder when the decoder or writer says only that
// it failed.
namespace BatchFailureReason {

QString tooLarge();
// "Cannot read: `why`".
QString cannotRead(const QString& why);
// "Write failed: " and the system's text for `error`.
QString cannotWrite(int error);

// Not enough memory to handle the picture.
QString outOfMemory();
// A layout no decoder here reads (a bit depth, channel layout or
// compression of its format that is not supported).
QString unsupportedLayout();
// A camera RAW file of a camera the RAW decoder does not know; `camera` is
// the make and model it names, if any.
QString unsupportedCamera(const QString& camera);

// The reason a library's own failure text (English, for developers) names
// when it is one of the above: out of memory or an unsupported layout.
// Nothing for the rest, which says only that reading failed.
std::optional<QString> fromLibraryText(const QString& text);

// Why the decoder could not read `path`, told by looking at the file: no
// permission, empty, not a picture, a format without a reader here, a RAW
// camera the decoder does not know, too large, a layout not supported, no
// memory left, or cut short or damaged.
QString readFailure(const QString& path);
// The same, with `canRead` saying which formats have a reader here.
QString readFailure(const QString& path, const std::function<bool(ImageFormat)>& canRead);

// Whether this system's decoders read `format`.
bool canReadFormat(ImageFormat format);

// The decoder's own texts say only that it failed; everything else (sizes,
// adjustments) already names its reason.
bool saysOnlyThatReadingFailed(const QString& error);

// Why nothing could be written into `folder` when the folder tells: no
// permission, a read-only disk, no room left. Nothing when it looks fine.
std::optional<QString> writeFailure(const QString& folder);

} // namespace BatchFailureReason
