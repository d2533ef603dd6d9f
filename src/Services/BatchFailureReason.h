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

// Why the decoder could not read `path`, told by looking at the file: no
// permission, empty, not a picture, a format without a reader here, too
// large, or cut short or damaged.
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
