#pragma once

#include "Editing/EditMetadata.h"
#include "Editing/ImageEncoder.h"
#include "Services/BatchPlanner.h"
#include "Utilities/Cancellation.h"

#include <vips/vips8>

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <variant>

class DecodeMemoryBudget;

// One batch image's picture, ready to encode: decoded at its full depth (a
// 16-bit PNG, TIFF or HEIF keeps its 16 bits), resized to the target,
// adjusted and watermarked (at 16 bits where the source had them); or every
// page of a GIF, WebP or TIFF resized. It knows the depth an output format
// reduces it to. Blocking: runs on a batch worker.
struct BatchPicture {
    vips::VImage picture;
    EditMetadata metadata;
    mode_t mode = 0644;
    bool sixteenBitSource = false; // the source's picture had 16 bits per channel

    // The picture of the file at `path` for an output of `type`, or why it
    // could not be made. `token` stops the decode and the steps after it;
    // `decoding` is told as the decode begins.
    static std::variant<BatchPicture, QString> load(const QString& path, const BatchSettings& settings,
                                                    const std::optional<BatchPlanner::Target>& target,
                                                    ImageEncoder::Type type, const CancellationToken& token,
                                                    const std::function<void()>& decoding);

    // Every page of a GIF, WebP or TIFF resized to the target, ready for its
    // own format's encoder; nothing when the source cannot be handled page by
    // page (other formats, pages of different sizes), so it is kept whole and
    // said so. The decode's bytes are held in `budget` while it runs.
    static std::optional<std::pair<ImageEncoder::Type, std::variant<BatchPicture, QString>>>
    loadPages(const QString& path, const BatchPlanner::Target& target, DecodeMemoryBudget& budget,
              const CancellationToken& token, const std::function<void()>& decoding);

    // The bits per channel an output of `type` keeps of a 16-bit source's
    // picture, when fewer than 16; nothing when it keeps them all or the
    // source had 8.
    std::optional<int> reducedDepth(ImageEncoder::Type type) const;
};
